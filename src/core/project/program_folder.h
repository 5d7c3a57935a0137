#pragma once

#include <filesystem>

namespace quillon {

// The folder that holds "脚本配置.ini" and the projects made by "新建":
// $QUILLON_HOME when set, else the executable's own folder when it can be
// written, else $XDG_DATA_HOME/quillon (~/.local/share/quillon), created
// when missing.
std::filesystem::path ProgramFolder();

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace quillon
