#include "core/project/recovery.h"

namespace quillon {

std::filesystem::path RecoveryPath(const std::filesystem::path& project_folder) {
  return project_folder / std::string(kRecoveryFileName);
}

}  // namespace quillon
