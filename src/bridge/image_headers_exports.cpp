// The Image_ family: the fields of image headers, and their destroy.

#include "bridge/guard.h"
#include "bridge/images.h"

using namespace glimmer;

extern "C" {

int Image_width(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).width; });
}

int Image_height(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).height; });
}

int Image_depth(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).depth; });
}

int Image_nChannels(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).nChannels; });
}

int Image_widthStep(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).widthStep; });
}

int Image_imageSize(ImageHeader image) {
  return Guard(__func__, 0, [&] { return Ipl(image).imageSize; });
}

char* Image_imageData(ImageHeader image) {
  return Guard(__func__, static_cast<char*>(nullptr), [&] { return Ipl(image).imageData; });
}

char* Image_imageDataOrigin(ImageHeader image) {
  return Guard(__func__, static_cast<char*>(nullptr), [&] { return Ipl(image).imageDataOrigin; });
}

void Image_delete(ImageHeader image) {
  GuardVoid(__func__, [&] { FreeImage(image); });
}

}  // extern "C"
