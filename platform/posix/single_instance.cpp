// The single-instance claim as an abstract Unix socket.
#include "platform/posix/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::posix {

namespace {

constexpr char raiseRequest[] = "raise\n";
constexpr char openRequest[] = "open\n";
constexpr int maxClients = 8;
// An open request longer than this is dropped: it is not one of ours.
constexpr std::size_t maxRequestBytes = 1u << 20;

// A copy that connected and has not yet sent its whole request.
struct Client {
  int fd = -1;
  std::string received;
};

int listening = -1;
// Set while this copy runs without the name (it could not be had); see claimInstance.
bool unguarded = false;
Client clients[maxClients];
int raises = 0;
std::vector<std::string> pathsToOpen;

// Appends text to out[0..room) at n; false when it does not fit.
bool append(char* out, std::size_t room, std::size_t& n, const char* text, std::size_t length) {
  if (length >= room - n) return false;
  std::memcpy(out + n, text, length);
  n += length;
  out[n] = '\0';
  return true;
}

// The socket address for the name: "\0ZANDREL_INSTANCE" or "\0<name>-<uid>[-<display>]". False
// when the name is empty, not ASCII, or does not fit.
bool addressFor(const char16_t* name, sockaddr_un& address, socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  char* path = address.sun_path + 1;  // sun_path[0] stays 0: the abstract namespace
  const std::size_t room = sizeof address.sun_path - 1;
  std::size_t n = 0;
  const char* chosen = std::getenv("ZANDREL_INSTANCE");
  if (chosen != nullptr && chosen[0] != '\0') {
    if (!append(path, room, n, chosen, std::strlen(chosen))) return false;
  } else {
    if (name == nullptr || name[0] == 0) return false;
    for (const char16_t* c = name; *c != 0; ++c) {
      if (*c <= 0x20 || *c >= 0x7f || n + 1 >= room) return false;
      path[n++] = static_cast<char>(*c);
    }
    char user[16];
    int userLength = std::snprintf(user, sizeof user, "-%u", static_cast<unsigned>(getuid()));
    if (userLength < 0 || !append(path, room, n, user, static_cast<std::size_t>(userLength)))
      return false;
    char display[room];
    displayPart(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                std::getenv("SDL_VIDEODRIVER"), display, static_cast<int>(sizeof display));
    const std::size_t displayLength = std::strlen(display);
    const std::size_t base = n;
    if (displayLength > 0 &&
        !(append(path, room, n, "-", 1) && append(path, room, n, display, displayLength))) {
      // A display name too long to spell out (the path of a socket, say) is told by its hash.
      std::uint64_t hash = 14695981039346656037ull;
      for (std::size_t i = 0; i < displayLength; ++i)
        hash = (hash ^ static_cast<unsigned char>(display[i])) * 1099511628211ull;
      char hashed[24];
      std::snprintf(hashed, sizeof hashed, "-#%016llx", static_cast<unsigned long long>(hash));
      n = base;
      if (!append(path, room, n, hashed, std::strlen(hashed))) return false;
    }
  }
  if (n == 0) return false;
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return true;
}

// A socket connected to whatever listens at the address, or -1 with errno telling why not.
int connectAt(const sockaddr_un& address, socklen_t length) {
  // Non-blocking: a holder that stopped accepting must not hold this copy up.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The user of the process at the other end of the connected socket; false when it cannot be told.
bool peerUser(int fd, uid_t& uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  uid = credentials.uid;
  return true;
}

// Only the same user may ask or be asked: abstract names carry no file permissions.
bool sameUser(int fd) {
  uid_t uid = 0;
  return peerUser(fd, uid) && uid == getuid();
}

// A socket connected to the holder of this user, or -1 with errno telling why not (EPERM: the
// name is held by another user).
int connectTo(const char16_t* name) {
  sockaddr_un address;
  socklen_t length;
  if (!addressFor(name, address, length)) {
    errno = EINVAL;
    return -1;
  }
  int fd = connectAt(address, length);
  if (fd >= 0 && !sameUser(fd)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

void drop(Client& client) {
  if (client.fd >= 0) close(client.fd);
  client = Client{};
}

// Takes a whole open request: "open\n" and the paths, each ending with a NUL.
void takeOpen(const std::string& request) {
  std::size_t at = sizeof openRequest - 1;
  std::vector<std::string> paths;
  while (at < request.size()) {
    const std::size_t end = request.find('\0', at);
    if (end == std::string::npos) return;  // cut short: not a request
    if (end > at) paths.push_back(request.substr(at, end - at));
    at = end + 1;
  }
  ++raises;
  pathsToOpen.insert(pathsToOpen.end(), paths.begin(), paths.end());
}

// Reads what the client sent; false once it is done with (request complete, closed, or too
// long). A raise request ends with its line; an open request with the sender's close.
bool serve(Client& client) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    const bool opening = client.received.compare(0, sizeof openRequest - 1, openRequest) == 0;
    if (n <= 0) {
      if (n == 0 && opening) takeOpen(client.received);
      return false;
    }
    client.received.append(buffer, static_cast<std::size_t>(n));
    if (client.received.size() > maxRequestBytes) return false;
    if (client.received.compare(0, sizeof openRequest - 1, openRequest) == 0) continue;
    const std::size_t end = client.received.find('\n');
    if (end != std::string::npos) {
      if (client.received.compare(0, end + 1, raiseRequest) == 0) ++raises;
      return false;
    }
    if (client.received.size() >= sizeof raiseRequest - 1) return false;
  }
}

// The name as /proc/net/unix shows it, for messages.
const char* shownName(const sockaddr_un& address, socklen_t length) {
  static char shown[sizeof address.sun_path + 1];
  const std::size_t n = static_cast<std::size_t>(length) - offsetof(sockaddr_un, sun_path) - 1;
  shown[0] = '@';
  std::memcpy(shown + 1, address.sun_path + 1, n);
  shown[n + 1] = '\0';
  return shown;
}

// Starts this copy without the name, saying why: a second start then opens a window of its own,
// which beats not starting at all.
host::InstanceClaim runUnguarded(const char* why) {
  std::fprintf(stderr, "zandrel: %s; starting without the single-instance guard\n", why);
  unguarded = true;
  return host::InstanceClaim::claimed;
}

host::InstanceClaim runUnguarded(const char* what, const char* shown, int error) {
  char why[256];
  std::snprintf(why, sizeof why, "%s %s: %s", what, shown, std::strerror(error));
  return runUnguarded(why);
}

// How long a name bound by a socket that does not listen yet is waited for: a copy starting holds
// it so between its bind and its listen.
constexpr int refusedAttempts = 50;
constexpr long refusedWaitNs = 20 * 1000 * 1000;

}  // namespace

host::InstanceClaim claimInstance(const char16_t* name) {
  if (listening >= 0 || unguarded) return host::InstanceClaim::claimed;
  sockaddr_un address;
  socklen_t length;
  if (!addressFor(name, address, length)) {
    char why[128];
    const char* chosen = std::getenv("ZANDREL_INSTANCE");
    if (chosen != nullptr && chosen[0] != '\0')
      std::snprintf(why, sizeof why, "ZANDREL_INSTANCE is longer than %d bytes",
                    static_cast<int>(sizeof address.sun_path) - 2);
    else
      std::snprintf(why, sizeof why, "the single-instance name does not fit in a socket name");
    return runUnguarded(why);
  }
  const char* shown = shownName(address, length);
  for (int attempt = 1;; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return runUnguarded("cannot open the single-instance socket", shown, errno);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      // Copies may start in a burst between two looks at the socket: room for all of them to wait.
      if (listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        close(fd);
        return runUnguarded("cannot listen on the single-instance socket", shown, error);
      }
      listening = fd;
      raises = 0;
      pathsToOpen.clear();
      return host::InstanceClaim::claimed;
    }
    int error = errno;
    close(fd);
    if (error != EADDRINUSE)
      return runUnguarded("cannot bind the single-instance socket", shown, error);
    // Someone holds the name: another copy of this user, or a stranger squatting on it.
    int holder = connectAt(address, length);
    if (holder >= 0) {
      uid_t uid = 0;
      bool known = peerUser(holder, uid);
      close(holder);
      if (known && uid == getuid()) return host::InstanceClaim::heldByAnother;
      char why[256];
      if (known)
        std::snprintf(why, sizeof why,
                      "the single-instance name %s is held by another user (uid %u), not by a "
                      "copy of this program",
                      shown, static_cast<unsigned>(uid));
      else
        std::snprintf(why, sizeof why, "cannot tell who holds the single-instance name %s", shown);
      return runUnguarded(why);
    }
    // Too busy to accept: a copy of this user under a burst of starts.
    if (errno == EAGAIN) return host::InstanceClaim::heldByAnother;
    // Bound but not listening: a copy between its bind and its listen, or a holder just ended.
    if (errno != ECONNREFUSED)
      return runUnguarded("cannot reach the holder of the single-instance name", shown, errno);
    if (attempt == refusedAttempts) {
      char why[256];
      std::snprintf(why, sizeof why,
                    "the single-instance name %s is bound by a socket that takes no requests",
                    shown);
      return runUnguarded(why);
    }
    timespec pause{0, refusedWaitNs};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
}

bool instanceGuarded() {
  return listening >= 0;
}

void releaseInstance() {
  for (Client& c : clients) drop(c);
  if (listening >= 0) close(listening);
  listening = -1;
  unguarded = false;
}

bool otherInstanceRunning(const char16_t* name) {
  // The holder is this copy, or this copy runs without the name: no other one is asked.
  if (listening >= 0 || unguarded) return false;
  int fd = connectTo(name);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  // A full queue of connections still means a holder.
  return errno == EAGAIN;
}

namespace {

// Sends the request whole to the holder of this user; false when none takes it.
bool sendRequest(const char16_t* name, const std::string& request) {
  if (listening >= 0 || unguarded) return false;
  int fd = connectTo(name);
  if (fd < 0) return false;
  std::size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The holder reads between its waits for input (every 100 ms): wait for room.
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, 5000) <= 0) break;
      continue;
    }
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  close(fd);
  return sent == request.size();
}

}  // namespace

