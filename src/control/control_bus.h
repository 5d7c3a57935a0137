#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "control/control_target.h"
#include "control/inbox.h"
#include "runner/session.h"

namespace quillon::control {

// The names this program goes by on the session bus.
inline constexpr const char* kInstanceService = "org.quillon.Quillon.Instance";  // + the instance number
inline constexpr const char* kKeysService = "org.quillon.Quillon.Keys";
inline constexpr const char* kObjectPath = "/org/quillon/Quillon";
inline constexpr const char* kInterface = "org.quillon.Quillon.Control";

// This program on the session bus: the control interface of the script it
// runs (start, stop, pause, step, record, open, bind, status, and a signal
// when the run's state changes), and its place among the Quillon instances
// of the session: the lowest instance number no other instance has. The
// global keys can be held by one program only: the first instance holds them
// for all and hands each press to the instance whose window was active last;
// when it ends, the next instance in line takes them.
//
// Lives on the thread that made it, which must run a Qt event loop (or
// process events now and then): the calls arrive there.
class ControlBus : public QObject, private RunObserver {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quillon.Quillon.Control")

 public:
  // Joins the session bus; nothing when there is none. With `keys` the
  // instance gets in line for the global keys.
  static std::unique_ptr<ControlBus> Join(Session& session, ControlTarget& target, bool keys);
  ~ControlBus() override;

  int instance() const { return instance_; }
  // Whether this instance holds the global keys now.
  bool holdsKeys() const { return holds_keys_; }
  // This instance's window became the active one: the keys come here.
  void windowActivated();
  // A global key pressed here, the holder of the keys: handed to the
  // instance whose window was active last (this one, if that one is gone).
  void keyPressed(int id);
  // Called when this instance comes to hold the keys after it started,
  // because the one that held them ended.
  std::function<void()> onKeysAcquired;

 public slots:
  // The interface, as other programs call it.
  bool Run();
  void Stop();
  void Pause();
  void Step();
  bool Record();
  bool Open(const QString& folder);
  bool Bind(int window);
  // "instance", "project", "state" ("running", "paused", "stopped"),
  // "recording", "row" (the row running or paused at, from 1; 0 for none)
  // and "variables" (name to value).
  QVariantMap Status();
  // The holder of the keys: the instance the keys go to now.
  int Target();
  // A global key, handed on by the holder of the keys.
  void Hotkey(int id);

 signals:
  void StateChanged(const QString& state, int row);
  void Activated(int instance);

 private slots:
  void otherActivated(int instance);
  void keysOwnerChanged(const QString& name, const QString& old_owner, const QString& new_owner);

 private:
  ControlBus(QDBusConnection bus, Session& session, ControlTarget& target, int instance);
  void captionChanged(std::string_view caption) override;
  QString state() const;

  QDBusConnection bus_;
  Session& session_;
  ControlTarget& target_;
  int instance_;
  bool holds_keys_ = false;
  int last_active_;  // the holder: whose window was active last
  Inbox inbox_;      // the run's news, for this object's thread
};

}  // namespace quillon::control
