#include "app/run_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/text/encoding.h"

namespace quillon {
namespace {

std::optional<int32_t> ParseWindow(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<double> ParseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value < 0 || value > 1e9) return std::nullopt;
  return value;
}

}  // namespace

ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args) {
  RunOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--variables") {
      options.variables = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--control") {
      options.control = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--bind") {
      const std::string* text = value();
      constexpr std::string_view kWayland = "wayland:";
      if (text && text->starts_with(kWayland) && text->size() > kWayland.size()) {
        options.bind_app_id = text->substr(kWayland.size());
        continue;
      }
      options.bind = text ? ParseWindow(*text) : std::nullopt;
      if (!options.bind) return {std::nullopt, "--bind needs a decimal window id, or wayland:APP_ID"};
    } else if (arg == "--desktop") {
      const std::string* text = value();
      if (!text || (*text != "x11" && *text != "wayland" && *text != "portal")) {
        return {std::nullopt, "--desktop needs x11, wayland or portal"};
      }
      options.desktop = *text;
    } else if (arg == "--report") {
      const std::string* text = value();
      if (!text || text->empty()) return {std::nullopt, "--report needs a file name, or - for standard output"};
      options.report = *text;
    } else if (arg == "--timeout") {
      const std::string* text = value();
      options.timeout_seconds = text ? ParseSeconds(*text) : std::nullopt;
      if (!options.timeout_seconds) return {std::nullopt, "--timeout needs a number of seconds"};
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return {std::nullopt, "unknown option " + arg};
    } else {
      if (arg == "--") {
        if (++i >= args.size()) break;
      }
      if (!options.project_dir.empty()) return {std::nullopt, "only one PROJECT_DIR can be given"};
      options.project_dir = args[i];
    }
  }
  if (options.project_dir.empty() && !options.help) return {std::nullopt, "PROJECT_DIR is missing"};
  return {options, {}};
}

std::string EscapeCell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    std::optional<char32_t> c = NextUtf8(text, i);
    if (std::optional<unsigned char> byte = c ? RawByteOf(*c) : std::nullopt) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[*byte >> 4];
      out += kHex[*byte & 15];
      continue;
    }
    switch (text[at]) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.append(text.substr(at, i - at));
    }
  }
  return out;
}

}  // namespace quillon
