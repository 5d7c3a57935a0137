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

// Random codes of `length` characters from `alphabet`.
inline std::string RandomCode(std::mt19937& random, const std::string& alphabet, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
  }
  return out;
}

}  // namespace quillon::testing
