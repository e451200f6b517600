// The device framebuffer: the pixels of the whole device screen, drawn by the window core and
// read by the hosts and the tools (PNG export, comparisons).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::framebuffer {

// Null until platform::start().
const std::uint32_t* pixels();
int width();
int height();

}  // namespace platform::framebuffer

namespace platform::core {

// The window core's side. The store is made (every pixel `colour`) before the host starts and is
// shown to readers once the host has started.
void createFramebuffer(int width, int height, std::uint32_t colour);
void setFramebufferShown(bool shown);
// The pixels to draw into, row by row; null before createFramebuffer.
std::uint32_t* framebufferPixels();
void fillFramebuffer(std::uint32_t colour);

// Sets `count` words from `to` to `value`. From `wideFill` words on, a few are written one by one
// and the rest copied from them in doubling blocks: a large memcpy runs at the machine's speed in
// every build, where the browser runs a plain loop unoptimised until it has compiled the function
// a second time (and runs a small memcpy as such a loop).
constexpr std::size_t wideFill = 128;
void fillWords(std::uint32_t* to, std::size_t count, std::uint32_t value);

}  // namespace platform::core
