#include "platform/x11/x11_clipboard.h"

#include <X11/Xatom.h>

#include <chrono>
#include <vector>

namespace quillon::platform::x11 {
namespace {

// Reads a whole property and deletes it. Nothing when there is none.
std::optional<std::string> TakeProperty(Display* display, Window window, Atom property, Atom* type_out) {
  std::string data;
  long offset = 0;
  Atom type = None;
  for (;;) {
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(display, window, property, offset, 1 << 16, False, AnyPropertyType, &type, &format,
                           &items, &left, &bytes) != Success) {
      return std::nullopt;
    }
    if (type == None) {
      if (bytes) XFree(bytes);
      return std::nullopt;
    }
    size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    data.append(reinterpret_cast<const char*>(bytes), items * unit);
    offset += static_cast<long>(items * unit / 4);
    XFree(bytes);
    if (left == 0) break;
  }
  XDeleteProperty(display, window, property);
  if (type_out) *type_out = type;
  return data;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && c <= 0xC3) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      out += '?';
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<Clipboard> Clipboard::Open(const char* display_name) {
  std::unique_ptr<Connection> connection = Connection::Open(display_name);
  if (!connection) return nullptr;
  return std::unique_ptr<Clipboard>(new Clipboard(std::move(connection)));
}

Clipboard::Clipboard(std::unique_ptr<Connection> connection)
    : events_(std::move(connection)), display_(events_.display()), mutex_(events_.mutex()) {
  window_ = XCreateSimpleWindow(display_, events_.connection().root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  utf8_ = XInternAtom(display_, "UTF8_STRING", False);
  string_ = XA_STRING;
  text_atom_ = XInternAtom(display_, "TEXT", False);
  plain_utf8_ = XInternAtom(display_, "text/plain;charset=utf-8", False);
  incr_ = XInternAtom(display_, "INCR", False);
  property_ = XInternAtom(display_, "QUILLON_CLIPBOARD", False);
  XFlush(display_);
  events_.start([this](XEvent& event) { handle(event); });
}

Clipboard::~Clipboard() { events_.stop(); }

void Clipboard::handle(XEvent& event) {
  switch (event.type) {
    case SelectionRequest: answer(event.xselectionrequest); break;
    case SelectionClear:
      owned_ = false;
      owned_text_.clear();
      asked_changed_.notify_all();
      break;
    case SelectionNotify: receive(event.xselection); break;
    case PropertyNotify: receiveChunk(event.xproperty); break;
    default: break;
  }
}

void Clipboard::answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // Old clients name no property: the target then serves as one.
  Atom property = request.property == None ? request.target : request.property;
  reply.property = None;
  if (owned_ && request.selection == clipboard_) {
    ErrorTrap trap(display_);  // the requestor may be gone already
    if (request.target == targets_) {
      Atom offered[] = {targets_, utf8_, plain_utf8_, text_atom_, string_};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 5);
      reply.property = property;
      asked_ = true;
    } else if (request.target == utf8_ || request.target == plain_utf8_ || request.target == text_atom_ ||
               request.target == string_) {
      std::string data = request.target == string_ ? Utf8ToLatin1(owned_text_) : owned_text_;
      Atom type = request.target == text_atom_ ? utf8_ : request.target;
      // Texts larger than one request would need the INCR protocol; such a
      // text is refused rather than sent cut.
      long max_request = XExtendedMaxRequestSize(display_);
      if (max_request == 0) max_request = XMaxRequestSize(display_);
      if (static_cast<long>(data.size()) < max_request * 4 - 1024) {
        XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.property = property;
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    (void)trap.failed();
    XFlush(display_);
    asked_changed_.notify_all();
    return;
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

void Clipboard::finishRead(std::optional<std::string> result) {
  read_ = Read::kDone;
  read_result_ = std::move(result);
  read_buffer_.clear();
  read_done_.notify_all();
}

void Clipboard::receive(const XSelectionEvent& event) {
  if (read_ != Read::kWaiting || event.requestor != window_) return;
  if (event.property == None) {
    // No UTF-8 on offer: ask once more for plain Latin-1 text.
    if (read_target_ == utf8_) {
      read_target_ = string_;
      XConvertSelection(display_, clipboard_, string_, property_, window_, CurrentTime);
      XFlush(display_);
      return;
    }
    finishRead(std::nullopt);
    return;
  }
  Atom type = None;
  std::optional<std::string> data = TakeProperty(display_, window_, property_, &type);
  XFlush(display_);
  if (type == incr_) {
    read_ = Read::kIncremental;  // chunks follow as new values of the property
    return;
  }
  if (data && type == string_) data = Latin1ToUtf8(*data);
  finishRead(std::move(data));
}

void Clipboard::receiveChunk(const XPropertyEvent& event) {
  if (read_ != Read::kIncremental || event.window != window_ || event.atom != property_ ||
      event.state != PropertyNewValue) {
    return;
  }
  Atom type = None;
  std::optional<std::string> chunk = TakeProperty(display_, window_, property_, &type);
  XFlush(display_);
  if (!chunk) return;
  if (chunk->empty()) {
    std::string all = std::move(read_buffer_);
    finishRead(read_target_ == string_ ? Latin1ToUtf8(all) : all);
    return;
  }
  read_buffer_ += *chunk;
}

std::string Clipboard::text() {
  std::unique_lock lock(mutex_);
  if (owned_) return owned_text_;
  if (!events_.connection().alive() || read_ != Read::kIdle) return {};
  read_ = Read::kWaiting;
  read_target_ = utf8_;
  read_buffer_.clear();
  XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
  XFlush(display_);
  events_.wake();
  bool answered = read_done_.wait_for(lock, std::chrono::seconds(1), [this] { return read_ == Read::kDone; });
  std::string result = answered && read_result_ ? *read_result_ : std::string();
  read_ = Read::kIdle;
  read_result_.reset();
  return result;
}

void Clipboard::setText(std::string_view text) {
  std::lock_guard lock(mutex_);
  owned_text_.assign(text);
  asked_ = false;
  XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
  owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
  XFlush(display_);
}

bool Clipboard::waitAsked(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return asked_changed_.wait_for(lock, timeout, [&] { return !owned_ || asked_; }) && owned_;
}

}  // namespace quillon::platform::x11
