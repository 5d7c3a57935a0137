#include "core/text/ini_file.h"

#include "core/text/ascii.h"
#include "core/text/encoding.h"
#include "core/text/file_io.h"

namespace quillon {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view DropQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    doc.utf8_ = true;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  bool style_known = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    Line line;
    if (nl == std::string_view::npos) {
      line.raw.assign(bytes.substr(pos));
      pos = bytes.size();
    } else {
      size_t end = nl;
      if (end > pos && bytes[end - 1] == '\r') --end;
      line.raw.assign(bytes.substr(pos, end - pos));
      line.ending.assign(bytes.substr(end, nl + 1 - end));
      pos = nl + 1;
      if (!style_known) {
        doc.newline_ = line.ending;
        style_known = true;
      }
    }
    doc.classify(line);
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::string IniDocument::decode(std::string_view raw) const {
  return utf8_ ? std::string(raw) : Gb18030ToUtf8(raw);
}

std::string IniDocument::encode(std::string_view text) const {
  return utf8_ ? std::string(text) : Utf8ToGb18030(text);
}

void IniDocument::classify(Line& line) const {
  std::string text = decode(line.raw);
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.front() == ';') return;
  if (trimmed.front() == '[') {
    std::string_view name = trimmed.substr(1);
    name = name.substr(0, name.find(']'));
    line.kind = Kind::kSection;
    line.name.assign(TrimBlanks(name));
    return;
  }
  size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return;
  line.kind = Kind::kKey;
  line.name.assign(TrimBlanks(trimmed.substr(0, eq)));
  line.value.assign(DropQuotes(TrimBlanks(trimmed.substr(eq + 1))));
}

std::optional<size_t> IniDocument::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection && EqualsIgnoreAsciiCase(lines_[i].name, section)) return i;
  }
  return std::nullopt;
}

size_t IniDocument::sectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  std::optional<size_t> header = findSection(section);
  if (!header) return std::nullopt;
  for (size_t i = *header + 1, end = sectionEnd(*header); i < end; ++i) {
    if (lines_[i].kind == Kind::kKey && EqualsIgnoreAsciiCase(lines_[i].name, key)) return lines_[i].value;
  }
  return std::nullopt;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (!IsValidUtf8(section) || !IsValidUtf8(key) || !IsValidUtf8(value)) return false;
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (key.empty() || key.front() == ';' || key.front() == '[' || key.find('=') != std::string_view::npos) {
    return false;
  }
  if (section.find(']') != std::string_view::npos) return false;

  Line entry;
  entry.raw = encode(std::string(key) + "=" + std::string(value));
  entry.ending = newline_;
  classify(entry);

  auto ensure_ending = [&](size_t index) {
    if (index < lines_.size() && lines_[index].ending.empty()) lines_[index].ending = newline_;
  };

  std::optional<size_t> header = findSection(section);
  if (!header) {
    if (!lines_.empty()) ensure_ending(lines_.size() - 1);
    Line head;
    head.raw = encode("[" + std::string(section) + "]");
    head.ending = newline_;
    classify(head);
    lines_.push_back(std::move(head));
    lines_.push_back(std::move(entry));
    return true;
  }

  size_t end = sectionEnd(*header);
  size_t last_content = *header;
  for (size_t i = *header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::kKey && EqualsIgnoreAsciiCase(lines_[i].name, key)) {
      entry.ending = lines_[i].ending;
      lines_[i] = std::move(entry);
      return true;
    }
    if (!TrimBlanks(lines_[i].raw).empty()) last_content = i;
  }
  ensure_ending(last_content);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content + 1), std::move(entry));
  return true;
}

std::string IniDocument::serialize() const {
  std::string out;
  if (utf8_) out.append(kUtf8Bom);
  for (const Line& line : lines_) {
    out.append(line.raw);
    out.append(line.ending);
  }
  return out;
}

std::string IniFile::read(std::string_view section, std::string_view key, std::string_view fallback) const {
  FileBytes file = ReadFileBytes(path_);
  if (!file.bytes) return std::string(fallback);
  std::optional<std::string> value = IniDocument::Parse(*file.bytes).value(section, key);
  return value ? *value : std::string(fallback);
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const {
  // Another program (a second instance) may write another key of the file
  // at the same time: the file is read, changed and written back in turn.
  FolderLock lock(path_.parent_path());
  FileBytes file = ReadFileBytes(path_);
  std::error_code ec;
  if (!file.bytes && std::filesystem::exists(path_, ec)) return false;  // there but unreadable
  IniDocument doc = IniDocument::Parse(file.bytes ? *file.bytes : std::string());
  if (!doc.set(section, key, value)) return false;
  return WriteFileAtomically(path_, doc.serialize());
}

}  // namespace quillon
