// Video: capture from a camera number or a file, frames and properties;
// video files written frame by frame.

#include <opencv2/videoio.hpp>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

cv::VideoCapture& Capture(VideoCaptureHandle capture) { return Get<cv::VideoCapture>(capture, Kind::kCapture); }

VideoCaptureHandle NewCapture() { return Make<cv::VideoCapture>(Kind::kCapture); }

// A camera number as OpenCV 3.4 read it: a backend's domain (CAP_V4L2 200,
// CAP_FIREWIRE 300 ...) plus the camera's index; a plain index is a V4L2
// camera, which every camera on Linux is, and no other backend is probed.
bool OpenCamera(cv::VideoCapture& capture, int camera) {
  if (camera < 0) return false;
  int backend = camera < 100 ? cv::CAP_V4L2 : camera / 100 * 100;
  return capture.open(camera % 100, backend);
}

// A capture made and opened; one that cannot open stays, not opened.
template <typename Open>
VideoCaptureHandle NewOpenCapture(Open open) {
  VideoCaptureHandle made = NewCapture();
  try {
    open(Capture(made));
  } catch (...) {
    // Not opened: the capture is still the caller's.
  }
  return made;
}

// A video file, or an image sequence ("frame%03d.png"), by the backends
// that read files; the camera backends are not probed with a file name.
bool OpenFile(cv::VideoCapture& capture, const char* filename) {
  std::string name = Text(filename);
  for (int backend : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG, cv::CAP_IMAGES}) {
    if (capture.open(name, backend)) return true;
  }
  return false;
}

}  // namespace

extern "C" {

VideoCaptureHandle ViCa_CJain(void) {
  return Guard(__func__, VideoCaptureHandle{nullptr}, [&] { return NewCapture(); });
}

VideoCaptureHandle ViCa_CJain1(int camera) {
  return Guard(__func__, VideoCaptureHandle{nullptr}, [&] {
    return NewOpenCapture([&](cv::VideoCapture& c) { OpenCamera(c, camera); });
  });
}

VideoCaptureHandle ViCa_CJain2(const char* filename) {
  return Guard(__func__, VideoCaptureHandle{nullptr}, [&] {
    return NewOpenCapture([&](cv::VideoCapture& c) { OpenFile(c, filename); });
  });
}

int ViCa_open(VideoCaptureHandle capture, int camera) {
  return Guard(__func__, 0, [&] { return OpenCamera(Capture(capture), camera) ? 1 : 0; });
}

int ViCa_open1(VideoCaptureHandle capture, const char* filename) {
  return Guard(__func__, 0, [&] { return OpenFile(Capture(capture), filename) ? 1 : 0; });
}

int ViCa_isOpened(VideoCaptureHandle capture) {
  return Guard(__func__, 0, [&] { return Capture(capture).isOpened() ? 1 : 0; });
}

int ViCa_read(VideoCaptureHandle capture, MatHandle frame) {
  return Guard(__func__, 0, [&] {
    cv::Mat& m = M(frame);
    return Capture(capture).read(m) ? 1 : 0;
  });
}

int ViCa_read1(VideoCaptureHandle capture, MatHandle frame) {
  return Guard(__func__, 0, [&] {
    cv::Mat& m = M(frame);
    Capture(capture) >> m;
    return m.empty() ? 0 : 1;
  });
}

void ViCa_get(VideoCaptureHandle capture, int property, double* value) {
  GuardVoid(__func__, [&] {
    double& out = Out(value, "value");
    out = Capture(capture).get(property);
  });
}

void ViCa_XHui(VideoCaptureHandle capture) {
  GuardVoid(__func__, [&] { Release(capture, Kind::kCapture); });
}

VideoWriterHandle ViWr_CJian(void) {
  return Guard(__func__, VideoWriterHandle{nullptr}, [&] { return Make<cv::VideoWriter>(Kind::kWriter); });
}

VideoWriterHandle ViWr_CJian1(const char* filename, int fourcc, double fps, const GlimmerSize* size, int colour) {
  return Guard(__func__, VideoWriterHandle{nullptr}, [&] {
    cv::Size frame = SizeArg(size);
    if (frame.width <= 0 || frame.height <= 0) throw std::invalid_argument("frame size must be positive");
    // FFmpeg's writer never comes back from an endless frame rate.
    if (!(fps > 0 && fps <= 1000)) throw std::invalid_argument("frames per second outside 0 to 1000");
    // The backends that write files; an opened writer, or one that is not.
    cv::VideoWriter* writer = Make<cv::VideoWriter>(Kind::kWriter);
    for (int backend : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG}) {
      try {
        if (writer->open(Text(filename), backend, fourcc, fps, frame, colour != 0)) break;
      } catch (const cv::Exception&) {
        // the next backend, or a writer that is not open
      }
    }
    return writer;
  });
}

void ViWr_scspl(VideoWriterHandle writer, MatHandle frame) {
  GuardVoid(__func__, [&] {
    cv::VideoWriter& w = Get<cv::VideoWriter>(writer, Kind::kWriter);
    const cv::Mat& m = M(frame);
    if (!w.isOpened()) throw std::invalid_argument("the writer is not open");
    if (m.empty() || m.depth() != CV_8U) throw std::invalid_argument("frames are 8-bit images");
    w.write(m);
  });
}

void ViWr_XHui(VideoWriterHandle writer) {
  GuardVoid(__func__, [&] { Release(writer, Kind::kWriter); });
}

int OCV_CV_FOURCC(int c1, int c2, int c3, int c4) {
  return Guard(__func__, 0, [&] {
    return cv::VideoWriter::fourcc(static_cast<char>(c1), static_cast<char>(c2), static_cast<char>(c3),
                                   static_cast<char>(c4));
  });
}

}  // extern "C"
