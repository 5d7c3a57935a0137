#include "bridge/x11_drawable.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

namespace glimmer {
namespace {

// XCB rather than Xlib: an X error comes back with the request that caused
// it, so no process-wide error handler of the host program is touched.
struct Connection {
  std::mutex mutex;
  xcb_connection_t* c = nullptr;
  bool shm = false;
};

Connection& TheConnection() {
  static Connection* connection = new Connection;
  return *connection;
}

xcb_connection_t* Connect(Connection& connection) {
  if (connection.c && xcb_connection_has_error(connection.c)) {
    xcb_disconnect(connection.c);
    connection.c = nullptr;
  }
  if (!connection.c) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      throw std::runtime_error("no X display");
    }
    connection.c = c;
    // A request of an extension the server lacks would close the
    // connection: shared memory is asked for only where the server has it.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    connection.shm = false;
    if (extension && extension->present) {
      xcb_shm_query_version_reply_t* shm = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
      connection.shm = shm != nullptr;
      std::free(shm);
    }
  }
  return connection.c;
}

template <typename Reply>
struct Owned {
  Reply* reply;
  ~Owned() { std::free(reply); }
};

// The visual of the window must be true colour with 8 bits per channel in
// 32-bit pixels, blue in the lowest byte: what every desktop and Xvfb use.
void CheckPixelFormat(xcb_connection_t* c, xcb_window_t window, uint8_t depth) {
  Owned<xcb_get_window_attributes_reply_t> attributes{
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)};
  if (!attributes.reply) throw std::invalid_argument("not a window");
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) throw std::runtime_error("server of another byte order");
  bool bits32 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == depth) bits32 = f.data->bits_per_pixel == 32;
  }
  bool true_colour = false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == attributes.reply->visual) {
          true_colour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                        v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
        }
      }
    }
  }
  if (!bits32 || !true_colour) throw std::runtime_error("window of a pixel format other than 24-bit true colour");
}

void Checked(xcb_connection_t* c, xcb_void_cookie_t cookie, const char* what) {
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  if (error) {
    int code = error->error_code;
    std::free(error);
    throw std::runtime_error(std::string(what) + " failed with X error " + std::to_string(code));
  }
}

bool PutShared(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc, const cv::Mat& pixels, uint8_t depth) {
  size_t size = pixels.total() * 4;
  int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
  if (memory == reinterpret_cast<void*>(-1)) return false;
  cv::Mat shared(pixels.rows, pixels.cols, CV_8UC4, memory);
  pixels.copyTo(shared);
  xcb_shm_seg_t segment = xcb_generate_id(c);
  bool done = false;
  if (!xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<uint32_t>(id), 1))) {
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_shm_put_image_checked(c, window, gc, static_cast<uint16_t>(pixels.cols), static_cast<uint16_t>(pixels.rows),
                                     0, 0, static_cast<uint16_t>(pixels.cols), static_cast<uint16_t>(pixels.rows), 0, 0,
                                     depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0));
    done = error == nullptr;
    std::free(error);
    xcb_shm_detach(c, segment);
  }
  shmdt(memory);
  return done;
}

void PutPlain(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc, const cv::Mat& pixels, uint8_t depth) {
  // As many rows per request as the server takes.
  size_t most = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 32;
  size_t row_bytes = static_cast<size_t>(pixels.cols) * 4;
  int rows_per_request = static_cast<int>(std::max<size_t>(1, most / row_bytes));
  for (int row = 0; row < pixels.rows; row += rows_per_request) {
    int rows = std::min(rows_per_request, pixels.rows - row);
    Checked(c,
            xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(pixels.cols),
                                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(row), 0, depth,
                                  static_cast<uint32_t>(row_bytes * static_cast<size_t>(rows)), pixels.ptr(row)),
            "PutImage");
  }
}

}  // namespace

void PutToWindow(std::uint32_t window, const cv::Mat& image) {
  if (image.empty()) throw std::invalid_argument("empty matrix");
  if (image.depth() != CV_8U) throw std::invalid_argument("only 8-bit matrices are drawn");
  if (image.cols > 32767 || image.rows > 32767) throw std::invalid_argument("matrix larger than a window");
  cv::Mat pixels;
  switch (image.channels()) {
    case 1: cv::cvtColor(image, pixels, cv::COLOR_GRAY2BGRA); break;
    case 3: cv::cvtColor(image, pixels, cv::COLOR_BGR2BGRA); break;
    case 4: pixels = image.isContinuous() ? image : image.clone(); break;
    default: throw std::invalid_argument("only matrices of 1, 3 or 4 channels are drawn");
  }

  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  xcb_connection_t* c = Connect(connection);
  Owned<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)};
  if (!geometry.reply) throw std::invalid_argument("not a window");
  uint8_t depth = geometry.reply->depth;
  CheckPixelFormat(c, window, depth);
  xcb_gcontext_t gc = xcb_generate_id(c);
  Checked(c, xcb_create_gc_checked(c, gc, window, 0, nullptr), "CreateGC");
  try {
    if (!connection.shm || !PutShared(c, window, gc, pixels, depth)) PutPlain(c, window, gc, pixels, depth);
  } catch (...) {
    xcb_free_gc(c, gc);
    xcb_flush(c);
    throw;
  }
  xcb_free_gc(c, gc);
  xcb_flush(c);
}

void RequireViewerDisplay() {
  static std::atomic<bool> reached{false};
  if (reached.load(std::memory_order_acquire)) return;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool connected = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  if (!connected) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) throw std::runtime_error("no display to show windows on: DISPLAY is not set");
    throw std::runtime_error(std::string("no display to show windows on: cannot connect to ") + display);
  }
  reached.store(true, std::memory_order_release);
}

}  // namespace glimmer
