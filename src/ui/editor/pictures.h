#pragma once

#include <QImage>
#include <QLabel>

#include <string>
#include <string_view>

namespace quillon::ui {

// A picture's bytes (a BMP of any depth, PNG, JPEG ...) as an image; a null
// image when they are none.
QImage ToImage(std::string_view picture);

// The name the capture tool gives a picture: the 16 hexadecimal digits from
// the 9th of the lower-case MD5 digest of its bytes.
std::string PictureName(std::string_view picture);

// Shows the picture in the box, scaled to fit (never at its own size); an
// empty box for bytes that are no picture.
void ShowPicture(QLabel* box, std::string_view picture);

}  // namespace quillon::ui
