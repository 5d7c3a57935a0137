#include "core/project/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quillon {

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

std::filesystem::path ProgramFolder() {
  if (const char* home = std::getenv("QUILLON_HOME"); home && *home) {
    return std::filesystem::absolute(home);
  }
  std::filesystem::path exe_folder = ExecutableFolder();
  if (::access(exe_folder.c_str(), W_OK) == 0) return exe_folder;

  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* user_home = std::getenv("HOME"); user_home && *user_home) {
    data = std::filesystem::path(user_home) / ".local" / "share";
  } else {
    data = "/tmp";
  }
  std::filesystem::path folder = data / "quillon";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace quillon
