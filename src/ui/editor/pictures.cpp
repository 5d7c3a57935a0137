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
  QSize room = box->contentsRect().size();
  if (image.width() > room.width() || image.height() > room.height()) {
    image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  box->setAlignment(Qt::AlignCenter);
  box->setPixmap(QPixmap::fromImage(image));
}

}  // namespace quillon::ui
