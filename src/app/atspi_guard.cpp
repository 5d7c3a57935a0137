// A guard between the accessibility bridge of the toolkit and the calls
// that reach it over D-Bus.
//
// The AT-SPI bridge of Qt 6.4 reads the arguments of a call by position
// without counting them: "GetAll" of the properties (one argument where
// "Get" has two), or any AT-SPI method called with fewer arguments than it
// takes, ends the program (SIGSEGV), whoever sends it. Screen readers and
// test tools send such calls. The bridge receives every message through a
// filter it adds to its D-Bus connection; this file puts a filter of its
// own in front of the bridge's, which answers those calls with a D-Bus
// error and hands everything else on unchanged.
//
// The program's own definitions of the two libdbus filter functions take
// the place of libdbus's for the toolkit (the executable exports them) and
// call libdbus's own.

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using AddFilter = dbus_bool_t (*)(DBusConnection*, DBusHandleMessageFunction, void*, DBusFreeFunction);
using RemoveFilter = void (*)(DBusConnection*, DBusHandleMessageFunction, void*);

// What each AT-SPI call takes, as D-Bus signatures.
const std::unordered_map<std::string_view, std::string_view>& Signatures() {
  static const std::unordered_map<std::string_view, std::string_view> signatures = {
      {"org.freedesktop.DBus.Properties.Get", "ss"},
      {"org.freedesktop.DBus.Properties.Set", "ssv"},
      {"org.a11y.atspi.Accessible.GetChildAtIndex", "i"},
      {"org.a11y.atspi.Action.GetDescription", "i"},
      {"org.a11y.atspi.Action.GetName", "i"},
      {"org.a11y.atspi.Action.GetLocalizedName", "i"},
      {"org.a11y.atspi.Action.GetKeyBinding", "i"},
      {"org.a11y.atspi.Action.DoAction", "i"},
      {"org.a11y.atspi.Application.GetLocale", "u"},
      {"org.a11y.atspi.Component.Contains", "iiu"},
      {"org.a11y.atspi.Component.GetAccessibleAtPoint", "iiu"},
      {"org.a11y.atspi.Component.GetExtents", "u"},
      {"org.a11y.atspi.Component.GetPosition", "u"},
      {"org.a11y.atspi.Component.SetExtents", "iiiiu"},
      {"org.a11y.atspi.Component.SetPosition", "iiu"},
      {"org.a11y.atspi.Component.SetSize", "ii"},
      {"org.a11y.atspi.Component.ScrollTo", "u"},
      {"org.a11y.atspi.Component.ScrollToPoint", "uii"},
      {"org.a11y.atspi.EditableText.SetTextContents", "s"},
      {"org.a11y.atspi.EditableText.InsertText", "isi"},
      {"org.a11y.atspi.EditableText.CopyText", "ii"},
      {"org.a11y.atspi.EditableText.CutText", "ii"},
      {"org.a11y.atspi.EditableText.DeleteText", "ii"},
      {"org.a11y.atspi.EditableText.PasteText", "i"},
      {"org.a11y.atspi.Image.GetImageExtents", "u"},
      {"org.a11y.atspi.Image.GetImagePosition", "u"},
      {"org.a11y.atspi.Selection.GetSelectedChild", "i"},
      {"org.a11y.atspi.Selection.SelectChild", "i"},
      {"org.a11y.atspi.Selection.DeselectSelectedChild", "i"},
      {"org.a11y.atspi.Selection.IsChildSelected", "i"},
      {"org.a11y.atspi.Selection.DeselectChild", "i"},
      {"org.a11y.atspi.Table.GetAccessibleAt", "ii"},
      {"org.a11y.atspi.Table.GetIndexAt", "ii"},
      {"org.a11y.atspi.Table.GetRowAtIndex", "i"},
      {"org.a11y.atspi.Table.GetColumnAtIndex", "i"},
      {"org.a11y.atspi.Table.GetRowDescription", "i"},
      {"org.a11y.atspi.Table.GetColumnDescription", "i"},
      {"org.a11y.atspi.Table.GetRowExtentAt", "ii"},
      {"org.a11y.atspi.Table.GetColumnExtentAt", "ii"},
      {"org.a11y.atspi.Table.GetRowHeader", "i"},
      {"org.a11y.atspi.Table.GetColumnHeader", "i"},
      {"org.a11y.atspi.Table.IsRowSelected", "i"},
      {"org.a11y.atspi.Table.IsColumnSelected", "i"},
      {"org.a11y.atspi.Table.IsSelected", "ii"},
      {"org.a11y.atspi.Table.AddRowSelection", "i"},
      {"org.a11y.atspi.Table.AddColumnSelection", "i"},
      {"org.a11y.atspi.Table.RemoveRowSelection", "i"},
      {"org.a11y.atspi.Table.RemoveColumnSelection", "i"},
      {"org.a11y.atspi.Table.GetRowColumnExtentsAtIndex", "i"},
      {"org.a11y.atspi.Text.GetTextAtOffset", "iu"},
      {"org.a11y.atspi.Text.GetText", "ii"},
      {"org.a11y.atspi.Text.SetCaretOffset", "i"},
      {"org.a11y.atspi.Text.GetTextBeforeOffset", "iu"},
      {"org.a11y.atspi.Text.GetTextAfterOffset", "iu"},
      {"org.a11y.atspi.Text.GetCharacterAtOffset", "i"},
      {"org.a11y.atspi.Text.GetAttributeValue", "is"},
      {"org.a11y.atspi.Text.GetAttributes", "i"},
      {"org.a11y.atspi.Text.GetCharacterExtents", "iu"},
      {"org.a11y.atspi.Text.GetOffsetAtPoint", "iiu"},
      {"org.a11y.atspi.Text.GetSelection", "i"},
      {"org.a11y.atspi.Text.AddSelection", "ii"},
      {"org.a11y.atspi.Text.RemoveSelection", "i"},
      {"org.a11y.atspi.Text.SetSelection", "iii"},
      {"org.a11y.atspi.Text.GetRangeExtents", "iiu"},
      {"org.a11y.atspi.Text.GetBoundedRanges", "iiiiuuu"},
      {"org.a11y.atspi.Text.GetAttributeRun", "ib"},
      {"org.a11y.atspi.Text.ScrollSubstringTo", "iiu"},
      {"org.a11y.atspi.Text.ScrollSubstringToPoint", "iiuii"},
      {"org.a11y.atspi.Text.GetStringAtOffset", "iu"},
  };
  return signatures;
}

