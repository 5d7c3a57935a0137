#include "control/control_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace quillon::control {
namespace {

// More instances than anyone runs on one desktop.
constexpr int kMostInstances = 999;

QString InstanceService(int instance) { return QString::fromLatin1(kInstanceService) + QString::number(instance); }

}  // namespace

std::unique_ptr<ControlBus> ControlBus::Join(Session& session, ControlTarget& target, bool keys) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return nullptr;
  QDBusConnectionInterface* names = bus.interface();
  int instance = 0;
  // The bus gives each name to one program only, so two instances that
  // start at once never take the same number.
  for (int n = 1; n <= kMostInstances && instance == 0; ++n) {
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(InstanceService(n), QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) instance = n;
  }
  if (instance == 0) return nullptr;
  std::unique_ptr<ControlBus> control(new ControlBus(bus, session, target, instance));
  bus.registerObject(QString::fromLatin1(kObjectPath), control.get(),
                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
  if (keys) {
    // The keys' name is queued for: when its holder ends, the bus hands
    // it to the next instance in line.
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(kKeysService), bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, control.get());
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, control.get(), &ControlBus::keysOwnerChanged);
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(QString::fromLatin1(kKeysService), QDBusConnectionInterface::QueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    control->holds_keys_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    bus.connect(QString(), QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface),
                QStringLiteral("Activated"), control.get(), SLOT(otherActivated(int)));
  }
  return control;
}

ControlBus::ControlBus(QDBusConnection bus, Session& session, ControlTarget& target, int instance)
    : bus_(std::move(bus)), session_(session), target_(target), instance_(instance), last_active_(instance) {
  session_.runner().addObserver(this);
}

ControlBus::~ControlBus() {
  session_.runner().removeObserver(this);
  bus_.unregisterObject(QString::fromLatin1(kObjectPath));
  if (holds_keys_) bus_.interface()->unregisterService(QString::fromLatin1(kKeysService));
  bus_.interface()->unregisterService(InstanceService(instance_));
}

void ControlBus::windowActivated() {
  last_active_ = instance_;
  emit Activated(instance_);
}

void ControlBus::otherActivated(int instance) { last_active_ = instance; }

void ControlBus::keysOwnerChanged(const QString&, const QString&, const QString& new_owner) {
  bool mine = new_owner == bus_.baseService();
  if (mine == holds_keys_) return;
  holds_keys_ = mine;
  if (mine) {
    last_active_ = instance_;
    if (onKeysAcquired) onKeysAcquired();
  }
}

void ControlBus::keyPressed(int id) {
  if (last_active_ == instance_) {
    target_.hotkey(id);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(InstanceService(last_active_), QString::fromLatin1(kObjectPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("Hotkey"));
  call << id;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    // The instance is gone: the key is this one's, as are the next ones.
    if (done->isError()) {
      last_active_ = instance_;
      target_.hotkey(id);
    }
  });
}

bool ControlBus::Run() { return target_.start(); }

void ControlBus::Stop() { target_.stop(); }

void ControlBus::Pause() { target_.pauseOrResume(); }

void ControlBus::Step() { target_.stepOnce(); }

bool ControlBus::Record() { return target_.toggleRecording(); }

bool ControlBus::Open(const QString& folder) { return target_.openProject(folder.toStdString()); }

bool ControlBus::Bind(int window) { return target_.bind(static_cast<platform::WindowHandle>(window)); }

int ControlBus::Target() { return last_active_; }

void ControlBus::Hotkey(int id) { target_.hotkey(id); }

QString ControlBus::state() const {
  const ScriptRunner& runner = session_.runner();
  if (!runner.running()) return QStringLiteral("stopped");
  return runner.paused() ? QStringLiteral("paused") : QStringLiteral("running");
}

QVariantMap ControlBus::Status() {
  QVariantMap variables;
  for (const auto& [name, value] : session_.runner().variables().all()) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  return {
      {QStringLiteral("instance"), instance_},
      {QStringLiteral("project"), QString::fromStdString(session_.workspace().currentPath())},
      {QStringLiteral("state"), state()},
      {QStringLiteral("recording"), target_.recording()},
      {QStringLiteral("row"), session_.runner().currentRow() + 1},
      {QStringLiteral("variables"), variables},
  };
}

void ControlBus::captionChanged(std::string_view) {
  // The run's thread: the signal goes out from this object's.
  inbox_.post([this] { emit StateChanged(state(), session_.runner().currentRow() + 1); });
}

}  // namespace quillon::control
