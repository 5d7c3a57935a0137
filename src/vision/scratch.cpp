#include "vision/scratch.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/huge_pages.h"

namespace quillon::vision {
namespace {

// The buffers not in use. A few are kept: a search takes one or two, and
// a test button may search while a script does.
struct Pool {
  static constexpr size_t kKept = 4;
  std::mutex mutex;
  std::vector<std::pair<std::unique_ptr<std::max_align_t[]>, size_t>> free;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

Scratch::Scratch(size_t bytes) {
  const size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    // The smallest kept buffer that is large enough.
    auto best = pool.free.end();
    for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
      if (it->second >= units && (best == pool.free.end() || it->second < best->second)) best = it;
    }
    if (best != pool.free.end()) {
      data_ = std::move(best->first);
      capacity_ = best->second;
      pool.free.erase(best);
      return;
    }
  }
  // Not value-initialised: nothing is cleared that is about to be written.
  capacity_ = std::max<size_t>(units, 1);
  data_.reset(new std::max_align_t[capacity_]);
  PreferHugePages(data_.get(), capacity_ * sizeof(std::max_align_t));
  PopulatePages(data_.get(), capacity_ * sizeof(std::max_align_t));
}

Scratch::~Scratch() {
  if (!data_) return;  // moved away
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  pool.free.emplace_back(std::move(data_), capacity_);
  if (pool.free.size() > Pool::kKept) {
    // The smallest goes: the large ones are the costly ones to make again.
    auto smallest = std::min_element(pool.free.begin(), pool.free.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
    pool.free.erase(smallest);
  }
}

void PrepareScratch(size_t bytes) {
  Scratch scratch(bytes);
  std::memset(scratch.as<char>(), 0, bytes);
}  // given back to the pool here

}  // namespace quillon::vision
