#include "plugins/dd/uinput_node.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace quillon::plugins {
namespace {

// `arg` is a number or a pointer, as the request takes it.
template <typename Arg>
bool Ioctl(int fd, unsigned long request, Arg arg) {
  int rc;
  do {
    rc = ioctl(fd, request, arg);
  } while (rc < 0 && errno == EINTR);
  return rc == 0;
}

bool SetUp(int fd, const UinputCapabilities& device) {
  bool ok = true;
  if (!device.keys.empty()) {
    ok = ok && Ioctl(fd, UI_SET_EVBIT, int{EV_KEY});
    for (uint16_t key : device.keys) ok = ok && Ioctl(fd, UI_SET_KEYBIT, int{key});
  }
  if (!device.relative.empty()) {
    ok = ok && Ioctl(fd, UI_SET_EVBIT, int{EV_REL});
    for (uint16_t axis : device.relative) ok = ok && Ioctl(fd, UI_SET_RELBIT, int{axis});
  }
  if (!device.absolute.empty()) {
    ok = ok && Ioctl(fd, UI_SET_EVBIT, int{EV_ABS});
    for (const UinputCapabilities::Axis& axis : device.absolute) {
      ok = ok && Ioctl(fd, UI_SET_ABSBIT, int{axis.code});
      uinput_abs_setup abs{};
      abs.code = axis.code;
      abs.absinfo.minimum = axis.min;
      abs.absinfo.maximum = axis.max;
      ok = ok && Ioctl(fd, UI_ABS_SETUP, &abs);
    }
  }
  if (!ok) return false;
  uinput_setup setup{};
  setup.id.bustype = BUS_VIRTUAL;
  setup.id.vendor = 0x5149;  // "QI"
  setup.id.product = 0x0001;
  setup.id.version = 1;
  std::strncpy(setup.name, device.name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
  return Ioctl(fd, UI_DEV_SETUP, &setup) && Ioctl(fd, UI_DEV_CREATE, 0);
}

}  // namespace

std::unique_ptr<UinputNode> UinputNode::Create(const std::string& path, const UinputCapabilities& device) {
  // Appending keeps the records of several devices redirected to one file
  // in the order they were sent; it means nothing to the kernel's device.
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_APPEND);
  if (fd < 0) return nullptr;
  struct stat info {};
  bool kernel = fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
  if (kernel && !SetUp(fd, device)) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<UinputNode>(new UinputNode(fd, kernel));
}

UinputNode::~UinputNode() {
  if (kernel_) ioctl(fd_, UI_DEV_DESTROY);
  close(fd_);
}

bool UinputNode::emit(std::initializer_list<InputEvent> events) {
  // The kernel stamps the events itself; the monotonic stamp written here
  // is for the readers of a redirected path.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::vector<input_event> records;
  records.reserve(events.size() + 1);
  auto add = [&](uint16_t type, uint16_t code, int32_t value) {
    input_event record{};
    record.input_event_sec = now.tv_sec;
    record.input_event_usec = now.tv_nsec / 1000;
    record.type = type;
    record.code = code;
    record.value = value;
    records.push_back(record);
  };
  for (const InputEvent& event : events) add(event.type, event.code, event.value);
  add(EV_SYN, SYN_REPORT, 0);
  const size_t size = records.size() * sizeof(input_event);
  ssize_t written;
  do {
    written = write(fd_, records.data(), size);
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(size);
}

}  // namespace quillon::plugins
