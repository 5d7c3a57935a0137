// The compositor's connection: its globals, the outputs and windows it
// announces, and the thread that reads its events. Every listener runs on
// that thread with the state's lock held; the calls of the Desktop take the
// same lock, send their requests and wait on `changed` for the answers.

#include "platform/wayland/wayland_client.h"

#include <linux/input-event-codes.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/frame_pixels.h"
#include "platform/wayland/wayland_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace quillon::platform::wayland {
namespace {

using Clock = std::chrono::steady_clock;

// How long an answer of the compositor may take before the call gives up.
constexpr auto kAnswerTime = std::chrono::seconds(5);
// Clients learn of a new keyboard or pointer and take it only after the
// compositor announced it: events sent before then reach nobody.
constexpr auto kSettleTime = std::chrono::milliseconds(300);

uint32_t Milliseconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// A shared-memory buffer the compositor copies an output into.
struct ShmBuffer {
  int fd = -1;
  void* data = MAP_FAILED;
  size_t size = 0;
  wl_buffer* buffer = nullptr;
  uint32_t format = 0;
  int32_t width = 0, height = 0, stride = 0;

  ~ShmBuffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
    if (fd >= 0) close(fd);
  }
};

std::unique_ptr<ShmBuffer> MakeBuffer(wl_shm* shm, uint32_t format, int32_t width, int32_t height, int32_t stride) {
  auto made = std::make_unique<ShmBuffer>();
  made->size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (made->size == 0) return nullptr;
  made->fd = memfd_create("quillon-capture", MFD_CLOEXEC);
  if (made->fd < 0 || ftruncate(made->fd, static_cast<off_t>(made->size)) != 0) return nullptr;
  made->data = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, made->fd, 0);
  if (made->data == MAP_FAILED) return nullptr;
  wl_shm_pool* pool = wl_shm_create_pool(shm, made->fd, static_cast<int32_t>(made->size));
  made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  wl_shm_pool_destroy(pool);
  made->format = format;
  made->width = width;
  made->height = height;
  made->stride = stride;
  return made;
}

// The byte order of the pixel formats a copy may come in: where blue, green
// and red lie in a 4-byte pixel; nothing for another format.
struct Channels {
  int blue, green, red;
};
std::optional<Channels> ChannelsOf(uint32_t format) {
  switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888: return Channels{0, 1, 2};
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888: return Channels{2, 1, 0};
    default: return std::nullopt;
  }
}

}  // namespace

struct Output {
  Client::State* state = nullptr;
  uint32_t name = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  Rect logical;    // where it lies in the layout
  bool has_logical = false;
  int32_t mode_width = 0, mode_height = 0, x = 0, y = 0;

  // Two buffers kept from one capture to the next: the compositor copies
  // into one while the other holds the latest frame.
  std::unique_ptr<ShmBuffer> buffers[2];
  bool inverted[2] = {false, false};
  int latest = -1;  // the buffer holding the last frame copied; -1 for none
  // While captures are asked for, a copy "on damage" stays asked: the
  // compositor copies every frame that changed the output as it shows it,
  // so the latest frame is what the output shows, and a capture needs no
  // wait. `fresh` says one is asked now; without, the latest frame may be
  // old.
  bool fresh = false;
  Clock::time_point last_use;
  // The copy under way.
  zwlr_screencopy_frame_v1* frame = nullptr;
  bool on_damage = false;
  int target = 0;
  uint32_t frame_format = 0;
  int32_t frame_width = 0, frame_height = 0, frame_stride = 0;
  bool frame_offered = false, frame_failed = false, y_invert = false;
  bool gone = false;  // unplugged

  Rect rect() const {
    if (has_logical) return logical;
    return {x, y, x + mode_width, y + mode_height};
  }
};

struct Toplevel {
  Client::State* state = nullptr;
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  Client::Window window;
};

