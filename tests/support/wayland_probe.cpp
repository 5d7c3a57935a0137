// A small native Wayland client for the tests: it shows one xdg-shell window
// with a known picture and prints, one line each, the input events that
// reach it, so a test can see exactly what a real Wayland client receives.
//
//   wayland_probe [--app-id ID] [--title TEXT] [--picture FILE.bmp] [--size W,H] [--fullscreen]
//                 [--output N] [--scale S] [--slow]
//
// The window is as large as the compositor asks, else as the picture, else
// --size (400,300). The picture lies at its top left, over the built-in
// pattern: red x % 256, green y % 256, blue (x / 256 * 40 + y / 256 * 80) % 256.
// With --fullscreen the window asks to cover its output, which puts the
// picture at the output's top left; --output N asks for the Nth output the
// compositor announced (from 0). With --scale S the buffers have S x S pixels
// for each of the window's, each the same colour, as for an output of that
// scale: a capture of the output's pixels shrunk by S shows the picture
// exactly. With --slow it reads its keys late, as a
// busy program does: it rests 20 ms after each keymap and every 50th key, so
// keys and keymaps sent meanwhile wait in its queue.
//
// Lines, as tests/support/x11_probe.cpp prints them where the two agree:
//   configure W,H [fullscreen] [activated] [maximized] ...
//   ready size W,H                  the first frame (fullscreen if asked) is on screen
//   keymap                          a keymap arrived: keys are read with it from now on
//   keyboard enter | keyboard leave
//   key press char=U+4F60 sym=0x1004f60 state=0x0 code=30 name=U4F60
//   pointer enter at X,Y | pointer leave
//   motion at X,Y
//   button press 1 at X,Y code=272  (1 left, 2 middle, 3 right, 8 back, 9 forward, else 0)
//   axis vertical 15.00 | axis_discrete vertical 1
//   clipboard offered | clipboard empty   the clipboard changed (seen while the window has focus)
//   paste bytes=E4B8AD41            Ctrl+V: the clipboard's UTF-8 text, in hex ("paste none": no text)
//   close                           the compositor asked the window to close; the probe ends
// Key and motion positions are surface-local; "state" holds the modifiers
// in effect (1 Shift, 2 Lock, 4 Control, 8 Mod1 ...). The probe ends on
// SIGTERM or SIGINT, and when the compositor goes away.

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/bmp_file.h"
#include "support/wayland_loop.h"
#include "xdg-shell-client-protocol.h"

namespace {

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct Probe {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  wl_seat* seat = nullptr;
  uint32_t seat_version = 0;
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_data_device_manager* data_manager = nullptr;
  wl_data_device* data_device = nullptr;
  wl_data_offer* selection = nullptr;  // the clipboard as offered to this client
  std::vector<wl_output*> outputs;     // in the order the compositor announced them
  int fullscreen_output = -1;          // which of them to fill, or -1: the compositor's choice
  int scale = 1;                       // buffer pixels per surface pixel, each repeated

  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keys = nullptr;  // the keymap's state: modifiers in effect

  std::vector<wl_buffer*> buffers;  // given to the compositor, not yet released
  std::vector<uint32_t> picture;
  int picture_width = 0, picture_height = 0;
  int default_width = 400, default_height = 300;
  bool want_fullscreen = false;
  bool slow = false;
  unsigned keys_read = 0;

  // What the compositor asked in the configure being built, and what is shown.
  int asked_width = 0, asked_height = 0;
  bool asked_fullscreen = false;
  int width = 0, height = 0;
  bool shown_fullscreen = false;
  bool ready = false;
  bool closed = false;
  int pointer_x = 0, pointer_y = 0;
};

// ---- Drawing --------------------------------------------------------------

uint32_t Pattern(int x, int y) {
  uint32_t red = static_cast<uint32_t>(x) & 0xFF, green = static_cast<uint32_t>(y) & 0xFF;
  uint32_t blue = static_cast<uint32_t>(x / 256 * 40 + y / 256 * 80) & 0xFF;
  return red << 16 | green << 8 | blue;
}

void BufferReleased(void* data, wl_buffer* buffer) {
  auto& live = static_cast<Probe*>(data)->buffers;
  live.erase(std::remove(live.begin(), live.end(), buffer), live.end());
  wl_buffer_destroy(buffer);
}
const wl_buffer_listener kBufferListener = {BufferReleased};

// A buffer of the window's size with the picture over the pattern; the
// compositor keeps its own mapping, and the buffer goes once it is released.
wl_buffer* Paint(Probe& p) {
  int width = p.width * p.scale, height = p.height * p.scale;
  size_t stride = static_cast<size_t>(width) * 4, size = stride * static_cast<size_t>(height);
  int fd = memfd_create("quillon-probe", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) < 0) {
    std::perror("wayland_probe: shared memory");
    if (fd >= 0) close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    std::perror("wayland_probe: mmap");
    close(fd);
    return nullptr;
  }
  auto* pixels = static_cast<uint32_t*>(memory);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      int x = column / p.scale, y = row / p.scale;
      uint32_t pixel = x < p.picture_width && y < p.picture_height
                           ? p.picture[static_cast<size_t>(y) * static_cast<size_t>(p.picture_width) +
                                       static_cast<size_t>(x)]
                           : Pattern(x, y);
      pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
          0xFF000000u | pixel;
    }
  }
  munmap(memory, size);
  wl_shm_pool* pool = wl_shm_create_pool(p.shm, fd, static_cast<int32_t>(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer, &kBufferListener, &p);
  p.buffers.push_back(buffer);
  return buffer;
}

