// The conversation with xdg-desktop-portal, on a private connection to the
// session bus. Every portal request answers at once with the path of a
// Request object and later, when the user decided, with that object's
// Response signal; the signal is listened for before the call, on the path
// the request will have. After the grant a thread of its own reads and
// dispatches the connection, to see the session close and to hand the
// input calls their answers.

#include "platform/portal/portal_session.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cstring>
#include <thread>

namespace quillon::platform::portal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr int kCallMilliseconds = 10000;
// How long one input call may take; a stalled portal loses the event.
constexpr int kInputMilliseconds = 2000;

// Device kinds and source kinds of the portal.
constexpr uint32_t kKeyboard = 1, kPointer = 2, kMonitor = 1;
// Kept until the user revokes it.
constexpr uint32_t kPersistUntilRevoked = 2;

struct MessageDeleter {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// One option of a call's a{sv}.
struct Option {
  const char* key;
  int type;  // DBUS_TYPE_STRING, DBUS_TYPE_UINT32 or DBUS_TYPE_BOOLEAN
  std::string text;
  uint32_t number = 0;
};
Option Text(const char* key, std::string value) { return {key, DBUS_TYPE_STRING, std::move(value)}; }
Option Number(const char* key, uint32_t value) { return {key, DBUS_TYPE_UINT32, {}, value}; }
Option Flag(const char* key, bool value) { return {key, DBUS_TYPE_BOOLEAN, {}, value ? 1u : 0u}; }

void AppendOptions(DBusMessageIter* into, const std::vector<Option>& options) {
  DBusMessageIter dict;
  dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{sv}", &dict);
  for (const Option& option : options) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &option.key);
    char signature[2] = {static_cast<char>(option.type), 0};
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    if (option.type == DBUS_TYPE_STRING) {
      const char* text = option.text.c_str();
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
    } else if (option.type == DBUS_TYPE_BOOLEAN) {
      dbus_bool_t flag = option.number != 0;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
    } else {
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &option.number);
    }
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
  }
  dbus_message_iter_close_container(into, &dict);
}

// What a Response's a{sv} holds that the program reads.
struct Results {
  std::string session_handle;
  std::string restore_token;
  uint32_t devices = 0;
  std::vector<Stream> streams;
};

// Reads an (ii) from a variant; false when it is something else.
bool ReadPair(DBusMessageIter* variant, int32_t* a, int32_t* b) {
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_STRUCT) return false;
  DBusMessageIter pair;
  dbus_message_iter_recurse(variant, &pair);
  if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_INT32) return false;
  dbus_message_iter_get_basic(&pair, a);
  if (!dbus_message_iter_next(&pair) || dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_INT32) return false;
  dbus_message_iter_get_basic(&pair, b);
  return true;
}

void ReadStreams(DBusMessageIter* variant, std::vector<Stream>* streams) {
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter list;
  dbus_message_iter_recurse(variant, &list);
  for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
    DBusMessageIter item;
    dbus_message_iter_recurse(&list, &item);
    if (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_UINT32) continue;
    Stream stream;
    dbus_message_iter_get_basic(&item, &stream.node);
    if (dbus_message_iter_next(&item) && dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_ARRAY) {
      DBusMessageIter properties;
      dbus_message_iter_recurse(&item, &properties);
      for (; dbus_message_iter_get_arg_type(&properties) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&properties)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&properties, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (!dbus_message_iter_next(&entry)) continue;
        dbus_message_iter_recurse(&entry, &value);
        int32_t a = 0, b = 0;
        if (std::strcmp(key, "position") == 0 && ReadPair(&value, &a, &b)) {
          int32_t width = stream.where.right - stream.where.left, height = stream.where.bottom - stream.where.top;
          stream.where = {a, b, a + width, b + height};
          stream.placed = true;
        } else if (std::strcmp(key, "size") == 0 && ReadPair(&value, &a, &b) && a > 0 && b > 0) {
          stream.where.right = stream.where.left + a;
          stream.where.bottom = stream.where.top + b;
          stream.sized = true;
        }
      }
    }
    streams->push_back(stream);
  }
}

