#pragma once

// libglimmer.so seen as another program sees it: loaded with dlopen, every
// export called through its C name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/glimmer.h"

namespace glimmer_test {

class Glimmer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!library_) library_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }

  static std::string LibraryPath() { return std::string(QUILLON_TEST_BIN_DIR) + "/libglimmer.so"; }

  template <typename Function>
  static Function* F(const char* name) {
    void* address = dlsym(library_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function*>(address);
  }

  // The reason the last call on this thread failed; "" when it did not.
  static std::string LastError() { return F<decltype(Glimmer_LastError)>("Glimmer_LastError")(); }

  static inline void* library_ = nullptr;  // kept loaded for the whole run
};

// A hostile call: what it does, and the check of its documented empty value.
struct HostileCase {
  const char* name;
  std::function<void()> call;
};

}  // namespace glimmer_test

#define CALL(name, ...) F<decltype(name)>(#name)(__VA_ARGS__)
