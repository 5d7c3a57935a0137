#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// An INI profile file held as the lines that stand in it, so that writing one
// key rewrites that line alone and keeps every other byte of the file.
//
// Section and key names compare ignoring ASCII case and surrounding blanks;
// the first section of a name and the first key of a name in it count, as
// with the Windows profile calls. Values are read with surrounding blanks
// removed and one pair of enclosing quotes dropped. A file that starts with a UTF-8 byte-order mark
// is read and written as UTF-8; every other file as GB18030.
class IniDocument {
 public:
  static IniDocument Parse(std::string_view bytes);

  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // Sets the key, adding the section and the key when they are missing.
  // Refused (false, nothing changes) when a name or the value holds CR or
  // LF, a key holds "=", is empty or starts like a comment or a section, or
  // a section name holds "]": any of them would let the text change other
  // keys of the file, or the key could not be read back. Texts that are not
  // UTF-8 are refused too.
  bool set(std::string_view section, std::string_view key, std::string_view value);

  std::string serialize() const;

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string raw;     // the line's bytes without its line ending
    std::string ending;  // "\r\n", "\n", or "" on a last line without one
    Kind kind = Kind::kOther;
    std::string name;    // section or key name, UTF-8
    std::string value;   // key value, UTF-8
  };

  std::string decode(std::string_view raw) const;
  std::string encode(std::string_view text) const;
  void classify(Line& line) const;
  std::optional<size_t> findSection(std::string_view section) const;
  size_t sectionEnd(size_t header) const;

  bool utf8_ = false;
  std::string newline_ = "\r\n";
  std::vector<Line> lines_;
};

// A profile file on disk, read and written key by key. Every call reads the
// file anew; a write replaces the file in one step, creating it when it is
// missing (its folder must exist). Writes of several programs to one file
// take turns, so none loses a key another wrote.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The value, or `fallback` when the file, the section or the key is missing.
  std::string read(std::string_view section, std::string_view key,
                   std::string_view fallback = {}) const;
  bool write(std::string_view section, std::string_view key, std::string_view value) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillon
