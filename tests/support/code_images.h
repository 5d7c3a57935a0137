#pragma once

// Generated pictures of codes and text lines for the recognition tests and
// benchmark: drawn with Qt's own text rendering in fonts the install script
// brings (DejaVu Sans Mono Bold for codes, WenQuanYi Micro Hei for Chinese).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <random>
#include <string>

#include "vision/bmp.h"

namespace quillon::testing {

// Qt draws text only with an application object; a test binary without
// one gets an off-screen one.
inline void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
}

inline vision::RgbImage ToRgb(const QImage& image) {
  QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  vision::RgbImage out{bgr.width(), bgr.height(), {}};
  out.pixels.resize(static_cast<size_t>(bgr.width()) * static_cast<size_t>(bgr.height()) * 3);
  for (int y = 0; y < bgr.height(); ++y) {
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bgr.width()) * 3, bgr.constScanLine(y),
                static_cast<size_t>(bgr.width()) * 3);
  }
  return out;
}

struct CodeStyle {
  int width = 120, height = 40;
  int pixel_size = 26;
  int noise_dots = 30;
  int noise_lines = 2;
  int advance = 0;  // between character origins; 0: the font's own
  bool random_colours = true;
};

// A code as a captcha shows it: each character in a dark colour of its own
// on a light background, shifted a little, with noise dots and thin lines
// in any colour. The same seed draws the same picture.
inline QImage DrawCode(const std::string& code, uint32_t seed, const CodeStyle& style = {}) {
  EnsureGuiApplication();
  std::mt19937 random(seed);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  QImage image(style.width, style.height, QImage::Format_RGB32);
  QColor background = style.random_colours ? QColor(between(190, 255), between(190, 255), between(190, 255))
                                           : QColor(255, 255, 255);
  image.fill(background);
  QPainter painter(&image);
  QFont font("DejaVu Sans Mono");
  font.setBold(true);
  font.setPixelSize(style.pixel_size);
  painter.setFont(font);
  QString text = QString::fromStdString(code);
  QFontMetrics metrics(font);
  int advance = style.advance ? style.advance : metrics.horizontalAdvance(QChar('0'));
  int total = advance * static_cast<int>(text.size());
  int x = between(2, std::max(2, style.width - total - 2));
  int baseline = (style.height + metrics.ascent() - metrics.descent()) / 2;
  for (QChar c : text) {
    painter.setPen(style.random_colours ? QColor(between(0, 140), between(0, 140), between(0, 140)) : Qt::black);
    painter.drawText(QPoint(x + between(-1, 1), baseline + between(-3, 3)), QString(c));
    x += advance;
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  auto any_colour = [&] { return QColor(between(0, 255), between(0, 255), between(0, 255)); };
  for (int i = 0; i < style.noise_lines; ++i) {
    painter.setPen(QPen(any_colour(), 1));
    painter.drawLine(between(0, style.width / 3), between(0, style.height - 1), between(style.width * 2 / 3, style.width),
                     between(0, style.height - 1));
  }
  painter.end();
  for (int i = 0; i < style.noise_dots; ++i) {
    image.setPixelColor(between(0, style.width - 1), between(0, style.height - 1), any_colour());
  }
  return image;
}

// A printed line of text, black on white, in a font family.
inline QImage DrawLine(const QString& text, const char* family, int pixel_size = 28) {
  EnsureGuiApplication();
  QFont font(family);
  font.setPixelSize(pixel_size);
  QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 24, metrics.height() + 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(12, 8 + metrics.ascent()), text);
  return image;
}

// A font as text is drawn in.
struct TextFont {
  const char* family = "DejaVu Sans";
  bool bold = true;
  int pixel_size = 24;
};

inline QFont ToQFont(const TextFont& text_font) {
  QFont font(text_font.family);
  font.setBold(text_font.bold);
  font.setPixelSize(text_font.pixel_size);
  return font;
}

// Text as a clean sample shows it: black on white in the font's own
// spacing, a margin of `margin` pixels around.
inline QImage DrawCleanText(const std::string& text, const TextFont& text_font, int margin = 8) {
  EnsureGuiApplication();
  QFont font = ToQFont(text_font);
  QFontMetrics metrics(font);
  QString line = QString::fromStdString(text);
  QImage image(metrics.horizontalAdvance(line) + 2 * margin, metrics.height() + margin, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(margin, margin / 2 + metrics.ascent()), line);
  return image;
}

// What is done to a code beyond drawing it in its colours.
enum class Distortion { kNone, kSpeckle, kBlur, kJitter, kLines };

// A code drawn otherwise than DrawCode draws: a dark colour for the whole
// code on a light background, the font's own spacing with a pixel or two
// more or less between characters, a random margin, and one distortion:
// single pixels of any colour (2% of them), a blur over three pixels, each
// character shifted up to 3 pixels up or down and 1 across, or three lines
// one pixel thin across the code. The same seed draws the same picture.
inline QImage DrawDistortedCode(const std::string& code, const TextFont& text_font, Distortion distortion,
                                uint32_t seed) {
  EnsureGuiApplication();
  std::mt19937 random(seed);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  QFont font = ToQFont(text_font);
  QFontMetrics metrics(font);
  const int spacing = between(0, 2);
  const int left = between(4, 12), top = between(4, 10);
  int width = left + between(4, 12), height = metrics.height() + top + between(4, 10);
  for (char c : code) width += metrics.horizontalAdvance(QChar(c)) + spacing;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(between(200, 255), between(200, 255), between(200, 255)));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(QColor(between(0, 90), between(0, 90), between(0, 90)));
  int x = left;
  for (char c : code) {
    bool jitter = distortion == Distortion::kJitter;
    painter.drawText(QPoint(x + (jitter ? between(-1, 1) : 0), top + metrics.ascent() + (jitter ? between(-3, 3) : 0)),
                     QString(QChar(c)));
    x += metrics.horizontalAdvance(QChar(c)) + spacing;
  }
  auto any_colour = [&] { return QColor(between(0, 255), between(0, 255), between(0, 255)); };
  if (distortion == Distortion::kLines) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i) {
      painter.setPen(QPen(any_colour(), 1));
      painter.drawLine(between(0, width / 4), between(0, height - 1), between(width * 3 / 4, width - 1),
                       between(0, height - 1));
    }
  }
  painter.end();
  if (distortion == Distortion::kSpeckle) {
    for (int i = 0; i < width * height / 50; ++i) image.setPixelColor(between(0, width - 1), between(0, height - 1), any_colour());
  }
  if (distortion == Distortion::kBlur) {
    QImage sharp = image.copy();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int sum[3] = {0, 0, 0}, count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height) continue;
            QRgb p = sharp.pixel(x + dx, y + dy);
            sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), ++count;
          }
        }
        image.setPixel(x, y, qRgb(sum[0] / count, sum[1] / count, sum[2] / count));
      }
    }
  }
  return image;
}

// Random codes of `length` characters from `alphabet`.
inline std::string RandomCode(std::mt19937& random, const std::string& alphabet, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
  }
  return out;
}

}  // namespace quillon::testing
