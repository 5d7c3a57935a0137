#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct FileBytes {
  std::optional<std::string> bytes;  // empty when the file could not be read
  std::string error;                 // why, in words, when it could not
};

FileBytes ReadFileBytes(const std::filesystem::path& path);

// Replaces the file's content in one step: the bytes go to a new file in
// the same folder, are flushed to disk, and the new file is renamed over the
// old one. A failure at any point leaves the old file as it was. An existing
// file keeps its permissions.
//
// The new file is hidden: "." + the file's name + "." + six letters or
// digits, locked while it is written. What a writer that was killed left
// of its own kind is removed first.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// The same with the bytes made a piece at a time: `produce` hands each piece
// to `write`, and gives up (returning false) when a write fails.
using ByteSink = std::function<bool(std::string_view piece)>;
bool WriteFileAtomically(const std::filesystem::path& path, const std::function<bool(const ByteSink& write)>& produce);

// Removes the temporary files that writes of `path` cut short left beside
// it (the hidden names above, no longer locked by a writer). Silent.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// Holds an exclusive lock on a folder while it lives (flock on the folder
// itself, so no file is left behind): programs that read, change and write
// back a file of the folder take turns. Without the folder, nothing is held.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

bool IsDirectory(const std::filesystem::path& path);
bool IsRegularFile(const std::filesystem::path& path);

}  // namespace quillon