// ---- The window -----------------------------------------------------------

void FrameDone(void* data, wl_callback* callback, uint32_t) {
  auto& p = *static_cast<Probe*>(data);
  wl_callback_destroy(callback);
  if (!p.ready && (p.shown_fullscreen || !p.want_fullscreen)) {
    p.ready = true;
    Say("ready size %d,%d", p.width, p.height);
  }
}
const wl_callback_listener kFrameListener = {FrameDone};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
  auto& p = *static_cast<Probe*>(data);
  p.asked_width = width;
  p.asked_height = height;
  p.asked_fullscreen = false;
  std::string line = "configure " + std::to_string(width) + "," + std::to_string(height);
  for (auto* state = static_cast<const uint32_t*>(states->data);
       reinterpret_cast<const char*>(state) < static_cast<const char*>(states->data) + states->size; ++state) {
    switch (*state) {
      case XDG_TOPLEVEL_STATE_FULLSCREEN: line += " fullscreen"; p.asked_fullscreen = true; break;
      case XDG_TOPLEVEL_STATE_ACTIVATED: line += " activated"; break;
      case XDG_TOPLEVEL_STATE_MAXIMIZED: line += " maximized"; break;
      case XDG_TOPLEVEL_STATE_RESIZING: line += " resizing"; break;
      default: line += " state" + std::to_string(*state); break;
    }
  }
  Say("%s", line.c_str());
}

void ToplevelClose(void* data, xdg_toplevel*) {
  Say("close");
  static_cast<Probe*>(data)->closed = true;
}
// Filled member by member: newer headers add events this probe never binds.
const xdg_toplevel_listener kToplevelListener = [] {
  xdg_toplevel_listener listener{};
  listener.configure = ToplevelConfigure;
  listener.close = ToplevelClose;
  return listener;
}();

void SurfaceConfigure(void* data, xdg_surface* shell_surface, uint32_t serial) {
  auto& p = *static_cast<Probe*>(data);
  xdg_surface_ack_configure(shell_surface, serial);
  int width = p.asked_width > 0 ? p.asked_width : p.width > 0 ? p.width : p.default_width;
  int height = p.asked_height > 0 ? p.asked_height : p.height > 0 ? p.height : p.default_height;
  if (width != p.width || height != p.height) {
    p.width = width;
    p.height = height;
    wl_buffer* buffer = Paint(p);
    if (!buffer) {
      p.closed = true;
      return;
    }
    wl_surface_set_buffer_scale(p.surface, p.scale);
    wl_surface_attach(p.surface, buffer, 0, 0);
    wl_surface_damage_buffer(p.surface, 0, 0, width * p.scale, height * p.scale);
  }
  p.shown_fullscreen = p.asked_fullscreen;
  if (!p.ready) wl_callback_add_listener(wl_surface_frame(p.surface), &kFrameListener, &p);
  wl_surface_commit(p.surface);
}
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void Ping(void*, xdg_wm_base* wm_base, uint32_t serial) { xdg_wm_base_pong(wm_base, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

// ---- Keyboard -------------------------------------------------------------

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto& p = *static_cast<Probe*>(data);
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      xkb_keymap* keymap = xkb_keymap_new_from_buffer(p.xkb, static_cast<const char*>(text),
                                                      strnlen(static_cast<const char*>(text), size),
                                                      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
      if (keymap) {
        xkb_state_unref(p.keys);
        xkb_keymap_unref(p.keymap);
        p.keymap = keymap;
        p.keys = xkb_state_new(keymap);
      }
    }
  }
  close(fd);
  Say(p.keymap ? "keymap" : "keymap unreadable");
  if (p.slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("keyboard enter"); }
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Say("keyboard leave"); }

