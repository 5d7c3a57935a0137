#pragma once

#include <X11/Xlib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_event_thread.h"

namespace quillon::platform::x11 {

// The CLIPBOARD selection. Text put on it is served to other clients by a
// thread of its own, on a connection of its own, for as long as the process
// lives (or until another client takes the selection).
class Clipboard {
 public:
  static std::unique_ptr<Clipboard> Open(const char* display_name);
  ~Clipboard();

  // The clipboard's text, the empty text when it holds none or its owner
  // does not answer within a second.
  std::string text();
  void setText(std::string_view text);
  // Waits up to `timeout` until, since the last setText, a client asked
  // for the kinds of text on offer; false when none did in time or the
  // clipboard was taken.
  bool waitAsked(std::chrono::milliseconds timeout);

 private:
  explicit Clipboard(std::unique_ptr<Connection> connection);
  void handle(XEvent& event);
  void answer(const XSelectionRequestEvent& request);
  void receive(const XSelectionEvent& event);
  void receiveChunk(const XPropertyEvent& event);
  void finishRead(std::optional<std::string> result);

  EventThread events_;
  Display* display_;
  Window window_;
  Atom clipboard_, targets_, utf8_, string_, text_atom_, plain_utf8_, incr_, property_;
  std::mutex& mutex_;  // the event thread's: guards everything below and every call on display_
  std::condition_variable read_done_;
  std::condition_variable asked_changed_;
  bool owned_ = false;
  std::string owned_text_;
  bool asked_ = false;  // for the targets, since the text was put
  // The read in progress: waiting for an answer, receiving INCR chunks.
  enum class Read { kIdle, kWaiting, kIncremental, kDone } read_ = Read::kIdle;
  Atom read_target_ = None;
  std::string read_buffer_;
  std::optional<std::string> read_result_;
};

}  // namespace quillon::platform::x11
