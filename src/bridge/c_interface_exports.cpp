// The C interface of the IplImage era, over today's OpenCV: the functions
// OpenCV dropped (cvLoadImage, cvLoad, cvHaarDetectObjects ...) are made
// here over its C++ interface, with the old arguments and the IplImage
// layout. Sequences live in a memory storage and go with it.

#include <opencv2/core/core_c.h>
#include <opencv2/highgui.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>
#include <opencv2/objdetect.hpp>

#include <cmath>
#include <cstddef>
#include <list>

#include "bridge/guard.h"
#include "bridge/images.h"
#include "bridge/x11_drawable.h"

using namespace glimmer;

static_assert(sizeof(GlimmerFont) == sizeof(CvFont) && offsetof(GlimmerFont, font_face) == offsetof(CvFont, font_face) &&
              offsetof(GlimmerFont, horizontal_scale) == offsetof(CvFont, hscale) &&
              offsetof(GlimmerFont, line_type) == offsetof(CvFont, line_type));

namespace {

struct Seq {
  std::vector<GlimmerRect> rects;
};

struct MemStorage {
  std::list<Seq> seqs;
};

void ClearStorage(MemStorage& storage) {
  DropLoans(&storage);
  storage.seqs.clear();
}

void ReleaseHandle(void** handle, Kind kind) {
  void* object = Out(handle, "handle");
  Release(object, kind);
  *handle = nullptr;
}

cv::Mat Destination(GlimmerArray array) { return ArrayView(array); }

}  // namespace

