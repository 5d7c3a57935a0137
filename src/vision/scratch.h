#pragma once

#include <cstddef>
#include <memory>

namespace quillon::vision {

// A working buffer for one search, taken from a small pool and given back
// when the search ends. A script that searches row after row works in the
// same memory every time instead of asking the system for several fresh,
// zero-filled megabytes per row. The contents are whatever the last user
// left: the taker writes before it reads.
class Scratch {
 public:
  // At least `bytes` bytes, aligned for any scalar type.
  explicit Scratch(size_t bytes);
  ~Scratch();
  Scratch(Scratch&& other) noexcept : data_(std::move(other.data_)), capacity_(other.capacity_) {}
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(data_.get());
  }

 private:
  std::unique_ptr<std::max_align_t[]> data_;
  size_t capacity_ = 0;  // in max_align_t units
};

// Puts a buffer of `bytes` with all its pages touched in the pool, so that
// the first search of a process works in memory that is already there.
void PrepareScratch(size_t bytes);

}  // namespace quillon::vision
