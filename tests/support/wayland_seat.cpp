// Gives a headless compositor's seat a keyboard and a pointer for as long as
// it runs, as a desktop's real devices would, and does nothing with them.
//
//   wayland_seat
//
// A headless seat has a keyboard only while some virtual keyboard exists. A
// client sees keys only through the wl_keyboard it asks for once the seat
// says it has one, so a program that makes its own virtual keyboard and types
// at once would type before the client could listen. With this running first,
// the test windows listen from the start. Prints "ready" once the compositor
// has both devices; ends on SIGTERM or SIGINT, or when the compositor goes.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/wayland_loop.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto& g = *static_cast<Globals*>(data);
  if (!std::strcmp(interface, wl_seat_interface.name) && !g.seat) {
    g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (!std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name)) {
    g.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (!std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name)) {
    g.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The default layout (the system's, US without one) as keymap text in a
// file the compositor maps; -1 when xkbcommon cannot make one.
int DefaultKeymap(uint32_t* size) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  int fd = -1;
  if (text) {
    *size = static_cast<uint32_t>(std::strlen(text) + 1);
    fd = memfd_create("quillon-keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text, *size) != static_cast<ssize_t>(*size)) {
      close(fd);
      fd = -1;
    }
  }
  std::free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return fd;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_seat: cannot connect to the Wayland display\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  if (wl_display_roundtrip(display) < 0 || !g.seat || !g.keyboards || !g.pointers) {
    std::fprintf(stderr, "wayland_seat: the compositor lacks a seat, virtual keyboards or virtual pointers\n");
    return 1;
  }
  uint32_t size = 0;
  int keymap = DefaultKeymap(&size);
  if (keymap < 0) {
    std::fprintf(stderr, "wayland_seat: xkbcommon made no keymap\n");
    return 1;
  }
  int signals = probe::SignalDescriptor();
  zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
  close(keymap);
  zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "wayland_seat: the compositor refused the devices\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  bool done = false;
  probe::Run(display, signals, &done);
  wl_display_disconnect(display);
  return 0;
}