extern "C" {

CascadeHandle OCV_cvLoad(const char* filename, MemStorageHandle storage, const char* name, const char** real_name) {
  return Guard(__func__, CascadeHandle{nullptr}, [&] {
    (void)name;  // a cascade file holds one object
    if (storage) Check(storage, Kind::kMemStorage);
    if (MaybeOut(real_name, "name")) *real_name = nullptr;
    auto* cascade = Make<cv::CascadeClassifier>(Kind::kCascade);
    try {
      if (!cascade->load(Text(filename))) throw std::runtime_error("not a cascade file");
    } catch (...) {
      Release(cascade, Kind::kCascade);
      throw;
    }
    return static_cast<CascadeHandle>(cascade);
  });
}

ImageHeader OCV_cvLoadImage(const char* filename, int colour) {
  return Guard(__func__, ImageHeader{nullptr}, [&] {
    cv::Mat m = cv::imread(Text(filename), colour);
    if (m.empty()) throw std::runtime_error("the image could not be read");
    return NewImageOf(m);
  });
}

ImageHeader OCV_cvCreateImage(const GlimmerSize* size, int depth, int channels) {
  return Guard(__func__, ImageHeader{nullptr}, [&] { return NewImage(SizeArg(size), depth, channels, true); });
}

ImageHeader OCV_cvCreateImageHeader(const GlimmerSize* size, int depth, int channels) {
  return Guard(__func__, ImageHeader{nullptr}, [&] { return NewImage(SizeArg(size), depth, channels, false); });
}

void OCV_cvReleaseImage(ImageHeader* image) {
  GuardVoid(__func__, [&] { ReleaseHandle(image, Kind::kImage); });
}

void OCV_cvReleaseImageHeader(ImageHeader* image) {
  GuardVoid(__func__, [&] { ReleaseHandle(image, Kind::kImage); });
}

void OCV_cvReleaseImageHeader1(ImageHeader image) {
  GuardVoid(__func__, [&] { FreeImage(image); });
}

ImageHeader OCV_cvCloneImage(ImageHeader image) {
  return Guard(__func__, ImageHeader{nullptr}, [&] {
    const IplImage& h = Ipl(image);
    if (!h.imageData) return NewImage({h.width, h.height}, h.depth, h.nChannels, false);
    return NewImageOf(cv::cvarrToMat(&h));
  });
}

void OCV_cvCvtColor(GlimmerArray source, GlimmerArray destination, int code) {
  GuardVoid(__func__, [&] {
    cv::Mat from = ArrayView(source), to = Destination(destination), written = to;
    cv::cvtColor(from, written, code, to.channels());
    RequireSamePixels(to, written);
  });
}

void OCV_cvGetSize(GlimmerArray array, GlimmerSize* size) {
  GuardVoid(__func__, [&] {
    GlimmerSize& out = V(size, Kind::kSize, "size");
    if (Holds(array, Kind::kImage)) {
      const IplImage& h = Ipl(array);
      out = {h.width, h.height};
    } else {
      const cv::Mat& m = M(array);
      out = {m.cols, m.rows};
    }
  });
}

void OCV_cvFlip(GlimmerArray source, GlimmerArray destination, int flip_mode) {
  GuardVoid(__func__, [&] {
    cv::Mat from = ArrayView(source);
    if (!destination) {
      cv::flip(from, from, flip_mode);
      return;
    }
    cv::Mat to = Destination(destination), written = to;
    if (to.size() != from.size() || to.type() != from.type()) throw std::invalid_argument("destination of another size or type");
    cv::flip(from, written, flip_mode);
    RequireSamePixels(to, written);
  });
}

void OCV_cvFlip1(GlimmerArray image, int flip_mode) {
  GuardVoid(__func__, [&] {
    cv::Mat m = ArrayView(image);
    cv::flip(m, m, flip_mode);
  });
}

MemStorageHandle OCV_cvCreateMemStorage(int block_size) {
  return Guard(__func__, MemStorageHandle{nullptr}, [&] {
    if (block_size < 0) throw std::invalid_argument("negative block size");
    return static_cast<MemStorageHandle>(Make<MemStorage>(Kind::kMemStorage));
  });
}

void OCV_cvReleaseMemStorage(MemStorageHandle* storage) {
  GuardVoid(__func__, [&] { ReleaseHandle(storage, Kind::kMemStorage); });
}

void OCV_cvClearMemStorage(MemStorageHandle storage) {
  GuardVoid(__func__, [&] { ClearStorage(Get<MemStorage>(storage, Kind::kMemStorage)); });
}

SeqHandle OCV_cvHaarDetectObjects(GlimmerArray image, CascadeHandle cascade, MemStorageHandle storage,
                                  double scale_factor, int min_neighbours, int flags, const GlimmerSize* min_size,
                                  const GlimmerSize* max_size) {
  return Guard(__func__, SeqHandle{nullptr}, [&] {
    cv::Mat m = ArrayView(image);
    cv::CascadeClassifier& classifier = Get<cv::CascadeClassifier>(cascade, Kind::kCascade);
    MemStorage& store = Get<MemStorage>(storage, Kind::kMemStorage);
    std::vector<cv::Rect> found;
    classifier.detectMultiScale(m, found, scale_factor, min_neighbours, flags, SizeOr(min_size, {}),
                                SizeOr(max_size, {}));
    Seq& seq = store.seqs.emplace_back();
    for (const cv::Rect& r : found) seq.rects.push_back(FromRect(r));
    Lend(&seq, Kind::kSeq, &store);
    return static_cast<SeqHandle>(&seq);
  });
}

GlimmerRect* OCV_cvGetSeqElem(SeqHandle seq, int index) {
  return Guard(__func__, static_cast<GlimmerRect*>(nullptr), [&] {
    Seq& s = Get<Seq>(seq, Kind::kSeq);
    // As in OpenCV, a negative index counts from the end.
    long long at = index < 0 ? index + static_cast<long long>(s.rects.size()) : index;
    if (at < 0 || at >= static_cast<long long>(s.rects.size())) throw std::out_of_range("index outside the sequence");
    GlimmerRect* element = &s.rects[static_cast<size_t>(at)];
    Lend(element, Kind::kRect, &s);
    return element;
  });
}

int Seq_total(SeqHandle seq) {
  return Guard(__func__, 0, [&] { return static_cast<int>(Get<Seq>(seq, Kind::kSeq).rects.size()); });
}

int OCV_cvNamedWindow(const char* name, int flags) {
  return Guard(__func__, 0, [&] {
    RequireViewerDisplay();
    cv::namedWindow(Text(name), flags);
    return 1;
  });
}

void OCV_cvShowImage(const char* name, GlimmerArray image) {
  GuardVoid(__func__, [&] {
    RequireViewerDisplay();
    cv::imshow(Text(name), ArrayView(image));
  });
}

void OCV_cvDestroyWindow(const char* name) {
  GuardVoid(__func__, [&] { cv::destroyWindow(Text(name)); });
}

int OCV_cvWaitKey(int delay) {
  return Guard(__func__, -1, [&] { return cv::waitKey(delay); });
}

int OCV_cvCreateTrackbar(const char* trackbar_name, const char* window_name, int* value, int count,
                         GlimmerTrackbarCallback on_change) {
  return Guard(__func__, 0, [&] {
    MaybeOut(value, "value");
    // The old callback takes the position only; the new one passes it on.
    cv::TrackbarCallback forward = nullptr;
    void* user = reinterpret_cast<void*>(on_change);
    if (on_change) {
      forward = [](int position, void* callback) { reinterpret_cast<GlimmerTrackbarCallback>(callback)(position); };
    }
    return cv::createTrackbar(Text(trackbar_name), Text(window_name), value, count, forward, user);
  });
}

void OCV_cvLine(GlimmerArray image, const GlimmerPoint* from, const GlimmerPoint* to, const GlimmerScalar* colour,
                int thickness, int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::Mat m = ArrayView(image);
    cv::line(m, PointArg(from), PointArg(to), ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_cvCircle(GlimmerArray image, const GlimmerPoint* centre, int radius, const GlimmerScalar* colour,
                  int thickness, int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::Mat m = ArrayView(image);
    cv::circle(m, PointArg(centre), radius, ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_cvBoxPoints(const GlimmerRotatedRect* box, GlimmerPoint2f* points) {
  GuardVoid(__func__, [&] {
    cv::Point2f corners[4];
    BoxArg(box).points(corners);
    GlimmerPoint2f* out = &Out(points, "four float points");
    for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y};
  });
}

void OCV_cvInitFont(GlimmerFont* font, int font_face, double horizontal_scale, double vertical_scale, double shear,
                    int thickness, int line_type) {
  GuardVoid(__func__, [&] {
    GlimmerFont& f = V(font, Kind::kFont, "font");
    f = GlimmerFont{};
    f.font_face = font_face;
    f.horizontal_scale = static_cast<float>(horizontal_scale);
    f.vertical_scale = static_cast<float>(vertical_scale);
    f.shear = static_cast<float>(shear);
    f.thickness = thickness;
    f.line_type = line_type;
  });
}

// cvPutText.
void OCV_(GlimmerArray image, const char* text, const GlimmerPoint* origin, const GlimmerFont* font,
          const GlimmerScalar* colour) {
  GuardVoid(__func__, [&] {
    cv::Mat m = ArrayView(image);
    const GlimmerFont& f = V(font, Kind::kFont, "font");
    bool bottom_left = Holds(image, Kind::kImage) && Ipl(image).origin != IPL_ORIGIN_TL;
    cv::putText(m, Text(text), PointArg(origin), f.font_face, (f.horizontal_scale + f.vertical_scale) * 0.5,
                ScalarArg(colour), f.thickness, f.line_type, bottom_left);
  });
}

int OCV_cvRound(double value) {
  return Guard(__func__, 0, [&] { return ToInt(std::nearbyint(value), "value"); });
}

int OCV_cvFloor(double value) {
  return Guard(__func__, 0, [&] { return ToInt(std::floor(value), "value"); });
}

int OCV_cvCeil(double value) {
  return Guard(__func__, 0, [&] { return ToInt(std::ceil(value), "value"); });
}

void OCV_DeleteHaar(CascadeHandle cascade) {
  GuardVoid(__func__, [&] { Release(cascade, Kind::kCascade); });
}

void IIma_cvSetData(ImageHeader image, void* data, int step) {
  GuardVoid(__func__, [&] {
    OwnedImage& owned = Get<OwnedImage>(image, Kind::kImage);
    IplImage& h = owned.header;
    long long row = static_cast<long long>(h.width) * h.nChannels * ((h.depth & 255) / 8);
    if (data && (step < row)) throw std::invalid_argument("step shorter than a row");
    CheckRaw(data, "pixels");
    // The header now describes the caller's pixels; what it owned goes.
    cv::fastFree(owned.owned_data);
    owned.owned_data = nullptr;
    owned.keep.release();
    h.imageData = h.imageDataOrigin = static_cast<char*>(data);
    h.widthStep = data ? step : h.widthStep;
    h.imageSize = data ? static_cast<int>(std::min<long long>(static_cast<long long>(step) * h.height, 0x7FFFFFFF)) : 0;
  });
}

}  // extern "C"
