// The event loop of the tests' Wayland clients: they dispatch the
// compositor's events until they are done, are sent SIGTERM or SIGINT, or the
// compositor goes away, and never wait for anything else.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <wayland-client.h>

#include <cerrno>

namespace probe {

// Blocks SIGTERM and SIGINT; they are read from the descriptor returned, so
// one poll waits for them and for the compositor.
inline int SignalDescriptor() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  return signalfd(-1, &mask, SFD_CLOEXEC);
}

inline void Run(wl_display* display, int signals, const bool* done) {
  while (!*done) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return;
    }
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {signals, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      wl_display_cancel_read(display);
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & POLLIN) {
      if (wl_display_read_events(display) < 0) return;
    } else {
      wl_display_cancel_read(display);
      if (fds[0].revents & (POLLERR | POLLHUP)) return;
    }
    if (fds[1].revents & POLLIN) return;
    if (wl_display_dispatch_pending(display) < 0) return;
  }
}

}  // namespace probe
