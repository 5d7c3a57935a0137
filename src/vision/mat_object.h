#pragma once

#include <cstdint>

namespace quillon::vision {

// One matrix of the vision bridge, held by its handle. Releasing destroys
// the matrix unless it is borrowed; so does the destructor. An object
// cannot be copied: two owners of one handle would destroy it twice.
class MatObject {
 public:
  using Handle = void*;

  MatObject() = default;
  ~MatObject() { release(); }
  MatObject(const MatObject&) = delete;
  MatObject& operator=(const MatObject&) = delete;

  // Each of these releases the current matrix first.
  void createEmpty();
  void create(int rows, int cols, int type);
  void attach(Handle handle, bool borrowed);

  void release();
  int rows() const;
  int cols() const;
  Handle handle() const { return handle_; }

 private:
  Handle handle_ = nullptr;
  bool borrowed_ = false;
};

}  // namespace quillon::vision
