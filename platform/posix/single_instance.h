// The single-instance claim on POSIX systems: an abstract Unix socket,
// "\0<name>-<uid>[-<display>]", bound and listening while this copy runs. The kernel frees the name
// when its holder ends, however it ends, and another copy can connect to it to ask the holder to
// raise its window.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace platform::posix {

// Binds the name for this copy; heldByAnother when another copy of this user holds it and takes
// requests. When the name cannot be had otherwise (held by another user, a socket error, a name
// that does not fit) this copy runs unguarded, after one line on stderr: claimed, and it neither
// serves nor sends requests. ZANDREL_INSTANCE, when set, replaces "<name>-<uid>-<display>" (tests
// keep clear of a copy the developer runs).
host::InstanceClaim claimInstance(const char16_t* name);
// Whether this copy holds the name (false while unguarded or before a claim).
bool instanceGuarded();
// Gives the name up, or ends running unguarded.
void releaseInstance();
// Whether another copy of this user holds the name (one too busy to accept counts as holding it);
// false while this one holds it or runs unguarded.
bool otherInstanceRunning(const char16_t* name);
// Sends "raise\n" to the holder. False when no holder of this user takes it.
bool raiseOtherInstance(const char16_t* name);
// Sends "open\n" and the paths, each ending with a NUL, to the holder, which opens them and
// raises its window. False when no holder of this user takes it all.
bool openInOtherInstance(const char16_t* name, const std::vector<std::string>& paths);
// The listening socket while this copy holds the name, else -1.
int instanceSocket();
// Accepts and reads, without waiting, what other copies sent. Returns the number of raise
// requests that arrived since the last call (an open request raises too).
int takeRaiseRequests();
// The paths of the open requests that arrived whole, in order, since the last call.
std::vector<std::string> takeOpenRequests();

// The part of the name that tells displays apart: the X display with its screen number dropped
// ("x11=:0" for ":0", ":0.0" and "unix:0"), else the Wayland display ("wayland=wayland-0"), else
// "" (one instance per user). The window opens where SDL opens it: on X when DISPLAY is set,
// unless SDL_VIDEODRIVER asks for Wayland first.
void displayPart(const char* display, const char* waylandDisplay, const char* videoDriver,
                 char* out, int capacity);

}  // namespace platform::posix
