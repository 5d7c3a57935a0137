#include "vision/bridge_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "core/project/program_folder.h"

namespace quillon::vision {
namespace {

constexpr const char* kLibrary = "libglimmer.so";

struct Loader {
  std::mutex mutex;
  bool tried = false;
  void* library = nullptr;
  std::string failure;  // why the library could not be loaded
  bool library_reported = false;
  std::map<std::string, void*, std::less<>> exports;
  std::set<std::string> reported;
  std::function<void(const std::string&)> reporter;

  void report(const std::string& message) {
    if (!reported.insert(message).second) return;
    if (reporter) {
      reporter(message);
    } else {
      std::fprintf(stderr, "quillon: %s\n", message.c_str());
    }
  }

  void load() {
    tried = true;
    std::string own = (ExecutableFolder() / kLibrary).string();
    library = dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) return;
    dlerror();
    library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      failure = why ? why : "not found";
    }
  }
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}

}  // namespace

void SetBridgeReporter(std::function<void(const std::string&)> reporter) {
  Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  loader.reporter = std::move(reporter);
}

void* BridgeExport(const char* name) {
  Loader& loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  if (auto it = loader.exports.find(name); it != loader.exports.end()) return it->second;
  if (!loader.tried) loader.load();
  if (!loader.library) {
    // One message for the library, naming the function first asked for.
    if (!loader.library_reported) {
      loader.library_reported = true;
      loader.report(std::string("the vision library ") + kLibrary + " cannot be loaded (" + loader.failure +
                    "), so its function " + name + " and the others are missing: template-matching searches find "
                    "nothing");
    }
    return nullptr;
  }
  dlerror();
  void* address = dlsym(loader.library, name);
  if (!address) {
    loader.report(std::string("the vision library ") + kLibrary + " has no function " + name +
                  ": template-matching searches find nothing");
    return nullptr;
  }
  loader.exports.emplace(name, address);
  return address;
}

}  // namespace quillon::vision
