#include "ui/editor/panels/remembered_password.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace quillon::ui {
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.quillon.RecognitionLibrary";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"project", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Only a session that has a bus of its own is asked: without one the bus
// library would try to start a bus for us.
bool SessionBus() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

std::map<std::string, std::string>& Memory() {
  static std::map<std::string, std::string> memory;
  return memory;
}

}  // namespace

std::string RememberedPassword::Read(const std::string& project) {
  auto& memory = Memory();
  if (auto it = memory.find(project); it != memory.end()) return it->second;
  if (!SessionBus()) return {};
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "project", project.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!found) return {};
  std::string password = found;
  secret_password_free(found);
  memory[project] = password;
  return password;
}

void RememberedPassword::Write(const std::string& project, const std::string& password) {
  Memory()[project] = password;
  if (!SessionBus()) return;
  std::string label = "Quillon recognition library password (" + project + ")";
  GError* error = nullptr;
  secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error,
                             "project", project.c_str(), nullptr);
  // Not stored there: the program still remembers it until it ends.
  if (error) g_error_free(error);
}

}  // namespace quillon::ui
