#pragma once

// Image headers (IplImage) the library makes: the header, laid out as
// OpenCV's, with what the library keeps beside it.

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>
#include <opencv2/core/types_c.h>

#include "bridge/guard.h"

namespace glimmer {

struct OwnedImage {
  IplImage header;             // first: the handle is its address
  void* owned_data = nullptr;  // pixels the library allocated for the header
  cv::Mat keep;                // the matrix whose pixels the header describes
};

// The header behind a handle; null and foreign handles are refused.
IplImage& Ipl(ImageHeader handle);

// OpenCV's depth of an image depth (IPL_DEPTH_...); others are refused.
int CvDepthOfIpl(int depth);

// A new header of that size, depth (IPL_DEPTH_...) and channel count, with
// pixels of its own (zeroed) when `with_pixels`.
ImageHeader NewImage(cv::Size size, int depth, int channels, bool with_pixels);

// A new header with its own copy of the matrix's pixels.
ImageHeader NewImageOf(const cv::Mat& m);

// A header describing the matrix's pixels, keeping them alive.
ImageHeader NewHeaderOf(const cv::Mat& m);

// Frees a header made here, with its own pixels.
void FreeImage(ImageHeader handle);

// The pixels of an ImageHeader or a matrix, as a matrix sharing them.
cv::Mat ArrayView(GlimmerArray array);

// For a destination of the C interface: its pixels stay where they are; a
// result of another size or type is refused as the C functions refuse it.
void RequireSamePixels(const cv::Mat& before, const cv::Mat& after);

}  // namespace glimmer