Results ReadResults(DBusMessageIter* dict_iter) {
  Results results;
  if (dbus_message_iter_get_arg_type(dict_iter) != DBUS_TYPE_ARRAY) return results;
  DBusMessageIter dict;
  dbus_message_iter_recurse(dict_iter, &dict);
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    if (!dbus_message_iter_next(&entry)) continue;
    dbus_message_iter_recurse(&entry, &value);
    int type = dbus_message_iter_get_arg_type(&value);
    if ((type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH) &&
        (std::strcmp(key, "session_handle") == 0 || std::strcmp(key, "restore_token") == 0)) {
      const char* text = nullptr;
      dbus_message_iter_get_basic(&value, &text);
      (key[0] == 's' ? results.session_handle : results.restore_token) = text ? text : "";
    } else if (type == DBUS_TYPE_UINT32 && std::strcmp(key, "devices") == 0) {
      dbus_message_iter_get_basic(&value, &results.devices);
    } else if (std::strcmp(key, "streams") == 0) {
      ReadStreams(&value, &results.streams);
    }
  }
  return results;
}

}  // namespace

struct Session::State {
  DBusConnection* bus = nullptr;
  std::string sender;  // our unique name as the portal's object paths spell it
  std::string session;
  bool remote = false;  // a remote desktop session, with input
  bool frame_pixels = false;
  uint32_t devices = 0;
  std::vector<Stream> streams;
  std::string restore_token;
  int pipewire = -1;
  int tokens = 0;
  std::atomic<bool> closed{false};
  std::atomic<bool> stop{false};
  std::thread reader;

