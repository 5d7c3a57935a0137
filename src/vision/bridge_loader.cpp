#include "vision/bridge_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "core/project/program_folder.h"
#include "vision/template_search.h"

namespace quillon::vision {
namespace {

constexpr const char* kLibrary = "libglimmer.so";

class Loader {
 public:
  // The export's address, or null with, the first time, the reason.
  void* resolve(const char* name, std::optional<std::string>& message) {
    if (auto it = exports_.find(name); it != exports_.end()) return it->second;
    load();
    if (!library_) {
      // One message for the library, naming the function first asked for.
      if (!library_reported_) {
        library_reported_ = true;
        message = once(std::string("the vision library ") + kLibrary + " cannot be loaded (" + failure_ +
                       "), so its function " + name + " and the others are missing: template-matching searches "
                       "find nothing");
      }
      return nullptr;
    }
    dlerror();
    void* address = dlsym(library_, name);
    if (!address) {
      message = once(std::string("the vision library ") + kLibrary + " has no function " + name +
                     ": template-matching searches find nothing");
      return nullptr;
    }
    exports_.emplace(name, address);
    return address;
  }

  std::mutex mutex;
  std::function<void(const std::string&)> reporter;

  bool loaded() const { return library_ != nullptr; }

  void load() {
    if (tried_) return;
    tried_ = true;
    std::string own = (ExecutableFolder() / kLibrary).string();
    library_ = dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_) return;
    dlerror();
    library_ = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      const char* why = dlerror();
      failure_ = why ? why : "not found";
    }
  }

 private:
  std::optional<std::string> once(std::string message) {
    if (!reported_.insert(message).second) return std::nullopt;
    return message;
  }

  bool tried_ = false;
  void* library_ = nullptr;
  std::string failure_;  // why the library could not be loaded
  bool library_reported_ = false;
  std::map<std::string, void*, std::less<>> exports_;
  std::set<std::string> reported_;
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

void PreloadBridge() {
  // Joined when the program ends, so that no load is cut off halfway.
  struct Preloader {
    std::thread thread;
    ~Preloader() {
      if (thread.joinable()) thread.join();
    }
  };
  TheLoader();  // made first, so that it is still there when the preload is joined
  static Preloader preloader;
  static std::once_flag started;
  std::call_once(started, [] {
    preloader.thread = std::thread([] {
      // Only loaded: a library that cannot be loaded is reported when a
      // search asks for it, as without the preload.
      Loader& loader = TheLoader();
      {
        std::lock_guard lock(loader.mutex);
        loader.load();
        if (!loader.loaded()) return;
      }
      WarmTemplateMatch();
    });
  });
}

void* BridgeExport(const char* name) {
  Loader& loader = TheLoader();
  std::optional<std::string> message;
  std::function<void(const std::string&)> reporter;
  void* address = nullptr;
  {
    std::lock_guard lock(loader.mutex);
    address = loader.resolve(name, message);
    reporter = loader.reporter;
  }
  // Reported with the lock let go: the reporter may wait for another thread
  // (a message box on the window thread) that needs the loader meanwhile.
  if (message) {
    if (reporter) {
      reporter(*message);
    } else {
      std::fprintf(stderr, "quillon: %s\n", message->c_str());
    }
  }
  return address;
}

}  // namespace quillon::vision
