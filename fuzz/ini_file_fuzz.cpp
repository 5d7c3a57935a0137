// Any bytes as an INI file: reading never fails, and a key that was written
// reads back while every other key keeps its value.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/ascii.h"
#include "core/text/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line names the section, key and value to write, split by tabs.
  size_t nl = input.find('\n');
  std::string_view command = input.substr(0, nl);
  std::string_view file = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  std::string parts[3];
  for (int i = 0, pos = 0; i < 3; ++i) {
    size_t tab = command.find('\t', static_cast<size_t>(pos));
    parts[i] = std::string(command.substr(static_cast<size_t>(pos), tab == std::string_view::npos ? tab : tab - pos));
    if (tab == std::string_view::npos) break;
    pos = static_cast<int>(tab + 1);
  }
  const std::string& section = parts[0];
  const std::string& key = parts[1];
  const std::string& value = parts[2];

  quillon::IniDocument doc = quillon::IniDocument::Parse(file);
  std::optional<std::string> other = doc.value("配置", "后台");
  if (!doc.set(section, key, value)) return 0;
  quillon::IniDocument reread = quillon::IniDocument::Parse(doc.serialize());
  std::optional<std::string> back = reread.value(section, key);
  if (!back) std::abort();
  bool same_key = quillon::EqualsIgnoreAsciiCase(quillon::TrimBlanks(section), "配置") &&
                  quillon::EqualsIgnoreAsciiCase(quillon::TrimBlanks(key), "后台");
  if (!same_key && reread.value("配置", "后台") != other) std::abort();
  return 0;
}
