#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillon::platform::portal {

// The video streams of a screen cast, read from PipeWire on a thread of
// its own. A screen cast sends a frame only when the screen changed, so
// the latest frame of each stream is kept: a capture costs no wait once the
// first frame came.
class Frames {
 public:
  // Reads the nodes `nodes` over the PipeWire connection `fd` (not taken:
  // a copy is made). Nothing, with the reason in `why_not`, when PipeWire
  // cannot be reached over it.
  static std::unique_ptr<Frames> Open(int fd, const std::vector<uint32_t>& nodes, std::string* why_not);
  ~Frames();
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  // Draws the latest frame of `node`, which shows `where` of the layout,
  // into the part of a 24-bit bottom-up BMP of `region` it covers (rows of
  // `stride` bytes at `pixels`). Waits up to `first` for a first frame.
  // False when none came.
  bool draw(uint32_t node, Rect where, Rect region, char* pixels, size_t stride, std::chrono::milliseconds first);
  // The pixel size of the latest frame of `node`; zero before the first.
  Size frameSize(uint32_t node);

  struct State;

 private:
  explicit Frames(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillon::platform::portal