struct Client::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  zxdg_output_manager_v1* xdg_outputs = nullptr;
  zwlr_screencopy_manager_v1* screencopy = nullptr;
  uint32_t screencopy_version = 0;
  zwlr_virtual_pointer_manager_v1* pointer_manager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboard_manager = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevel_manager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  Clock::time_point devices_made;
  std::vector<std::unique_ptr<Output>> outputs;
  std::map<WindowHandle, std::unique_ptr<Toplevel>> toplevels;
  WindowHandle next_window = kNativeWindowBit + 1;

  std::unique_ptr<Keymap> keymap;
  std::u32string plan;  // the text being typed
  size_t planned = 0;   // its next character
  uint32_t modifiers_depressed = 0, modifiers_locked = 0;
  uint32_t shift_mask = 1, lock_mask = 2;
  std::map<uint32_t, bool> held;  // keys this connection holds down
  Point cursor;

  std::mutex mutex;
  std::condition_variable changed;  // an answer arrived, or the connection ended
  std::atomic<bool> dead{false};
  int wake[2] = {-1, -1};
  std::thread reader;

  ~State();
  void read();
  // Waits until `done` holds or the connection ends; false on an end or
  // after kAnswerTime.
  // Hands the requests written so far to the compositor, waiting while its
  // socket is full: a request written when libwayland's own buffer is full
  // ends the connection.
  void flush();
  // Waits, on the only thread left, until the compositor has read every
  // request sent: it drops what it has not read yet of a client that
  // disconnects, and the last clicks and keys of a program that ends at
  // once would be lost.
  void drain();
  template <typename Done>
  bool await(std::unique_lock<std::mutex>& lock, Done done) {
    flush();
    return changed.wait_for(lock, kAnswerTime, [&] { return dead.load() || done(); }) && !dead.load();
  }
  bool sync(std::unique_lock<std::mutex>& lock);
  Rect layout() const;
  void settle(std::unique_lock<std::mutex>& lock);
  void sendKey(uint32_t code, bool down);
  void sendModifiers();
  void uploadKeymap();
};

namespace {

// --- outputs --------------------------------------------------------------

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {
  auto* output = static_cast<Output*>(data);
  output->x = x;
  output->y = y;
}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* output = static_cast<Output*>(data);
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    output->mode_width = width;
    output->mode_height = height;
  }
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output*, int32_t) {}
void OutputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale, OutputText, OutputText};

void XdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* output = static_cast<Output*>(data);
  int32_t width = output->logical.right - output->logical.left, height = output->logical.bottom - output->logical.top;
  output->logical = {x, y, x + width, y + height};
}
void XdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* output = static_cast<Output*>(data);
  output->logical.right = output->logical.left + width;
  output->logical.bottom = output->logical.top + height;
  output->has_logical = width > 0 && height > 0;
}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgPosition, XdgSize, XdgDone, XdgName, XdgDescription};

void WatchOutput(Client::State& state, Output& output) {
  if (state.xdg_outputs && !output.xdg) {
    output.xdg = zxdg_output_manager_v1_get_xdg_output(state.xdg_outputs, output.output);
    zxdg_output_v1_add_listener(output.xdg, &kXdgOutputListener, &output);
  }
}

// --- screencopy -------------------------------------------------------------

// How long the latest frame is kept fresh after the last capture asked
// for it: copying every changed frame costs the compositor a copy of the
// output, which only a script that captures again soon needs.
constexpr auto kKeepFresh = std::chrono::seconds(3);

void AskFrame(Output& output, bool on_damage);

void FrameBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride);
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<Output*>(data)->y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void FrameReady(void* data, zwlr_screencopy_frame_v1* frame, uint32_t, uint32_t, uint32_t) {
  auto* output = static_cast<Output*>(data);
  zwlr_screencopy_frame_v1_destroy(frame);
  output->frame = nullptr;
  output->latest = output->target;
  output->inverted[output->target] = output->y_invert;
  output->fresh = false;
  // Kept fresh while captures come.
  if (Clock::now() - output->last_use < kKeepFresh) AskFrame(*output, true);
  output->state->changed.notify_all();
}
void FrameFailed(void* data, zwlr_screencopy_frame_v1* frame) {
  auto* output = static_cast<Output*>(data);
  zwlr_screencopy_frame_v1_destroy(frame);
  output->frame = nullptr;
  output->frame_failed = true;
  output->fresh = false;
  output->state->changed.notify_all();
}
void FrameDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void FrameDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void FrameBufferDone(void* data, zwlr_screencopy_frame_v1* frame);
const zwlr_screencopy_frame_v1_listener kFrameListener = {FrameBuffer, FrameFlags,  FrameReady,     FrameFailed,
                                                          FrameDamage, FrameDmabuf, FrameBufferDone};

