#include "ui/editor/pictures.h"

#include <QCryptographicHash>
#include <QPixmap>

#include "vision/bmp.h"

namespace quillon::ui {

QImage ToImage(std::string_view picture) {
  vision::RgbImage image = vision::DecodeImage(picture);
  if (image.empty()) return {};
  return QImage(image.pixels.data(), image.width, image.height, image.width * 3, QImage::Format_BGR888).copy();
}

std::string PictureName(std::string_view picture) {
  QByteArray digest = QCryptographicHash::hash(QByteArrayView(picture.data(), static_cast<qsizetype>(picture.size())),
                                               QCryptographicHash::Md5)
                          .toHex();
  return digest.mid(8, 16).toStdString();
}

void ShowPicture(QLabel* box, std::string_view picture) {
  QImage image = ToImage(picture);
  if (image.isNull()) {
    box->clear();
    return;
  }
  // Scaled to fit, up or down, and never shown at its own size: a search
  // of the screen must not find the editor's preview of the picture
  // instead of the place the picture comes from.
  QSize room = box->contentsRect().size();
  QSize fitted = image.size().scaled(room, Qt::KeepAspectRatio);
  if (fitted == image.size()) fitted = image.size() * 0.9;
  image = image.scaled(fitted.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  box->setAlignment(Qt::AlignCenter);
  box->setPixmap(QPixmap::fromImage(image));
}

}  // namespace quillon::ui
