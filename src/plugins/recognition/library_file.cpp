#include "plugins/recognition/library_file.h"

#include <limits>

namespace quillon::plugins::recognition {
namespace {

constexpr uint8_t kGlyphKind = 3;
constexpr uint8_t kEngineKind = 2;
constexpr size_t kMaxSamples = 200'000;
constexpr size_t kMaxCharacterBytes = 8;
// The least a sample takes: a text of one byte with its length, the two
// sides, one byte of ink.
constexpr size_t kLeastSampleBytes = 2 + 4 + 1;

size_t InkBytes(uint16_t width, uint16_t height) {
  return (static_cast<size_t>(width) * height + 7) / 8;
}

std::string PackInk(const GlyphSample& s) {
  std::string out(InkBytes(s.width, s.height), '\0');
  for (size_t i = 0; i < out.size() * 8 && i < s.ink.size(); ++i) {
    if (s.ink[i]) out[i / 8] = static_cast<char>(out[i / 8] | (1 << (i % 8)));
  }
  return out;
}

std::vector<uint8_t> UnpackInk(std::string_view bytes, size_t pixels) {
  std::vector<uint8_t> out(pixels);
  for (size_t i = 0; i < pixels; ++i) out[i] = (static_cast<uint8_t>(bytes[i / 8]) >> (i % 8)) & 1;
  return out;
}

class Writer {
 public:
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void text8(std::string_view s) {
    s = s.substr(0, std::numeric_limits<uint8_t>::max());
    u8(static_cast<uint8_t>(s.size()));
    out_ += s;
  }
  void text16(std::string_view s) {
    s = s.substr(0, std::numeric_limits<uint16_t>::max());
    u16(static_cast<uint16_t>(s.size()));
    out_ += s;
  }
  void bytes(std::string_view s) { out_ += s; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads forward through the contents; every read past the end fails and
// keeps failing.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && at_ == in_.size(); }

  uint8_t u8() { return static_cast<uint8_t>(take(1).empty() ? 0 : static_cast<uint8_t>(in_[at_ - 1])); }
  uint16_t u16() {
    std::string_view b = take(2);
    return b.empty() ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8);
  }
  uint32_t u32() {
    uint32_t low = u16();
    return low | static_cast<uint32_t>(u16()) << 16;
  }
  std::string text8() { return std::string(take(u8())); }
  std::string text16() { return std::string(take(u16())); }
  std::string_view take(size_t n) {
    if (!ok_ || in_.size() - at_ < n) {
      ok_ = false;
      return {};
    }
    std::string_view out = in_.substr(at_, n);
    at_ += n;
    return out;
  }
  size_t left() const { return ok_ ? in_.size() - at_ : 0; }

 private:
  std::string_view in_;
  size_t at_ = 0;
  bool ok_ = true;
};

std::optional<Library> DecodeGlyphs(Reader& in) {
  GlyphLibrary library;
  library.colours = in.text16();
  uint32_t count = in.u32();
  // A count the bytes cannot hold is refused before anything is reserved
  // for it.
  if (!in.ok() || count > kMaxSamples || count > in.left() / kLeastSampleBytes) return std::nullopt;
  library.samples.reserve(count);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    GlyphSample s;
    s.text = in.text8();
    s.width = in.u16();
    s.height = in.u16();
    if (s.text.empty() || s.text.size() > kMaxCharacterBytes || s.width == 0 || s.height == 0 ||
        s.width > kMaxGlyphSide || s.height > kMaxGlyphSide) {
      return std::nullopt;
    }
    std::string_view ink = in.take(InkBytes(s.width, s.height));
    if (!in.ok()) return std::nullopt;
    s.ink = UnpackInk(ink, static_cast<size_t>(s.width) * s.height);
    library.samples.push_back(std::move(s));
  }
  return library;
}

std::optional<Library> DecodeEngine(Reader& in) {
  EngineLibrary library;
  library.engine = in.text8();
  library.language = in.text8();
  library.whitelist = in.text16();
  library.page_mode = in.u8();
  if (library.engine != EngineLibrary::kTesseract || library.language.empty() || library.page_mode > 13) {
    return std::nullopt;
  }
  return library;
}

}  // namespace

std::string EncodeLibrary(const Library& library) {
  Writer out;
  if (const auto* glyphs = std::get_if<GlyphLibrary>(&library)) {
    out.u8(kGlyphKind);
    out.text16(glyphs->colours);
    out.u32(static_cast<uint32_t>(glyphs->samples.size()));
    for (const GlyphSample& s : glyphs->samples) {
      out.text8(s.text);
      out.u16(s.width);
      out.u16(s.height);
      out.bytes(PackInk(s));
    }
  } else {
    const auto& engine = std::get<EngineLibrary>(library);
    out.u8(kEngineKind);
    out.text8(engine.engine);
    out.text8(engine.language);
    out.text16(engine.whitelist);
    out.u8(engine.page_mode);
  }
  return out.take();
}

std::optional<Library> DecodeLibrary(std::string_view contents) {
  Reader in(contents);
  std::optional<Library> library;
  switch (in.u8()) {
    case kGlyphKind: library = DecodeGlyphs(in); break;
    case kEngineKind: library = DecodeEngine(in); break;
    default: return std::nullopt;
  }
  if (!library || !in.atEnd()) return std::nullopt;
  return library;
}

std::optional<std::string> SealLibrary(const Library& library, std::string_view password, uint32_t iterations) {
  return Seal(EncodeLibrary(library), password, iterations);
}

std::optional<Library> OpenLibrary(std::string_view file_bytes, std::string_view password) {
  std::optional<std::string> contents = Unseal(file_bytes, password);
  if (!contents) return std::nullopt;
  return DecodeLibrary(*contents);
}

}  // namespace quillon::plugins::recognition