// What Ctrl+V pastes: the clipboard's text, read within 5 s.
void Paste(Probe& p) {
  int fds[2];
  if (!p.selection || pipe2(fds, O_CLOEXEC) < 0) {
    Say("paste none");
    return;
  }
  wl_data_offer_receive(p.selection, "text/plain;charset=utf-8", fds[1]);
  close(fds[1]);
  wl_display_flush(p.display);
  std::string hex;
  char chunk[4096];
  for (;;) {
    pollfd ready = {fds[0], POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(chunk[i]));
      hex += byte;
    }
  }
  close(fds[0]);
  if (hex.empty()) {
    Say("paste none");
  } else {
    Say("paste bytes=%s", hex.c_str());
  }
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto& p = *static_cast<Probe*>(data);
  xkb_keysym_t sym = XKB_KEY_NoSymbol;
  uint32_t codepoint = 0;
  xkb_mod_mask_t modifiers = 0;
  char name[64] = "none";
  if (p.keys) {
    xkb_keycode_t code = key + 8;  // evdev codes are X key codes less 8
    sym = xkb_state_key_get_one_sym(p.keys, code);
    codepoint = xkb_state_key_get_utf32(p.keys, code);
    modifiers = xkb_state_serialize_mods(p.keys, XKB_STATE_MODS_EFFECTIVE);
    if (xkb_keysym_get_name(sym, name, sizeof name) < 0) std::strcpy(name, "none");
  }
  Say("key %s char=U+%04X sym=0x%x state=0x%x code=%u name=%s",
      state == WL_KEYBOARD_KEY_STATE_PRESSED ? "press" : "release", codepoint, sym, modifiers, key, name);
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && (sym == XKB_KEY_v || sym == XKB_KEY_V) && p.keys &&
      xkb_state_mod_name_is_active(p.keys, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) {
    Paste(p);
  }
  if (p.slow && ++p.keys_read % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
  auto& p = *static_cast<Probe*>(data);
  if (p.keys) xkb_state_update_mask(p.keys, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter, KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

// ---- Pointer --------------------------------------------------------------

const char* AxisName(uint32_t axis) {
  return axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? "vertical" : axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? "horizontal"
                                                                                                          : "other";
}

void PointerEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
  auto& p = *static_cast<Probe*>(data);
  p.pointer_x = wl_fixed_to_int(x);
  p.pointer_y = wl_fixed_to_int(y);
  Say("pointer enter at %d,%d", p.pointer_x, p.pointer_y);
}

void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { Say("pointer leave"); }

void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto& p = *static_cast<Probe*>(data);
  p.pointer_x = wl_fixed_to_int(x);
  p.pointer_y = wl_fixed_to_int(y);
  Say("motion at %d,%d", p.pointer_x, p.pointer_y);
}

void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  auto& p = *static_cast<Probe*>(data);
  int number = button == BTN_LEFT ? 1 : button == BTN_MIDDLE ? 2 : button == BTN_RIGHT ? 3
             : button == BTN_SIDE ? 8 : button == BTN_EXTRA ? 9 : 0;
  Say("button %s %d at %d,%d code=%u", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", number,
      p.pointer_x, p.pointer_y, button);
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
  Say("axis %s %.2f", AxisName(axis), wl_fixed_to_double(value));
}

