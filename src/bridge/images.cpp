#include "bridge/images.h"

#include <cstring>

namespace glimmer {

IplImage& Ipl(ImageHeader handle) { return Get<OwnedImage>(handle, Kind::kImage).header; }

namespace {

void DestroyImage(void* p) {
  OwnedImage* image = static_cast<OwnedImage*>(p);
  cv::fastFree(image->owned_data);
  delete image;
}

ImageHeader AdoptImage(OwnedImage* image) {
  try {
    Adopt(image, Kind::kImage, DestroyImage);
  } catch (...) {
    DestroyImage(image);
    throw;
  }
  return &image->header;
}

int IplDepthOf(int cv_depth) {
  switch (cv_depth) {
    case CV_8U: return IPL_DEPTH_8U;
    case CV_8S: return IPL_DEPTH_8S;
    case CV_16U: return IPL_DEPTH_16U;
    case CV_16S: return IPL_DEPTH_16S;
    case CV_32S: return IPL_DEPTH_32S;
    case CV_32F: return IPL_DEPTH_32F;
    case CV_64F: return IPL_DEPTH_64F;
    default: throw std::invalid_argument("a matrix of this depth has no image header");
  }
}

}  // namespace

int CvDepthOfIpl(int depth) {
  switch (depth) {
    case IPL_DEPTH_8U: return CV_8U;
    case static_cast<int>(IPL_DEPTH_8S): return CV_8S;
    case IPL_DEPTH_16U: return CV_16U;
    case static_cast<int>(IPL_DEPTH_16S): return CV_16S;
    case static_cast<int>(IPL_DEPTH_32S): return CV_32S;
    case IPL_DEPTH_32F: return CV_32F;
    case IPL_DEPTH_64F: return CV_64F;
    default: throw std::invalid_argument("unknown image depth");
  }
}

ImageHeader NewImage(cv::Size size, int depth, int channels, bool with_pixels) {
  if (size.width < 0 || size.height < 0) throw std::invalid_argument("negative image size");
  if (channels < 1 || channels > 4) throw std::invalid_argument("an image has 1 to 4 channels");
  (void)CvDepthOfIpl(depth);  // refuses an unknown depth
  auto* image = new OwnedImage;
  std::memset(&image->header, 0, sizeof image->header);
  IplImage& h = image->header;
  h.nSize = sizeof(IplImage);
  h.nChannels = channels;
  h.depth = depth;
  h.dataOrder = IPL_DATA_ORDER_PIXEL;
  h.origin = IPL_ORIGIN_TL;
  h.align = 4;
  h.width = size.width;
  h.height = size.height;
  std::memcpy(h.colorModel, channels == 1 ? "GRAY" : "RGB", channels == 1 ? 4 : 3);
  std::memcpy(h.channelSeq, channels == 1 ? "GRAY" : "BGR", channels == 1 ? 4 : 3);
  long long row = ((static_cast<long long>(size.width) * channels * ((depth & 255) / 8)) + 3) & ~3LL;
  long long total = row * size.height;
  if (row > 0x7FFFFFFF || total > 0x7FFFFFFF) {
    delete image;
    throw std::invalid_argument("image too large for its header");
  }
  h.widthStep = static_cast<int>(row);
  h.imageSize = static_cast<int>(total);
  if (with_pixels && total > 0) {
    try {
      image->owned_data = cv::fastMalloc(static_cast<size_t>(total));
    } catch (...) {
      delete image;
      throw;
    }
    std::memset(image->owned_data, 0, static_cast<size_t>(total));
    h.imageData = h.imageDataOrigin = static_cast<char*>(image->owned_data);
  }
  return AdoptImage(image);
}

ImageHeader NewImageOf(const cv::Mat& m) {
  if (m.dims > 2) throw std::invalid_argument("an image header has two dimensions");
  ImageHeader made = NewImage(m.size(), IplDepthOf(m.depth()), m.channels(), true);
  IplImage& h = *static_cast<IplImage*>(made);
  cv::Mat view(h.height, h.width, m.type(), h.imageData, static_cast<size_t>(h.widthStep));
  m.copyTo(view);
  return made;
}

ImageHeader NewHeaderOf(const cv::Mat& m) {
  auto* image = new OwnedImage;
  try {
    image->header = cvIplImage(m);
    image->keep = m;
  } catch (...) {
    delete image;
    throw;
  }
  return AdoptImage(image);
}

void FreeImage(ImageHeader handle) { Release(handle, Kind::kImage); }

cv::Mat ArrayView(GlimmerArray array) {
  if (Holds(array, Kind::kImage)) {
    const IplImage& h = Ipl(array);
    if (!h.imageData) throw std::invalid_argument("image header without pixels");
    return cv::cvarrToMat(&h);
  }
  if (Holds(array, Kind::kMat)) return M(array);
  throw std::invalid_argument(array ? "not an image header or a matrix" : "null image");
}

void RequireSamePixels(const cv::Mat& before, const cv::Mat& after) {
  if (before.data != after.data) throw std::invalid_argument("destination of another size or type");
}

}  // namespace glimmer
