// Allowed: a host uses SDL and POSIX; the desktop host also the font engine.
#include <SDL2/SDL.h>
#include <unistd.h>
#include <ft2build.h>
#include <hb-ft.h>
