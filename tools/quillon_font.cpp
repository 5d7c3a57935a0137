// quillon-font: makes and shows the font libraries of the "找字" rows (the
// file format is in docs/font-library.md).
//
//   quillon-font cut LIBRARY PICTURE COLOUR TEXT
//   quillon-font render LIBRARY FAMILY PIXELS TEXT [--antialias] [--bold]
//   quillon-font list LIBRARY [--shapes]

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/file_io.h"
#include "plugins/dm/colour_description.h"
#include "plugins/dm/font_library.h"
#include "plugins/dm/font_maker.h"
#include "plugins/dm/ink_image.h"
#include "vision/bmp.h"

namespace {

using namespace quillon;
using namespace quillon::plugins;

constexpr const char* kUsage =
    "usage:\n"
    "  quillon-font cut LIBRARY PICTURE COLOUR TEXT\n"
    "      cuts the glyphs of TEXT out of PICTURE (BMP, PNG, JPEG), a picture of\n"
    "      that text on one line; its pixels of the colour description COLOUR\n"
    "      (RRGGBB-DRDGDB pairs joined by |) are the ink\n"
    "  quillon-font render LIBRARY FAMILY PIXELS TEXT [--antialias] [--bold]\n"
    "      draws each character of TEXT in the installed font FAMILY, PIXELS\n"
    "      pixels high, as the screen shows text without smoothing (with\n"
    "      --antialias: smoothed, the pixels at least half covered as ink)\n"
    "  quillon-font list LIBRARY [--shapes]\n"
    "      lists the glyphs of a library, with --shapes drawn in # and .\n"
    "New glyphs are added to LIBRARY, which is made when it is not there.\n";

constexpr int kUsageError = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillon-font: %s\n", message.c_str());
  return 1;
}

// The library in the file, or an empty one when there is no file yet.
std::optional<FontLibrary> LibraryToAddTo(const std::string& path, std::string& error) {
  if (!IsRegularFile(path)) return FontLibrary();
  FontLibraryRead read = LoadFontLibrary(path);
  if (!read.library) error = read.error;
  return std::move(read.library);
}

int AddGlyphs(const std::string& path, const std::vector<Glyph>& glyphs) {
  std::string error;
  std::optional<FontLibrary> library = LibraryToAddTo(path, error);
  if (!library) return Fail(error);
  int added = 0;
  for (const Glyph& glyph : glyphs) added += library->add(glyph) ? 1 : 0;
  if (!WriteFileAtomically(path, WriteFontLibrary(*library))) return Fail("cannot write " + path);
  std::printf("%s: %d glyphs added, %d there already, %zu in all\n", path.c_str(), added,
              static_cast<int>(glyphs.size()) - added, library->glyphs().size());
  return 0;
}

int Cut(const std::string& library, const std::string& picture_path, const std::string& colour,
        const std::string& text) {
  std::optional<ColourRanges> ink = ParseColourDescription(colour);
  if (!ink) return Fail("\"" + colour + "\" is no colour description (RRGGBB-DRDGDB pairs joined by |)");
  FileBytes bytes = ReadFileBytes(picture_path);
  if (!bytes.bytes) return Fail(picture_path + ": " + bytes.error);
  vision::RgbImage picture = vision::DecodeImage(*bytes.bytes);
  if (picture.empty()) return Fail(picture_path + ": not a picture this program reads");
  InkImage line = Binarise(vision::RowsOf(picture), {0, 0, picture.width, picture.height}, *ink);
  GlyphCut cut = CutGlyphs(line, TextCharacters(text));
  if (!cut.error.empty()) return Fail(picture_path + ": " + cut.error);
  return AddGlyphs(library, cut.glyphs);
}

InkImage InkOf(const QImage& image) {
  InkImage ink(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) ink.setInk(x, y);
    }
  }
  return ink;
}

int Render(const std::string& library, const std::string& family, const std::string& pixels_text,
           const std::string& text, bool antialias, bool bold) {
  char* end = nullptr;
  long pixels = std::strtol(pixels_text.c_str(), &end, 10);
  if (pixels_text.empty() || *end != '\0' || pixels < 4 || pixels > 200) {
    return Fail("\"" + pixels_text + "\" is no pixel size from 4 to 200");
  }
  QFont font(QString::fromStdString(family));
  font.setPixelSize(static_cast<int>(pixels));
  font.setBold(bold);
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  QString found = QFontInfo(font).family();
  if (found.compare(QString::fromStdString(family), Qt::CaseInsensitive) != 0) {
    return Fail("no installed font family \"" + family + "\" (the nearest is \"" + found.toStdString() +
                "\"; fc-list : family lists them)");
  }
  // The family's own glyphs only, not those of the fonts that stand in
  // for it.
  QRawFont raw = QRawFont::fromFont(font);
  // Every character drawn alone on one baseline, with room around it.
  const int size = static_cast<int>(pixels) * 3, baseline = static_cast<int>(pixels) * 2;
  std::vector<std::pair<std::string, InkImage>> drawings;
  for (const std::string& character : TextCharacters(text)) {
    QString c = QString::fromStdString(character);
    if (!raw.supportsCharacter(c.toUcs4().value(0))) {
      std::fprintf(stderr, "quillon-font: \"%s\" has no glyph for \"%s\"; left out\n", family.c_str(), character.c_str());
      continue;
    }
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(static_cast<int>(pixels) / 2, baseline), c);
    painter.end();
    drawings.emplace_back(character, InkOf(image));
  }
  std::vector<Glyph> glyphs = GlyphsOfDrawings(drawings);
  if (glyphs.empty()) return Fail("nothing to add: no character of the text shows in that font");
  return AddGlyphs(library, glyphs);
}

int List(const std::string& path, bool shapes) {
  FontLibraryRead read = LoadFontLibrary(path);
  if (!read.library) return Fail(read.error);
  std::printf("%s: %zu glyphs\n", path.c_str(), read.library->glyphs().size());
  for (const Glyph& glyph : read.library->glyphs()) {
    std::printf("%s %dx%d\n", glyph.character().c_str(), glyph.width(), glyph.height());
    for (int32_t y = 0; shapes && y < glyph.height(); ++y) {
      std::string row;
      for (int32_t x = 0; x < glyph.width(); ++x) row += glyph.ink(x, y) ? '#' : '.';
      std::printf("  %s\n", row.c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc), options;
  std::erase_if(args, [&](const std::string& a) {
    bool option = a.rfind("--", 0) == 0;
    if (option) options.push_back(a);
    return option;
  });
  auto has = [&](const char* option) { return std::erase(options, option) > 0; };
  auto usage = [] {
    std::fputs(kUsage, stderr);
    return kUsageError;
  };
  if (has("--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.empty()) return usage();
  const std::string& command = args[0];
  int result = -1;
  if (command == "cut" && args.size() == 5 && options.empty()) {
    result = Cut(args[1], args[2], args[3], args[4]);
  } else if (command == "render" && args.size() == 5) {
    bool antialias = has("--antialias"), bold = has("--bold");
    if (options.empty()) {
      // Fonts without a display: the toolkit's offscreen platform, whose
      // remarks about the desktop session are not the user's concern.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
      });
      QGuiApplication app(argc, argv);
      result = Render(args[1], args[2], args[3], args[4], antialias, bold);
    }
  } else if (command == "list" && args.size() == 2) {
    bool shapes = has("--shapes");
    if (options.empty()) result = List(args[1], shapes);
  }
  if (result < 0) {
    if (!options.empty()) std::fprintf(stderr, "quillon-font: unknown option %s\n", options[0].c_str());
    return usage();
  }
  return result;
}
