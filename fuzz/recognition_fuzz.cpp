// Any bytes as a recognition library: the sealed-file reader and the
// contents reader must refuse what they cannot read without reading out of
// bounds, and a library they accept must read a picture without failing.
// The first byte chooses: the bytes as contents (the layer under the seal,
// where a wrong password never lets bytes through), or as a sealed file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/recognition/glyph_reader.h"
#include "plugins/recognition/library_file.h"
#include "plugins/recognition/sealed_container.h"

using namespace quillon;
using namespace quillon::plugins::recognition;

namespace {

// A small picture with two blots of ink to read.
vision::RgbImage Picture() {
  vision::RgbImage image{24, 12, std::vector<uint8_t>(24 * 12 * 3, 230)};
  for (int32_t y = 2; y < 10; ++y) {
    for (int32_t x : {3, 4, 5, 14, 15, 16, 17}) {
      uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * 24 + static_cast<size_t>(x)) * 3;
      p[0] = p[1] = p[2] = 10;
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    // The iteration count of a sealed file is kept to the least, so the
    // key derivation does not eat the fuzzer's time.
    if (rest.size() >= 12 && platform::ReadLe32(rest.data() + 8) != kMinIterations) return 0;
    if (Unseal(rest, "fuzz")) std::abort();  // no forged file opens
    return 0;
  }
  std::optional<Library> library = DecodeLibrary(rest);
  if (!library) return 0;
  if (DecodeLibrary(EncodeLibrary(*library)) == std::nullopt) std::abort();
  if (const auto* glyphs = std::get_if<GlyphLibrary>(&*library)) {
    if (std::unique_ptr<GlyphReader> reader = GlyphReader::Make(*glyphs)) (void)reader->read(Picture());
  }
  return 0;
}
