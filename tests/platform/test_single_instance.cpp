// The part of the desktop's single-instance name that keeps copies on different displays apart.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/single_instance.h"

namespace {

TEST(SingleInstanceTest, DisplayPartNamesTheDisplayTheWindowOpensOn) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* driver;
    const char* part;
  };
  const Case cases[] = {
      // X: the screen number does not make another display, nor does the local socket's name.
      {":0", nullptr, nullptr, "x11=:0"},
      {":0.0", nullptr, nullptr, "x11=:0"},
      {"unix:0.1", nullptr, nullptr, "x11=:0"},
      {":1", nullptr, nullptr, "x11=:1"},
      {"localhost:10.0", nullptr, nullptr, "x11=localhost:10"},
      {"[::1]:10.0", nullptr, nullptr, "x11=[::1]:10"},
      // Wayland alone, or asked for first while XWayland gives a DISPLAY too.
      {nullptr, "wayland-0", nullptr, "wayland=wayland-0"},
      {"", "wayland-1", nullptr, "wayland=wayland-1"},
      {":0", "wayland-0", "wayland", "wayland=wayland-0"},
      {":0", "wayland-0", "x11", "x11=:0"},
      {":0", "wayland-0", nullptr, "x11=:0"},
      // Neither: one instance per user.
      {nullptr, nullptr, nullptr, ""},
      {"", "", "dummy", ""},
  };
  for (const Case& c : cases) {
    char part[108];
    platform::posix::displayPart(c.display, c.wayland, c.driver, part, sizeof part);
    EXPECT_EQ(std::string(part), c.part)
        << "DISPLAY=" << (c.display ? c.display : "(unset)")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)")
        << " SDL_VIDEODRIVER=" << (c.driver ? c.driver : "(unset)");
  }
}

}  // namespace