// Asks the compositor to copy the output's next frame (with `on_damage`:
// its next frame that changed) into the buffer not holding the latest.
void AskFrame(Output& output, bool on_damage) {
  Client::State& state = *output.state;
  output.frame_offered = output.frame_failed = output.y_invert = false;
  output.on_damage = on_damage;
  output.target = output.latest == 0 ? 1 : 0;
  output.frame = zwlr_screencopy_manager_v1_capture_output(state.screencopy, 0, output.output);
  zwlr_screencopy_frame_v1_add_listener(output.frame, &kFrameListener, &output);
  output.fresh = on_damage;
}

// Asks for the copy into a buffer of the offered shape, made anew only when
// the shape changed.
void CopyFrame(Output& output, zwlr_screencopy_frame_v1* frame) {
  Client::State& state = *output.state;
  if (!ChannelsOf(output.frame_format) || output.frame_width <= 0 || output.frame_height <= 0 ||
      output.frame_stride < output.frame_width * 4) {
    FrameFailed(&output, frame);
    return;
  }
  std::unique_ptr<ShmBuffer>& buffer = output.buffers[output.target];
  if (!buffer || buffer->format != output.frame_format || buffer->width != output.frame_width ||
      buffer->height != output.frame_height || buffer->stride != output.frame_stride) {
    buffer = MakeBuffer(state.shm, output.frame_format, output.frame_width, output.frame_height, output.frame_stride);
    if (!buffer) {
      FrameFailed(&output, frame);
      return;
    }
  }
  if (output.on_damage && state.screencopy_version >= 2) {
    zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer->buffer);
  } else {
    zwlr_screencopy_frame_v1_copy(frame, buffer->buffer);
    output.fresh = false;
  }
}

void FrameBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride) {
  auto* output = static_cast<Output*>(data);
  // The first shared-memory format offered that we read; later offers of
  // other formats are passed over.
  if (output->frame_offered && ChannelsOf(output->frame_format)) return;
  output->frame_offered = true;
  output->frame_format = format;
  output->frame_width = static_cast<int32_t>(width);
  output->frame_height = static_cast<int32_t>(height);
  output->frame_stride = static_cast<int32_t>(stride);
  // Before version 3 the offer is complete with its one buffer event.
  if (output->state->screencopy_version < 3) CopyFrame(*output, frame);
}

void FrameBufferDone(void* data, zwlr_screencopy_frame_v1* frame) {
  auto* output = static_cast<Output*>(data);
  if (!output->frame_offered) {
    FrameFailed(output, frame);
    return;
  }
  CopyFrame(*output, frame);
}

// --- windows ----------------------------------------------------------------

void ToplevelTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  static_cast<Toplevel*>(data)->window.title = title ? title : "";
}
void ToplevelAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id) {
  static_cast<Toplevel*>(data)->window.app_id = app_id ? app_id : "";
}
void ToplevelOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void ToplevelOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void ToplevelState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->window.activated = false;
  const auto* begin = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
    if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->window.activated = true;
  }
}
void ToplevelDone(void* data, zwlr_foreign_toplevel_handle_v1*) { static_cast<Toplevel*>(data)->state->changed.notify_all(); }
void ToplevelClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* toplevel = static_cast<Toplevel*>(data);
  Client::State* state = toplevel->state;
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
  state->toplevels.erase(toplevel->window.handle);  // ends `toplevel`
  state->changed.notify_all();
}
void ToplevelParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    ToplevelTitle, ToplevelAppId, ToplevelOutputEnter, ToplevelOutputLeave,
    ToplevelState, ToplevelDone,  ToplevelClosed,      ToplevelParent};

void ManagerToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* state = static_cast<Client::State*>(data);
  auto toplevel = std::make_unique<Toplevel>();
  toplevel->state = state;
  toplevel->handle = handle;
  toplevel->window.handle = state->next_window++;
  if (state->next_window <= kNativeWindowBit) state->next_window = kNativeWindowBit + 1;  // wrapped
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
  state->toplevels[toplevel->window.handle] = std::move(toplevel);
}
void ManagerFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  static_cast<Client::State*>(data)->toplevel_manager = nullptr;
}
const zwlr_foreign_toplevel_manager_v1_listener kToplevelManagerListener = {ManagerToplevel, ManagerFinished};