void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t steps) {
  Say("axis_discrete %s %d", AxisName(axis), steps);
}
const wl_pointer_listener kPointerListener = [] {
  wl_pointer_listener listener{};
  listener.enter = PointerEnter;
  listener.leave = PointerLeave;
  listener.motion = PointerMotion;
  listener.button = PointerButton;
  listener.axis = PointerAxis;
  listener.frame = PointerFrame;
  listener.axis_source = PointerAxisSource;
  listener.axis_stop = PointerAxisStop;
  listener.axis_discrete = PointerAxisDiscrete;
  return listener;
}();

// ---- Clipboard ------------------------------------------------------------

void DataOffer(void*, wl_data_device*, wl_data_offer*) {}
void DataEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
  if (offer) wl_data_offer_destroy(offer);  // nothing is dropped here
}
void DataLeave(void*, wl_data_device*) {}
void DataMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void DataDrop(void*, wl_data_device*) {}
void DataSelection(void* data, wl_data_device*, wl_data_offer* offer) {
  auto& p = *static_cast<Probe*>(data);
  if (p.selection) wl_data_offer_destroy(p.selection);
  p.selection = offer;
  Say(offer ? "clipboard offered" : "clipboard empty");
}
const wl_data_device_listener kDataDeviceListener = {DataOffer, DataEnter, DataLeave, DataMotion, DataDrop,
                                                     DataSelection};

// ---- Seat and globals -----------------------------------------------------