// Why a call cannot go to the bridge; null when it can.
const char* Refusal(DBusMessage* message) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return nullptr;
  const char* path = dbus_message_get_path(message);
  const char* interface = dbus_message_get_interface(message);
  const char* member = dbus_message_get_member(message);
  if (!path || !interface || !member || std::strncmp(path, "/org/a11y/atspi/", 16) != 0) return nullptr;
  std::string call = std::string(interface) + "." + member;
  if (call == "org.freedesktop.DBus.Properties.GetAll") return DBUS_ERROR_NOT_SUPPORTED;
  auto it = Signatures().find(call);
  if (it == Signatures().end()) return nullptr;
  const char* signature = dbus_message_get_signature(message);
  return signature && it->second == signature ? nullptr : DBUS_ERROR_INVALID_ARGS;
}

// The bridge's filter and its data, behind ours.
struct Behind {
  DBusHandleMessageFunction function;
  void* data;
  DBusFreeFunction free_data;
};

DBusHandlerResult Screen(DBusConnection* connection, DBusMessage* message, void* data) {
  if (const char* error = Refusal(message)) {
    if (DBusMessage* reply = dbus_message_new_error(message, error, "call refused: its arguments are not the ones it takes")) {
      dbus_connection_send(connection, reply, nullptr);
      dbus_message_unref(reply);
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  auto* behind = static_cast<Behind*>(data);
  return behind->function(connection, message, behind->data);
}

void FreeBehind(void* data) {
  auto* behind = static_cast<Behind*>(data);
  if (behind->free_data) behind->free_data(behind->data);
  delete behind;
}

std::mutex g_mutex;
std::vector<Behind*> g_behind;  // the filters screened, to find them again for removal

template <typename Function>
Function Real(const char* name) {
  void* symbol = dlvsym(RTLD_NEXT, name, "LIBDBUS_1_3");
  if (!symbol) symbol = dlsym(RTLD_NEXT, name);
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

extern "C" dbus_bool_t dbus_connection_add_filter(DBusConnection* connection, DBusHandleMessageFunction function,
                                                  void* data, DBusFreeFunction free_data) {
  static const AddFilter real = Real<AddFilter>("dbus_connection_add_filter");
  if (!real) return FALSE;
  auto* behind = new Behind{function, data, free_data};
  if (!real(connection, &Screen, behind, &FreeBehind)) {
    delete behind;
    return FALSE;
  }
  std::lock_guard lock(g_mutex);
  g_behind.push_back(behind);
  return TRUE;
}

extern "C" void dbus_connection_remove_filter(DBusConnection* connection, DBusHandleMessageFunction function,
                                              void* data) {
  static const RemoveFilter real = Real<RemoveFilter>("dbus_connection_remove_filter");
  if (!real) return;
  Behind* found = nullptr;
  {
    std::lock_guard lock(g_mutex);
    for (auto it = g_behind.begin(); it != g_behind.end(); ++it) {
      if ((*it)->function == function && (*it)->data == data) {
        found = *it;
        g_behind.erase(it);
        break;
      }
    }
  }
  if (found) {
    real(connection, &Screen, found);
  } else {
    real(connection, function, data);
  }
}