// --- globals ----------------------------------------------------------------

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* state = static_cast<Client::State*>(data);
  std::string_view which = interface;
  if (which == wl_shm_interface.name) {
    state->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (which == wl_seat_interface.name && !state->seat) {
    state->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 1);
  } else if (which == wl_output_interface.name) {
    auto output = std::make_unique<Output>();
    output->state = state;
    output->name = name;
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    WatchOutput(*state, *output);
    state->outputs.push_back(std::move(output));
  } else if (which == zxdg_output_manager_v1_interface.name) {
    state->xdg_outputs = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
    for (auto& output : state->outputs) WatchOutput(*state, *output);
  } else if (which == zwlr_screencopy_manager_v1_interface.name) {
    state->screencopy_version = std::min(version, 3u);
    state->screencopy =
        Bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface, version, 3);
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
    state->pointer_manager = Bind<zwlr_virtual_pointer_manager_v1>(
        registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
    state->keyboard_manager = Bind<zwp_virtual_keyboard_manager_v1>(
        registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
  } else if (which == zwlr_foreign_toplevel_manager_v1_interface.name) {
    state->toplevel_manager = Bind<zwlr_foreign_toplevel_manager_v1>(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version, 3);
    zwlr_foreign_toplevel_manager_v1_add_listener(state->toplevel_manager, &kToplevelManagerListener, state);
  }
}

void GlobalRemove(void* data, wl_registry*, uint32_t name) {
  // An output unplugged leaves the layout. Its object stays until the
  // connection ends: a capture may be waiting on it.
  for (auto& output : static_cast<Client::State*>(data)->outputs) {
    if (output->name == name) output->gone = true;
  }
}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void SyncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener = {SyncDone};

}  // namespace

Client::State::~State() {
  if (reader.joinable()) {
    char byte = 0;
    if (write(wake[1], &byte, 1) < 0) {
      // The pipe is ours and empty: this cannot fail in practice.
    }
    reader.join();
  }
  if (wake[0] >= 0) close(wake[0]), close(wake[1]);
  if (display) {
    {
      std::lock_guard lock(mutex);
      for (auto& [code, down] : held) {
        if (down && keyboard) zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
      }
      drain();
      if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
      if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
      wl_display_flush(display);
      // Every proxy goes before the connection it lives on.
      for (auto& output : outputs) {
        if (output->frame) zwlr_screencopy_frame_v1_destroy(output->frame);
        output->buffers[0].reset();
        output->buffers[1].reset();
        if (output->xdg) zxdg_output_v1_destroy(output->xdg);
        wl_output_destroy(output->output);
      }
      outputs.clear();
      for (auto& [handle, toplevel] : toplevels) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
      toplevels.clear();
      if (toplevel_manager) zwlr_foreign_toplevel_manager_v1_destroy(toplevel_manager);
      if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
      if (pointer_manager) zwlr_virtual_pointer_manager_v1_destroy(pointer_manager);
      if (keyboard_manager) zwp_virtual_keyboard_manager_v1_destroy(keyboard_manager);
      if (xdg_outputs) zxdg_output_manager_v1_destroy(xdg_outputs);
      if (seat) wl_seat_destroy(seat);
      if (shm) wl_shm_destroy(shm);
      if (registry) wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);  // the compositor drops every object with the connection
  }
}

void Client::State::read() {
  int fd = wl_display_get_fd(display);
  while (!dead) {
    {
      std::lock_guard lock(mutex);
      while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) break;
      }
      wl_display_flush(display);
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      wl_display_cancel_read(display);
      return;
    }
    int got = (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ? wl_display_read_events(display)
                                                                            : (wl_display_cancel_read(display), 0);
    std::lock_guard lock(mutex);
    if (got < 0 || wl_display_dispatch_pending(display) < 0 || wl_display_get_error(display) != 0) dead = true;
    changed.notify_all();
  }
}

