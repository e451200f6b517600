// Drops files on an X window the way a file manager does (the XDND protocol, version 5): for the
// end-to-end test of files dropped on the program's window.
//
//   xdnd_drop WINDOW-ID X Y PATH...
//
// X and Y are in the window's pixels. Exit 0 once the target has taken the drop (XdndFinished),
// 1 when it refuses or does not answer within 10 s, 2 for usage errors.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The connection and the two windows are shared by send() and main(); main sets all three before
// the first send.
Display* display;
Window source, target;

Atom atom(const char* name) {
  return XInternAtom(display, name, False);
}

// Every message carries the source window in l[0], so the target knows where to answer and whose
// selection to read; with no event mask the event goes to the client that created the target
// window.
void send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// Percent-encodes what a file URI cannot carry as it is.
std::string uriOf(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string("/-._~").find(static_cast<char>(c)) != std::string::npos) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      // Three characters and the terminator fill the four-byte buffer exactly.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one path must follow the window and the point.
  if (argc < 5) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW-ID X Y PATH...\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xdnd_drop: cannot open the display\n");
    return 1;
  }
  // Base 0 takes a hexadecimal id such as 0x1e00007 as well as a decimal one.
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  std::string uris;
  // Each entry ends in CR LF, as text/uri-list requires.
  for (int i = 4; i < argc; ++i) uris += uriOf(argv[i]) + "\r\n";

  // A 1x1 window that is never mapped acts as the drag source: it owns the selection and receives
  // the target's replies.
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
  // The selection is owned before XdndEnter, so a target that asks for the data at once finds an
  // owner.
  XSetSelectionOwner(display, selection, source, CurrentTime);
  int rootX = 0, rootY = 0;
  Window child;
  // XdndPosition carries root-window coordinates, so the point is translated from the target's.
  XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);

  // Version 5 goes in the top byte; bit 0 is clear, so the types are the ones in l[2..4], here
  // only text/uri-list.
  send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
  // Root x goes in the high 16 bits and y in the low 16.
  send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
       static_cast<long>(atom("XdndActionCopy")));

  bool dropped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // When nothing is queued, poll waits up to 50 ms for the connection, so the deadline is checked
  // at least that often.
  while (std::chrono::steady_clock::now() < deadline) {
    if (XPending(display) == 0) {
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      poll(&ready, 1, 50);
      continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
      // Bit 0 of l[1] says whether the target accepts.
      if ((e.xclient.data.l[1] & 1) == 0) {
        std::fprintf(stderr, "xdnd_drop: the window does not take the drop\n");
        return 1;
      }
      // A target may send several statuses; only the first accepted one sends the drop.
      if (!dropped) send("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      // Property None tells the requestor the conversion failed; only text/uri-list is supplied.
      reply.xselection.property = None;
      if (r.target == uriList) {
        XChangeProperty(display, r.requestor, r.property, uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()),
                        static_cast<int>(uris.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(display, r.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      return 0;
    }
  }
  std::fprintf(stderr, "xdnd_drop: no answer from the window within 10 s\n");
  return 1;
}
