#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillon::platform::portal {

// One monitor the user shared: its PipeWire node, and where it lies in the
// compositor's layout (a scaled monitor's frames may have more pixels). `placed` is false when
// the portal told no position: the caller places it.
struct Stream {
  uint32_t node = 0;
  Rect where;
  bool placed = false;
  bool sized = false;
};

// The desktop portals' screen cast, with the remote desktop's pointer and
// keyboard where the portal has them, granted once by the user. The
// conversation runs on the session bus at $DBUS_SESSION_BUS_ADDRESS; each
// input call waits for the portal's answer before the next goes, as calls
// sent ahead reached the compositor out of order.
class Session {
 public:
  struct Options {
    // Pointer and keyboard too (the remote desktop portal), where offered.
    bool input = true;
    // From an earlier grant: the portal may grant again without asking.
    std::string restore_token;
    // How long the user may take to answer the portal's dialog.
    int answer_seconds = 120;
  };
  // Nothing, with the reason for the user in `why_not`, when there is no
  // portal, it lacks the screen cast, or the user refused.
  static std::unique_ptr<Session> Start(const Options& options, std::string* why_not);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::vector<Stream>& streams() const;
  // The PipeWire connection the streams come through; -1 when none.
  // Owned by the session.
  int pipewireFd() const;
  // A token that grants the same again at the next start without asking;
  // empty where the portal keeps none for this kind of session.
  const std::string& restoreToken() const;
  // False where the portal has no remote desktop: a screen cast alone.
  bool remote() const;
  bool canPoint() const;
  bool canType() const;
  // False once the portal closed the session (the user revoked it).
  bool alive() const;

  // True where the pointer calls count a stream's frame pixels rather
  // than its size in the layout (mutter does, on a scaled monitor).
  bool pointsInFramePixels() const;
  // Pointer at (x, y) in `stream`'s coordinates.
  void pointerTo(uint32_t node, double x, double y);
  // Linux button codes (BTN_LEFT ...).
  void button(int32_t code, bool down);
  // Wheel steps: positive down, as Wayland counts.
  void wheel(int32_t steps);
  // Linux key codes (KEY_A ...).
  void keycode(int32_t code, bool down);
  void keysym(uint32_t keysym, bool down);

  struct State;

 private:
  explicit Session(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillon::platform::portal