void Client::State::drain() {
  bool done = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  int fd = wl_display_get_fd(display);
  auto deadline = Clock::now() + kAnswerTime;
  while (!done && !dead) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) break;
    }
    if (done) {
      wl_display_cancel_read(display);
      break;
    }
    flush();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd in{fd, POLLIN, 0};
    if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) {
      wl_display_cancel_read(display);
      break;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) break;
  }
  wl_callback_destroy(callback);
}

void Client::State::flush() {
  auto deadline = Clock::now() + kAnswerTime;
  while (!dead && wl_display_flush(display) < 0) {
    if (errno != EAGAIN || Clock::now() > deadline) {
      dead = true;
      changed.notify_all();
      return;
    }
    pollfd out{wl_display_get_fd(display), POLLOUT, 0};
    poll(&out, 1, 100);
  }
}

bool Client::State::sync(std::unique_lock<std::mutex>& lock) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  bool answered = await(lock, [&] { return done; });
  // Destroyed either way: an answer after a wait that gave up is dropped.
  wl_callback_destroy(callback);
  return answered;
}

Rect Client::State::layout() const {
  std::optional<Rect> box;
  for (const auto& output : outputs) {
    if (output->gone) continue;
    Rect r = output->rect();
    if (!box) {
      box = r;
      continue;
    }
    box->left = std::min(box->left, r.left);
    box->top = std::min(box->top, r.top);
    box->right = std::max(box->right, r.right);
    box->bottom = std::max(box->bottom, r.bottom);
  }
  return box.value_or(Rect{});
}

void Client::State::settle(std::unique_lock<std::mutex>& lock) {
  auto due = devices_made + kSettleTime;
  if (Clock::now() < due) changed.wait_until(lock, due, [this] { return dead.load(); });
}

void Client::State::sendModifiers() {
  zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers_depressed, 0, modifiers_locked, 0);
}

void Client::State::sendKey(uint32_t code, bool down) {
  zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code,
                              down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  held[code] = down;
}

void Client::State::uploadKeymap() {
  const std::string& text = keymap->text();
  int fd = memfd_create("quillon-keymap", MFD_CLOEXEC);
  if (fd < 0) return;
  if (ftruncate(fd, static_cast<off_t>(text.size())) == 0) {
    if (void* at = mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); at != MAP_FAILED) {
      std::memcpy(at, text.data(), text.size());
      munmap(at, text.size());
      zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                     static_cast<uint32_t>(text.size()));
    }
  }
  close(fd);
}

Client::Client(std::unique_ptr<State> state) : state_(std::move(state)) {}
Client::~Client() = default;

std::unique_ptr<Client> Client::Open(const char* display_name, std::string* why_not) {
  auto state = std::make_unique<State>();
  state->display = wl_display_connect(display_name);
  if (!state->display) {
    if (why_not) *why_not = "无法连接 Wayland 合成器";
    return nullptr;
  }
  state->registry = wl_display_get_registry(state->display);
  wl_registry_add_listener(state->registry, &kRegistryListener, state.get());
  // The globals, then what the outputs and windows announce of themselves.
  if (wl_display_roundtrip(state->display) < 0 || wl_display_roundtrip(state->display) < 0 ||
      wl_display_roundtrip(state->display) < 0) {
    if (why_not) *why_not = "Wayland 合成器断开了连接";
    return nullptr;
  }
  if (!state->screencopy && !state->pointer_manager && !state->keyboard_manager) {
    if (why_not) *why_not = "合成器不提供截屏和虚拟输入协议（wlr-screencopy、virtual-pointer、virtual-keyboard）";
    return nullptr;
  }
  if (state->seat && state->pointer_manager) {
    state->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(state->pointer_manager, state->seat);
  }
  if (state->seat && state->keyboard_manager) {
    state->keymap = Keymap::Make();
    if (state->keymap) {
      state->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(state->keyboard_manager, state->seat);
      state->uploadKeymap();
    }
  }
  state->devices_made = Clock::now();
  if (wl_display_roundtrip(state->display) < 0) {
    if (why_not) *why_not = "Wayland 合成器拒绝了虚拟输入设备";
    return nullptr;
  }
  if (pipe2(state->wake, O_CLOEXEC) != 0) {
    if (why_not) *why_not = "无法创建管道";
    return nullptr;
  }
  State* raw = state.get();
  state->reader = std::thread([raw] { raw->read(); });
  return std::unique_ptr<Client>(new Client(std::move(state)));
}

