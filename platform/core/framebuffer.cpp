// The device framebuffer's store: one allocation when the screen starts, none while drawing.
#include "platform/core/framebuffer.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// A plain array rather than a vector: the browser build (-Os) constructs a vector's elements
// with a call per pixel, which was a tenth of the time to the first screen there.
std::unique_ptr<std::uint32_t[]> store;
std::size_t storeSize = 0;
int storeWidth = 0, storeHeight = 0;
bool shownToReaders = false;

}  // namespace

namespace core {

void createFramebuffer(int width, int height, std::uint32_t colour) {
  storeWidth = width;
  storeHeight = height;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (size != storeSize) {
    // Left uninitialised here: filled once below.
    store.reset(size == 0 ? nullptr : new std::uint32_t[size]);
    storeSize = size;
  }
  fillFramebuffer(colour);
}

void setFramebufferShown(bool shown) {
  shownToReaders = shown;
}

std::uint32_t* framebufferPixels() {
  return store.get();
}

void fillFramebuffer(std::uint32_t colour) {
  fillWords(store.get(), storeSize, colour);
}

void fillWords(std::uint32_t* to, std::size_t count, std::uint32_t value) {
  std::size_t done = count < wideFill ? count : wideFill;
  for (std::size_t i = 0; i < done; ++i) to[i] = value;
  while (done < count) {
    const std::size_t block = done < count - done ? done : count - done;
    std::memcpy(to + done, to, block * sizeof *to);
    done += block;
  }
}

}  // namespace core

namespace framebuffer {

const std::uint32_t* pixels() {
  return shownToReaders ? store.get() : nullptr;
}
int width() {
  return storeWidth;
}
int height() {
  return storeHeight;
}

}  // namespace framebuffer

}  // namespace platform