bool raiseOtherInstance(const char16_t* name) {
  return sendRequest(name, raiseRequest);
}

bool openInOtherInstance(const char16_t* name, const std::vector<std::string>& paths) {
  std::string request = openRequest;
  for (const std::string& path : paths) {
    request += path;
    request += '\0';
  }
  return sendRequest(name, request);
}

int instanceSocket() {
  return listening;
}

std::vector<std::string> takeOpenRequests() {
  std::vector<std::string> taken;
  taken.swap(pathsToOpen);
  return taken;
}

int takeRaiseRequests() {
  if (listening < 0) return 0;
  for (Client& c : clients)
    if (c.fd >= 0 && !serve(c)) drop(c);
  for (;;) {
    int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) break;
    if (!sameUser(fd)) {
      close(fd);
      continue;
    }
    // With every slot taken the first gives way: a request is one short line, sent at once.
    Client* slot = &clients[0];
    for (Client& c : clients) {
      if (c.fd < 0) {
        slot = &c;
        break;
      }
    }
    drop(*slot);
    slot->fd = fd;
    if (!serve(*slot)) drop(*slot);
  }
  int taken = raises;
  raises = 0;
  return taken;
}

void displayPart(const char* display, const char* waylandDisplay, const char* videoDriver,
                 char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = '\0';
  const auto room = static_cast<std::size_t>(capacity);
  const bool x = display != nullptr && display[0] != '\0';
  const bool wayland = waylandDisplay != nullptr && waylandDisplay[0] != '\0';
  const bool waylandFirst = videoDriver != nullptr && std::strncmp(videoDriver, "wayland", 7) == 0;
  if (wayland && (waylandFirst || !x)) {
    std::snprintf(out, room, "wayland=%s", waylandDisplay);
    return;
  }
  if (!x) return;
  // [host]:number[.screen]; every screen of a display is one desktop, and "unix" is the local one.
  const char* colon = std::strrchr(display, ':');
  if (colon == nullptr) {
    std::snprintf(out, room, "x11=%s", display);
    return;
  }
  int hostLength = static_cast<int>(colon - display);
  if (hostLength == 4 && std::strncmp(display, "unix", 4) == 0) hostLength = 0;
  const char* dot = std::strchr(colon, '.');
  const int numberLength = static_cast<int>(
      dot != nullptr ? dot - colon : static_cast<std::ptrdiff_t>(std::strlen(colon)));
  std::snprintf(out, room, "x11=%.*s%.*s", hostLength, display, numberLength, colon);
}

}  // namespace platform::posix