bool Client::alive() { return !state_->dead; }
bool Client::canCapture() { return state_->screencopy && state_->shm; }
bool Client::canPoint() { return state_->pointer; }
bool Client::canType() { return state_->keyboard; }
bool Client::listsWindows() {
  std::lock_guard lock(state_->mutex);
  return state_->toplevel_manager;
}

Rect Client::layout() {
  std::lock_guard lock(state_->mutex);
  return state_->layout();
}

BmpImage Client::capture(Rect region) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  int32_t width = region.right - region.left, height = region.bottom - region.top;
  if (!state.screencopy || !state.shm || state.dead || width <= 0 || height <= 0) return {};
  // The outputs the region touches; for each whose latest frame may be old,
  // a copy of its next frame, all asked at once.
  std::vector<Output*> touched;
  auto now = Clock::now();
  for (auto& output : state.outputs) {
    Rect r = output->rect();
    if (output->gone) continue;
    if (r.right <= region.left || r.left >= region.right || r.bottom <= region.top || r.top >= region.bottom) continue;
    output->last_use = now;
    if (!output->fresh && !output->frame) {
      output->latest = -1;
      AskFrame(*output, false);
    }
    touched.push_back(output.get());
  }
  bool answered = state.await(lock, [&] {
    return std::all_of(touched.begin(), touched.end(), [](Output* o) { return o->latest >= 0 || o->frame_failed; });
  });
  size_t stride = BmpStride(width, 24);
  BmpImage bmp(kBmpHeadersSize + stride * static_cast<size_t>(height), '\0');
  WriteBmpHeaders(bmp.data(), width, height, 24, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
  bool any = false;
  for (Output* output : touched) {
    if (!answered || output->latest < 0) continue;
    any = true;
    const ShmBuffer& buffer = *output->buffers[output->latest];
    Channels channels = *ChannelsOf(buffer.format);
    FramePixels frame{static_cast<const uint8_t*>(buffer.data), buffer.width, buffer.height, buffer.stride,
                      channels.blue, channels.green, channels.red, output->inverted[output->latest]};
    DrawFrame(frame, output->rect(), region, bmp.data() + kBmpHeadersSize, stride);
  }
  return any ? bmp : BmpImage();
}

Point Client::pointer() {
  std::lock_guard lock(state_->mutex);
  return state_->cursor;
}

void Client::setPointer(Point at) {
  std::lock_guard lock(state_->mutex);
  state_->cursor = at;
}

void Client::moveTo(Point at) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.pointer || state.dead) return;
  state.settle(lock);
  Rect box = state.layout();
  int32_t width = std::max(1, box.right - box.left), height = std::max(1, box.bottom - box.top);
  at.x = std::clamp(at.x, box.left, box.left + width - 1);
  at.y = std::clamp(at.y, box.top, box.top + height - 1);
  state.cursor = at;
  // The absolute position is a share of the whole layout's extent.
  zwlr_virtual_pointer_v1_motion_absolute(state.pointer, Milliseconds(), static_cast<uint32_t>(at.x - box.left),
                                          static_cast<uint32_t>(at.y - box.top), static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height));
  zwlr_virtual_pointer_v1_frame(state.pointer);
  state.flush();
}

void Client::moveBy(int32_t dx, int32_t dy) {
  Point at = pointer();
  moveTo({at.x + dx, at.y + dy});
}

void Client::button(uint32_t code, bool down) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.pointer || state.dead) return;
  state.settle(lock);
  zwlr_virtual_pointer_v1_button(state.pointer, Milliseconds(), code,
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(state.pointer);
  state.flush();
}

void Client::wheel(int32_t notches) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.pointer || state.dead || notches == 0) return;
  state.settle(lock);
  // Wayland counts down as positive, 15 units a notch as wheels report.
  uint32_t time = Milliseconds();
  zwlr_virtual_pointer_v1_axis_source(state.pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
  zwlr_virtual_pointer_v1_axis_discrete(state.pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                        wl_fixed_from_int(-15 * notches), -notches);
  zwlr_virtual_pointer_v1_frame(state.pointer);
  state.flush();
}