  ~State() {
    stop = true;
    if (reader.joinable()) reader.join();
    if (bus) {
      if (!session.empty()) {
        Message close(dbus_message_new_method_call(kPortal, session.c_str(), "org.freedesktop.portal.Session", "Close"));
        if (close) {
          dbus_message_set_no_reply(close.get(), true);
          dbus_connection_send(bus, close.get(), nullptr);
          dbus_connection_flush(bus);
        }
      }
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    if (pipewire >= 0) close(pipewire);
  }

  std::string token() { return "quillon" + std::to_string(getpid()) + "_" + std::to_string(++tokens); }

  // A method call of the portal; its reply, or nothing with the error's
  // text in `error`.
  Message call(Message message, std::string* error) {
    DBusError failure;
    dbus_error_init(&failure);
    Message reply(dbus_connection_send_with_reply_and_block(bus, message.get(), kCallMilliseconds, &failure));
    if (!reply) {
      *error = failure.message ? failure.message : "no answer";
      dbus_error_free(&failure);
    }
    return reply;
  }

  Message method(const char* interface, const char* member) {
    return Message(dbus_message_new_method_call(kPortal, kPortalPath, interface, member));
  }

  // A request: `member` of `interface`, with the session handle first
  // (unless creating it) and `options` with a fresh handle_token, answered
  // by the Response signal within `seconds`. The response's code (0
  // granted, 1 refused by the user, 2 otherwise ended; -1 no answer or a
  // failed call, with the reason in `error`), and its results.
  int request(const char* interface, const char* member, std::vector<Option> options, int seconds, Results* results,
              std::string* error, bool with_parent = false) {
    std::string handle_token = token();
    std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + handle_token;
    std::string rule = "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
    dbus_bus_add_match(bus, rule.c_str(), nullptr);
    options.push_back(Text("handle_token", handle_token));
    Message message = method(interface, member);
    DBusMessageIter args;
    dbus_message_iter_init_append(message.get(), &args);
    if (!session.empty()) {
      const char* handle = session.c_str();
      dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &handle);
    }
    if (with_parent) {
      const char* parent = "";
      dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    }
    AppendOptions(&args, options);
    int code = -1;
    if (Message reply = call(std::move(message), error)) {
      const char* answered = nullptr;
      // Older portals answer with a path of their own making.
      if (dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &answered, DBUS_TYPE_INVALID) && answered &&
          path != answered) {
        dbus_bus_remove_match(bus, rule.c_str(), nullptr);
        path = answered;
        rule = "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
        dbus_bus_add_match(bus, rule.c_str(), nullptr);
      }
      code = awaitResponse(path, seconds, results);
      if (code < 0) *error = "门户没有回应";
    }
    dbus_bus_remove_match(bus, rule.c_str(), nullptr);
    return code;
  }

  int awaitResponse(const std::string& path, int seconds, Results* results) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (!dbus_connection_read_write(bus, 100)) return -1;
      while (Message message{dbus_connection_pop_message(bus)}) {
        if (!dbus_message_is_signal(message.get(), "org.freedesktop.portal.Request", "Response")) continue;
        const char* from = dbus_message_get_path(message.get());
        if (!from || path != from) continue;
        DBusMessageIter args;
        uint32_t code = 2;
        if (dbus_message_iter_init(message.get(), &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
          dbus_message_iter_get_basic(&args, &code);
          dbus_message_iter_next(&args);
          *results = ReadResults(&args);
        }
        return static_cast<int>(code);
      }
    }
    return -1;
  }

  uint32_t version(const char* interface) {
    Message message(
        dbus_message_new_method_call(kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get"));
    const char* name = "version";
    dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    std::string error;
    Message reply = call(std::move(message), &error);
    DBusMessageIter args, variant;
    if (!reply || !dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT) {
      return 0;
    }
    dbus_message_iter_recurse(&args, &variant);
    uint32_t value = 0;
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_UINT32) dbus_message_iter_get_basic(&variant, &value);
    return value;
  }

  // An input call, answered before the next goes. The portal serves each
  // call on a thread of its own: calls sent without waiting reach the
  // compositor out of order, a key's release before its press.
  void notify(const char* member, const std::vector<Option>& options, int first_type, ...) {
    if (!remote || closed || session.empty()) return;
    Message message = method(kRemoteDesktop, member);
    if (!message) return;
    DBusMessageIter args;
    dbus_message_iter_init_append(message.get(), &args);
    const char* handle = session.c_str();
    dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &handle);
    AppendOptions(&args, options);
    va_list values;
    va_start(values, first_type);
    dbus_message_append_args_valist(message.get(), first_type, values);
    va_end(values);
    DBusError failure;
    dbus_error_init(&failure);
    Message reply(dbus_connection_send_with_reply_and_block(bus, message.get(), kInputMilliseconds, &failure));
    dbus_error_free(&failure);
  }

  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<State*>(data);
    const char* from = dbus_message_get_path(message);
    if (dbus_message_is_signal(message, "org.freedesktop.portal.Session", "Closed") && from && self->session == from) {
      self->closed = true;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  // Dispatching, not popping: the answers of input calls go to their callers.
  void read() {
    dbus_connection_add_filter(bus, Filter, this, nullptr);
    while (!stop && dbus_connection_read_write_dispatch(bus, 100)) {
    }
    dbus_connection_remove_filter(bus, Filter, this);
    if (!stop) closed = true;  // the bus went away
  }
};

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::Start(const Options& options, std::string* why_not) {
  std::string ignored;
  std::string& why = why_not ? *why_not : ignored;
  dbus_threads_init_default();
  auto state = std::make_unique<State>();
  DBusError failure;
  dbus_error_init(&failure);
  state->bus = dbus_bus_get_private(DBUS_BUS_SESSION, &failure);
  if (!state->bus) {
    why = "没有会话总线，无法使用桌面门户（xdg-desktop-portal）";
    dbus_error_free(&failure);
    return nullptr;
  }
  dbus_connection_set_exit_on_disconnect(state->bus, false);
  // GNOME's portal hands the pointer calls to mutter, which reads a
  // stream's coordinates as pixels of its frames; others read them in the
  // layout's units, as the portal's documentation has it.
  state->frame_pixels = dbus_bus_name_has_owner(state->bus, "org.gnome.Mutter.RemoteDesktop", nullptr);
  std::string unique = dbus_bus_get_unique_name(state->bus);
  for (char c : unique.substr(unique.empty() ? 0 : 1)) state->sender += c == '.' ? '_' : c;

  uint32_t cast_version = state->version(kScreenCast);
  if (cast_version == 0) {
    why = "桌面门户（xdg-desktop-portal）不可用或不提供屏幕共享（ScreenCast）";
    return nullptr;
  }
  uint32_t remote_version = options.input ? state->version(kRemoteDesktop) : 0;
  state->remote = remote_version > 0;
  const char* main = state->remote ? kRemoteDesktop : kScreenCast;
  // A remote desktop session is kept only from the version that keeps
  // its devices; a screen cast alone from version 4.
  bool keep = state->remote ? remote_version >= 2 : cast_version >= 4;
  std::vector<Option> keeping;
  if (keep) {
    keeping.push_back(Number("persist_mode", kPersistUntilRevoked));
    if (!options.restore_token.empty()) keeping.push_back(Text("restore_token", options.restore_token));
  }

  Results results;
  std::string error;
  int code = state->request(main, "CreateSession", {Text("session_handle_token", state->token())}, 10, &results, &error);
  if (code != 0 || results.session_handle.empty()) {
    why = "桌面门户没有建立会话：" + (error.empty() ? "应答 " + std::to_string(code) : error);
    return nullptr;
  }
  state->session = results.session_handle;
  if (state->remote) {
    std::vector<Option> devices{Number("types", kKeyboard | kPointer)};
    devices.insert(devices.end(), keeping.begin(), keeping.end());
    code = state->request(kRemoteDesktop, "SelectDevices", devices, 10, &results, &error);
    if (code != 0) {
      why = "桌面门户拒绝了键盘和鼠标：" + (error.empty() ? "应答 " + std::to_string(code) : error);
      return nullptr;
    }
  }
  std::vector<Option> sources{Number("types", kMonitor), Flag("multiple", true)};
  if (!state->remote) sources.insert(sources.end(), keeping.begin(), keeping.end());
  code = state->request(kScreenCast, "SelectSources", sources, 10, &results, &error);
  if (code != 0) {
    why = "桌面门户拒绝了选择屏幕：" + (error.empty() ? "应答 " + std::to_string(code) : error);
    return nullptr;
  }
  code = state->request(main, "Start", {}, options.answer_seconds, &results, &error, true);
  if (code == 1 || code == 2) {
    why = code == 1 ? "用户拒绝了屏幕共享和远程控制的请求：截图为空，键盘鼠标操作无效"
                    : "屏幕共享的请求被中止：截图为空，键盘鼠标操作无效";
    return nullptr;
  }
  if (code != 0 || results.streams.empty()) {
    why = "桌面门户没有给出屏幕：" + (error.empty() ? "应答 " + std::to_string(code) : error);
    return nullptr;
  }
  state->streams = results.streams;
  state->devices = results.devices;
  state->restore_token = keep ? results.restore_token : std::string();

  Message open = state->method(kScreenCast, "OpenPipeWireRemote");
  DBusMessageIter args;
  dbus_message_iter_init_append(open.get(), &args);
  const char* handle = state->session.c_str();
  dbus_message_iter_append_basic(&args, DBUS_TYPE_OBJECT_PATH, &handle);
  AppendOptions(&args, {});
  Message reply = state->call(std::move(open), &error);
  int fd = -1;
  if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID) || fd < 0) {
    why = "桌面门户没有给出 PipeWire 连接：" + error;
    return nullptr;
  }
  state->pipewire = fd;
  std::string rule = "type='signal',interface='org.freedesktop.portal.Session',member='Closed',path='" +
                     state->session + "'";
  dbus_bus_add_match(state->bus, rule.c_str(), nullptr);
  State* raw = state.get();
  state->reader = std::thread([raw] { raw->read(); });
  return std::unique_ptr<Session>(new Session(std::move(state)));
}

