#pragma once

#include <functional>
#include <string>

namespace quillon::vision {

// Where a missing bridge library or export is reported. The program sets
// it (a message box in the GUI, standard error in quillon-run); each
// message is reported once.
void SetBridgeReporter(std::function<void(const std::string& message)> reporter);

// Loads libglimmer.so on first use, from the program's own folder first,
// then by the usual search path, and resolves each export on its first use.
// Nothing (after one report) when the library or the export is missing.
void* BridgeExport(const char* name);

// Starts loading the library on a thread of its own, so that a script that
// is about to match does not wait for it at its first such row (the
// library brings OpenCV and many libraries with it), and has it match once
// so that OpenCV is set up too. Does nothing once
// started; a search that comes while it loads waits for it. A library that
// cannot be loaded is reported when an export is asked for, not here.
void PreloadBridge();

// The export as a function pointer of its type in glimmer.h.
template <typename Function>
Function* Bridge(const char* name) {
  return reinterpret_cast<Function*>(BridgeExport(name));
}

#define QUILLON_BRIDGE(name) ::quillon::vision::Bridge<decltype(name)>(#name)

}  // namespace quillon::vision