void Client::key(uint32_t code, bool down) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.keyboard || state.dead || code == 0) return;
  state.settle(lock);
  state.sendKey(code, down);
  // The modifiers this connection's own keys make, for clients to read keys
  // with: Shift and Ctrl and Alt held, Caps Lock toggled.
  uint32_t mask = 0;
  switch (code) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT: mask = state.shift_mask; break;
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL: mask = 4; break;
    case KEY_LEFTALT:
    case KEY_RIGHTALT: mask = 8; break;
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA: mask = 64; break;
    case KEY_CAPSLOCK:
      if (down) state.modifiers_locked ^= state.lock_mask;
      state.sendModifiers();
      break;
    default: break;
  }
  if (mask) {
    state.modifiers_depressed = down ? state.modifiers_depressed | mask : state.modifiers_depressed & ~mask;
    state.sendModifiers();
  }
  state.flush();
}

bool Client::capsLock() {
  std::lock_guard lock(state_->mutex);
  return state_->modifiers_locked & state_->lock_mask;
}

void Client::prepareTyping(std::u32string_view characters) {
  std::lock_guard lock(state_->mutex);
  state_->plan.assign(characters);
  state_->planned = 0;
}

void Client::typeCharacter(char32_t codepoint) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.keyboard || state.dead) return;
  xkb_keysym_t keysym = Keymap::CharacterKeysym(codepoint);
  if (keysym == XKB_KEY_NoSymbol) return;
  state.settle(lock);
  // Follows the text told beforehand: what it needs soon is bound with
  // what is needed now, in one change of the keymap.
  bool planned = state.planned < state.plan.size() && state.plan[state.planned] == codepoint;
  if (!planned) {
    state.plan.clear();
    state.planned = 0;
  }
  std::optional<Keymap::Stroke> stroke = state.keymap->find(keysym);
  if (!stroke) {
    std::vector<xkb_keysym_t> needed{keysym};
    for (size_t i = state.planned; i < state.plan.size() && needed.size() < 4 * state.keymap->spareKeys(); ++i) {
      needed.push_back(Keymap::CharacterKeysym(state.plan[i]));
    }
    if (state.keymap->bind(needed)) state.uploadKeymap();
    stroke = state.keymap->find(keysym);
    if (!stroke) return;
  }
  if (planned) {
    // A character repeated in a row was told once.
    while (state.planned < state.plan.size() && state.plan[state.planned] == codepoint) ++state.planned;
  }
  state.keymap->used(stroke->code);
  // Shift as the key needs it, whatever this connection holds; put back after.
  uint32_t held = state.modifiers_depressed;
  uint32_t wanted = stroke->shift ? (held | state.shift_mask) : (held & ~state.shift_mask);
  // Caps Lock turns letters the other way: typed text stays as it is.
  if ((state.modifiers_locked & state.lock_mask) && xkb_keysym_to_upper(keysym) != xkb_keysym_to_lower(keysym)) {
    wanted ^= state.shift_mask;
  }
  if (wanted != held) {
    state.modifiers_depressed = wanted;
    state.sendModifiers();
  }
  state.sendKey(stroke->code, true);
  state.sendKey(stroke->code, false);
  if (wanted != held) {
    state.modifiers_depressed = held;
    state.sendModifiers();
  }
  state.flush();
}

std::vector<Client::Window> Client::windows() {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.dead) state.sync(lock);  // what the compositor announced until now
  std::vector<Window> list;
  for (const auto& [handle, toplevel] : state.toplevels) list.push_back(toplevel->window);
  return list;
}

std::optional<Client::Window> Client::window(WindowHandle handle) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (state.dead) return std::nullopt;
  state.sync(lock);
  auto it = state.toplevels.find(handle);
  if (it == state.toplevels.end()) return std::nullopt;
  return it->second->window;
}

bool Client::activate(WindowHandle handle) {
  State& state = *state_;
  std::lock_guard lock(state.mutex);
  auto it = state.toplevels.find(handle);
  if (it == state.toplevels.end() || !state.seat || state.dead) return false;
  zwlr_foreign_toplevel_handle_v1_activate(it->second->handle, state.seat);
  state.flush();
  return true;
}

}  // namespace quillon::platform::wayland