const std::vector<Stream>& Session::streams() const { return state_->streams; }
int Session::pipewireFd() const { return state_->pipewire; }
const std::string& Session::restoreToken() const { return state_->restore_token; }
bool Session::canPoint() const { return state_->remote && (state_->devices & kPointer); }
bool Session::canType() const { return state_->remote && (state_->devices & kKeyboard); }
bool Session::alive() const { return !state_->closed; }
bool Session::remote() const { return state_->remote; }
bool Session::pointsInFramePixels() const { return state_->frame_pixels; }

void Session::pointerTo(uint32_t node, double x, double y) {
  state_->notify("NotifyPointerMotionAbsolute", {}, DBUS_TYPE_UINT32, &node, DBUS_TYPE_DOUBLE, &x, DBUS_TYPE_DOUBLE, &y,
                 DBUS_TYPE_INVALID);
}
void Session::button(int32_t code, bool down) {
  uint32_t pressed = down ? 1 : 0;
  state_->notify("NotifyPointerButton", {}, DBUS_TYPE_INT32, &code, DBUS_TYPE_UINT32, &pressed, DBUS_TYPE_INVALID);
}
void Session::wheel(int32_t steps) {
  uint32_t vertical = 0;
  state_->notify("NotifyPointerAxisDiscrete", {}, DBUS_TYPE_UINT32, &vertical, DBUS_TYPE_INT32, &steps,
                 DBUS_TYPE_INVALID);
}
void Session::keycode(int32_t code, bool down) {
  uint32_t pressed = down ? 1 : 0;
  state_->notify("NotifyKeyboardKeycode", {}, DBUS_TYPE_INT32, &code, DBUS_TYPE_UINT32, &pressed, DBUS_TYPE_INVALID);
}
void Session::keysym(uint32_t keysym, bool down) {
  int32_t sym = static_cast<int32_t>(keysym);
  uint32_t pressed = down ? 1 : 0;
  state_->notify("NotifyKeyboardKeysym", {}, DBUS_TYPE_INT32, &sym, DBUS_TYPE_UINT32, &pressed, DBUS_TYPE_INVALID);
}

}  // namespace quillon::platform::portal
