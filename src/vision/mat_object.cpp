#include "vision/mat_object.h"

#include "bridge/glimmer.h"
#include "vision/bridge_loader.h"

namespace quillon::vision {

void MatObject::createEmpty() {
  release();
  if (auto* make = QUILLON_BRIDGE(Mat_CJian)) handle_ = make();
  borrowed_ = false;
}

void MatObject::create(int rows, int cols, int type) {
  release();
  if (auto* make = QUILLON_BRIDGE(Mat_CJian1)) handle_ = make(rows, cols, type);
  borrowed_ = false;
}

void MatObject::attach(Handle handle, bool borrowed) {
  release();
  handle_ = handle;
  borrowed_ = borrowed;
}

void MatObject::release() {
  if (handle_ && !borrowed_) {
    if (auto* destroy = QUILLON_BRIDGE(Mat_Xhui)) destroy(handle_);
  }
  handle_ = nullptr;
}

int MatObject::rows() const {
  auto* rows = QUILLON_BRIDGE(Mat_rows);
  return rows && handle_ ? rows(handle_) : 0;
}

int MatObject::cols() const {
  auto* cols = QUILLON_BRIDGE(Mat_cols);
  return cols && handle_ ? cols(handle_) : 0;
}

}  // namespace quillon::vision