// Devices come and go with the seat's capabilities: a headless seat has a
// keyboard only while some virtual keyboard exists.
void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto& p = *static_cast<Probe*>(data);
  bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD, has_pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (has_keyboard && !p.keyboard) {
    p.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(p.keyboard, &kKeyboardListener, &p);
  } else if (!has_keyboard && p.keyboard) {
    if (p.seat_version >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(p.keyboard);
    else wl_keyboard_destroy(p.keyboard);
    p.keyboard = nullptr;
  }
  if (has_pointer && !p.pointer) {
    p.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(p.pointer, &kPointerListener, &p);
  } else if (!has_pointer && p.pointer) {
    if (p.seat_version >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(p.pointer);
    else wl_pointer_destroy(p.pointer);
    p.pointer = nullptr;
  }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& p = *static_cast<Probe*>(data);
  auto bind = [&](const wl_interface* wanted, uint32_t highest) {
    return wl_registry_bind(registry, name, wanted, version < highest ? version : highest);
  };
  if (!std::strcmp(interface, wl_compositor_interface.name)) {
    p.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (!std::strcmp(interface, wl_shm_interface.name)) {
    p.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (!std::strcmp(interface, xdg_wm_base_interface.name)) {
    p.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(p.wm_base, &kWmBaseListener, &p);
  } else if (!std::strcmp(interface, wl_seat_interface.name) && !p.seat) {
    // Up to version 7: the events the listeners above know, axis_discrete included.
    p.seat_version = version < 7 ? version : 7;
    p.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 7));
    wl_seat_add_listener(p.seat, &kSeatListener, &p);
  } else if (!std::strcmp(interface, wl_output_interface.name)) {
    p.outputs.push_back(static_cast<wl_output*>(bind(&wl_output_interface, 1)));
  } else if (!std::strcmp(interface, wl_data_device_manager_interface.name)) {
    p.data_manager = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// Everything the probe holds, given back before it ends, so that a leak check
// of the probe reports nothing of its own.
void Release(Probe& p, wl_registry* registry) {
  if (p.selection) wl_data_offer_destroy(p.selection);
  if (p.data_device) wl_data_device_destroy(p.data_device);
  if (p.keyboard) wl_keyboard_destroy(p.keyboard);
  if (p.pointer) wl_pointer_destroy(p.pointer);
  for (wl_buffer* buffer : p.buffers) wl_buffer_destroy(buffer);
  if (p.toplevel) xdg_toplevel_destroy(p.toplevel);
  if (p.shell_surface) xdg_surface_destroy(p.shell_surface);
  if (p.surface) wl_surface_destroy(p.surface);
  if (p.data_manager) wl_data_device_manager_destroy(p.data_manager);
  if (p.seat) wl_seat_destroy(p.seat);
  if (p.wm_base) xdg_wm_base_destroy(p.wm_base);
  if (p.shm) wl_shm_destroy(p.shm);
  if (p.compositor) wl_compositor_destroy(p.compositor);
  for (wl_output* output : p.outputs) wl_output_destroy(output);
  if (registry) wl_registry_destroy(registry);
  xkb_state_unref(p.keys);
  xkb_keymap_unref(p.keymap);
  xkb_context_unref(p.xkb);
}

}  // namespace

int main(int argc, char** argv) {
  Probe p;
  std::string app_id = "quillon-probe", title = "Quillon probe";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--app-id") && i + 1 < argc) app_id = argv[++i];
    else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) title = argv[++i];
    else if (!std::strcmp(argv[i], "--fullscreen")) p.want_fullscreen = true;
    else if (!std::strcmp(argv[i], "--slow")) p.slow = true;
    else if (!std::strcmp(argv[i], "--output") && i + 1 < argc) {
      // Fullscreen on the output with this index, counted from 0.
      p.want_fullscreen = true;
      p.fullscreen_output = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
      p.scale = std::atoi(argv[++i]);
      if (p.scale < 1 || p.scale > 4) {
        std::fprintf(stderr, "wayland_probe: --scale wants 1 to 4\n");
        return 2;
      }
    }
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &p.default_width, &p.default_height) != 2 || p.default_width <= 0 ||
          p.default_height <= 0 || p.default_width > 16384 || p.default_height > 16384) {
        std::fprintf(stderr, "wayland_probe: --size wants W,H, not %s\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--picture") && i + 1 < argc) {
      if (!probe::LoadBmp(argv[++i], &p.picture_width, &p.picture_height, &p.picture)) {
        std::fprintf(stderr, "wayland_probe: %s is not a 24-bit BMP\n", argv[i]);
        return 2;
      }
      p.default_width = p.picture_width;
      p.default_height = p.picture_height;
    } else {
      std::fprintf(stderr, "wayland_probe: unknown argument %s\n", argv[i]);
      return 2;
    }
  }

  p.display = wl_display_connect(nullptr);
  if (!p.display) {
    std::fprintf(stderr, "wayland_probe: cannot connect to the Wayland display\n");
    return 1;
  }
  p.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  wl_registry* registry = wl_display_get_registry(p.display);
  wl_registry_add_listener(registry, &kRegistryListener, &p);
  if (wl_display_roundtrip(p.display) < 0 || !p.compositor || !p.shm || !p.wm_base || !p.xkb) {
    std::fprintf(stderr, "wayland_probe: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
    Release(p, registry);
    wl_display_disconnect(p.display);
    return 1;
  }

  if (p.data_manager && p.seat) {
    p.data_device = wl_data_device_manager_get_data_device(p.data_manager, p.seat);
    wl_data_device_add_listener(p.data_device, &kDataDeviceListener, &p);
  }
  int signals = probe::SignalDescriptor();

  p.surface = wl_compositor_create_surface(p.compositor);
  p.shell_surface = xdg_wm_base_get_xdg_surface(p.wm_base, p.surface);
  xdg_surface_add_listener(p.shell_surface, &kSurfaceListener, &p);
  p.toplevel = xdg_surface_get_toplevel(p.shell_surface);
  xdg_toplevel_add_listener(p.toplevel, &kToplevelListener, &p);
  xdg_toplevel_set_app_id(p.toplevel, app_id.c_str());
  xdg_toplevel_set_title(p.toplevel, title.c_str());
  if (p.fullscreen_output >= static_cast<int>(p.outputs.size())) {
    std::fprintf(stderr, "wayland_probe: the compositor has no output %d\n", p.fullscreen_output);
    Release(p, registry);
    wl_display_disconnect(p.display);
    return 1;
  }
  if (p.want_fullscreen)
    xdg_toplevel_set_fullscreen(p.toplevel, p.fullscreen_output >= 0 ? p.outputs[p.fullscreen_output] : nullptr);
  wl_surface_commit(p.surface);

  probe::Run(p.display, signals, &p.closed);
  Release(p, registry);
  wl_display_disconnect(p.display);
  return 0;
}
