// Planted: the core includes the game, a host and the font engine.
#include "board/go_board.h"
#include "platform/posix/settings_file.h"
#include <fontconfig/fontconfig.h>
