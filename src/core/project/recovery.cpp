#include "core/project/recovery.h"

#include "core/project/script_file.h"

namespace quillon {

std::filesystem::path RecoveryPath(const std::filesystem::path& project_folder) {
  return project_folder / std::string(kRecoveryFileName);
}

bool RecoveryWriter::start(PackedRows rows, std::filesystem::path path) {
  if (busy()) return false;
  if (thread_.joinable()) thread_.join();
  busy_.store(true, std::memory_order_release);
  thread_ = std::thread([this, rows = std::move(rows), path = std::move(path)] {
    SaveScriptFile(rows, path);
    busy_.store(false, std::memory_order_release);
  });
  return true;
}

void RecoveryWriter::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillon
