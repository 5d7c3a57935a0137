#pragma once

#include <cstdint>
#include <functional>

namespace quillon {

// Asked by long work (typing a text, searching a picture) between its steps:
// true once the work should give up, because the user stopped the run. The
// work asks at least every 50 ms and then ends at once, doing nothing more.
// An empty check never stops the work (the editor's test buttons, which
// run outside any run).
using StopCheck = std::function<bool()>;

inline bool StopAsked(const StopCheck& stop) { return stop && stop(); }

// Asks a check once per `units` of work, for loops whose steps are too small
// to ask every time. Once the check has said stop, stopped() stays true.
class StopPoll {
 public:
  // One unit is about one pixel compared: 2^16 of them take well under a
  // millisecond.
  explicit StopPoll(const StopCheck& stop, uint64_t units = uint64_t{1} << 16)
      : stop_(stop), units_(units) {}

  // Counts `done` units of work; true when the work must end.
  bool operator()(uint64_t done = 1) {
    if (stopped_ || !stop_) return stopped_;
    if (done < left_) {
      left_ -= done;
      return false;
    }
    left_ = units_;
    stopped_ = stop_();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const StopCheck& stop_;
  uint64_t units_;
  uint64_t left_ = 0;  // the first call asks at once
  bool stopped_ = false;
};

}  // namespace quillon
