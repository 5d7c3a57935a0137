#include "control/control_client.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "control/control_bus.h"

namespace quillon::control {
namespace {

constexpr int kDone = 0, kFailed = 1, kUsage = 2;

constexpr const char* kUsageText =
    "usage: quillon ctl COMMAND [--instance N]\n"
    "  run | stop | pause | step | record   as F5, F6, the pause and step keys and \"录制\"\n"
    "  status                               the project, the run's state, its row and variables\n"
    "  open FOLDER                          open the project in FOLDER\n"
    "  bind WINDOW                          bind the window with this decimal id\n"
    "  list                                 the instances running, one number a line\n"
    "  Without --instance: the instance whose window was active last.\n";

int Fail(const std::string& text) {
  std::fprintf(stderr, "quillon ctl: %s\n", text.c_str());
  return kFailed;
}

std::vector<int> Instances(QDBusConnection& bus) {
  std::vector<int> numbers;
  QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
  QString prefix = QString::fromLatin1(kInstanceService);
  for (const QString& name : names.value()) {
    bool ok = false;
    int n = name.startsWith(prefix) ? name.mid(prefix.size()).toInt(&ok) : 0;
    if (ok && n > 0) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The instance the keys would go to now: the holder of the keys knows;
// without one, the first instance.
std::optional<int> DefaultInstance(QDBusConnection& bus) {
  QDBusInterface keys(QString::fromLatin1(kKeysService), QString::fromLatin1(kObjectPath),
                      QString::fromLatin1(kInterface), bus);
  if (keys.isValid()) {
    QDBusReply<int> target = keys.call(QStringLiteral("Target"));
    if (target.isValid()) return target.value();
  }
  std::vector<int> all = Instances(bus);
  if (all.empty()) return std::nullopt;
  return all.front();
}

void PrintStatus(const QVariantMap& status) {
  auto text = [&](const char* key) { return status.value(QString::fromLatin1(key)).toString().toStdString(); };
  std::printf("instance %s\nproject %s\nstate %s\nrecording %s\nrow %s\nvariables:\n", text("instance").c_str(),
              text("project").c_str(), text("state").c_str(), text("recording").c_str(), text("row").c_str());
  QVariantMap variables = qdbus_cast<QVariantMap>(status.value(QStringLiteral("variables")));
  for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
    std::printf("%s=%s\n", it.key().toStdString().c_str(), it.value().toString().toStdString().c_str());
  }
}

}  // namespace

int RunControlCommand(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::optional<int> instance;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--instance") {
      bool ok = false;
      int n = i + 1 < args.size() ? QString::fromStdString(args[++i]).toInt(&ok) : 0;
      if (!ok || n <= 0) return Fail("--instance needs an instance number"), kUsage;
      instance = n;
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsageText, stdout);
      return kDone;
    } else {
      words.push_back(args[i]);
    }
  }
  static const std::vector<std::string> kBare = {"run", "stop", "pause", "step", "record", "status", "list"};
  bool bare = words.size() == 1 && std::find(kBare.begin(), kBare.end(), words[0]) != kBare.end();
  bool with_value = words.size() == 2 && (words[0] == "open" || words[0] == "bind");
  if (!bare && !with_value) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }

  int fake_argc = 1;
  char* fake_argv[] = {argv[0], nullptr};
  QCoreApplication app(fake_argc, fake_argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Fail("no session bus (DBUS_SESSION_BUS_ADDRESS)");
  const std::string& command = words[0];
  if (command == "list") {
    for (int n : Instances(bus)) std::printf("%d\n", n);
    return kDone;
  }
  if (!instance) instance = DefaultInstance(bus);
  if (!instance) return Fail("no Quillon is running");
  QDBusInterface control(QString::fromLatin1(kInstanceService) + QString::number(*instance),
                         QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), bus);
  if (!control.isValid()) return Fail("no instance " + std::to_string(*instance));

  auto answered = [](const QDBusMessage& reply) -> std::optional<QVariant> {
    if (reply.type() != QDBusMessage::ReplyMessage) {
      Fail(reply.errorMessage().toStdString());
      return std::nullopt;
    }
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().front();
  };
  if (command == "status") {
    std::optional<QVariant> status = answered(control.call(QStringLiteral("Status")));
    if (!status) return kFailed;
    PrintStatus(qdbus_cast<QVariantMap>(*status));
    return kDone;
  }
  static const std::vector<std::pair<std::string, const char*>> kMethods = {
      {"run", "Run"}, {"stop", "Stop"}, {"pause", "Pause"}, {"step", "Step"},
      {"record", "Record"}, {"open", "Open"}, {"bind", "Bind"}};
  const char* method = std::find_if(kMethods.begin(), kMethods.end(), [&](const auto& m) { return m.first == command; })->second;
  QDBusMessage reply;
  if (command == "open") {
    reply = control.call(QString::fromLatin1(method), QString::fromStdString(words[1]));
  } else if (command == "bind") {
    bool ok = false;
    int window = QString::fromStdString(words[1]).toInt(&ok);
    if (!ok) return Fail("bind needs a decimal window id"), kUsage;
    reply = control.call(QString::fromLatin1(method), window);
  } else {
    reply = control.call(QString::fromLatin1(method));
  }
  std::optional<QVariant> answer = answered(reply);
  if (!answer) return kFailed;
  // The methods that can be refused answer whether they were done.
  if (answer->isValid() && answer->typeId() == QMetaType::Bool && !answer->toBool()) {
    return Fail("instance " + std::to_string(*instance) + " did not " + command);
  }
  return kDone;
}

}  // namespace quillon::control
