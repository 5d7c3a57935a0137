// Any bytes as images and pictures: the header reader, CropImage and the
// three searches must return their failure value for what they cannot
// read, never read out of bounds, and never allocate more than the bytes
// justify.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vision/anchor_search.h"
#include "vision/bmp.h"
#include "vision/crop.h"
#include "vision/palette_search.h"
#include "vision/tolerance_search.h"

using namespace quillon::vision;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  // Twelve bytes of settings, then the image and the picture, split where
  // the settings say.
  auto byte = [&](size_t i) { return static_cast<int32_t>(data[i]); };
  std::string_view rest(reinterpret_cast<const char*>(data) + 12, size - 12);
  size_t split = (static_cast<size_t>(byte(0)) << 8 | static_cast<size_t>(byte(1))) % (rest.size() + 1);
  std::string_view image = rest.substr(0, split), picture = rest.substr(split);

  if (std::optional<BmpLayout> layout = ReadBmpLayout(image)) {
    if (layout->stride * static_cast<size_t>(layout->height) > image.size()) std::abort();
  }
  BmpImage crop = CropImage(image, byte(2) - 128, byte(3) - 128, byte(4), byte(5));
  if (!crop.empty() && !ReadBmpLayout(crop)) std::abort();

  switch (byte(6) % 3) {
    case 0: (void)RowStripSearch(image, picture); break;
    case 1: {
      const char* deltas[] = {"111111", "000000", "0f", "zz9"};
      ToleranceResult r = TolerancePixelSearch(image, picture, static_cast<uint32_t>(byte(7) - 8),
                                               static_cast<uint32_t>(byte(8) - 8), static_cast<uint32_t>(byte(9)),
                                               static_cast<uint32_t>(byte(10)), deltas[byte(11) % 4],
                                               byte(11) - 20, byte(7) % 5);
      if (r.code < -1 || r.code > 1) std::abort();
      break;
    }
    default: (void)RandomAnchorSearch(image, picture, byte(7), byte(8) & 1, byte(9), byte(10) & 1); break;
  }
  return 0;
}
