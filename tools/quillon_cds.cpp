// quillon-cds: makes, lists and tries recognition libraries (".cds" files)
// for the "次时代" rows. See docs/recognition-libraries.md.

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/row_texts.h"
#include "core/text/file_io.h"
#include "plugins/recognition/library_file.h"
#include "plugins/recognition/library_maker.h"
#include "plugins/recognition/library_recognizer.h"
#include "plugins/recognition/tesseract_reader.h"

using namespace quillon;
using namespace quillon::plugins::recognition;

namespace {

constexpr const char* kUsage = R"(usage:
  quillon-cds glyphs LIBRARY.cds SAMPLES... [--colours DESCRIPTION] [PASSWORD]
      a glyph library from sample pictures: SAMPLES are folders of pictures
      named by their text (AB12.png, AB12_2.png) or list files of lines
      "picture<TAB>text"; DESCRIPTION picks the ink by colour
      ("RRGGBB-DRDGDB|..."), else the ink is found automatically
  quillon-cds engine LIBRARY.cds [--language eng] [--whitelist CHARS] [--page-mode 7] [PASSWORD]
      an engine library: Tesseract reads the text in LANGUAGE ("eng",
      "chi_sim", "eng+chi_sim" ...), only the characters CHARS if given
  quillon-cds list LIBRARY.cds [PASSWORD]
      what a library holds
  quillon-cds read LIBRARY.cds PICTURE... [PASSWORD]
      reads pictures with a library, as the "次时代识别" row does
PASSWORD is --password TEXT, or --password-file FILE ("-" for standard input);
without either the password is asked for on the terminal.
)";

int Usage(const std::string& problem = {}) {
  if (!problem.empty()) std::fprintf(stderr, "quillon-cds: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;
};

std::optional<Options> Parse(int argc, char** argv) {
  static const char* kNamed[] = {"--colours", "--language", "--whitelist", "--page-mode", "--password",
                                 "--password-file", "--iterations"};
  Options out;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool named = false;
    for (const char* n : kNamed) named |= arg == n;
    if (named) {
      if (i + 1 >= argc) return std::nullopt;
      out.named[arg] = argv[++i];
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      out.positional.push_back(arg);
    }
  }
  return out;
}

std::optional<std::string> AskOnTerminal(const char* prompt) {
  std::fprintf(stderr, "%s", prompt);
  termios old{};
  bool terminal = tcgetattr(STDIN_FILENO, &old) == 0;
  if (terminal) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fprintf(stderr, "\n");
  }
  if (!ok) return std::nullopt;
  return line;
}

std::optional<std::string> Password(const Options& options, bool twice) {
  if (auto it = options.named.find("--password"); it != options.named.end()) return it->second;
  if (auto it = options.named.find("--password-file"); it != options.named.end()) {
    std::string line;
    if (it->second == "-") {
      if (!std::getline(std::cin, line)) return std::nullopt;
    } else {
      std::ifstream file(it->second);
      if (!file || !std::getline(file, line)) return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  std::optional<std::string> first = AskOnTerminal("password: ");
  if (!first || !twice || !isatty(STDIN_FILENO)) return first;
  std::optional<std::string> second = AskOnTerminal("the same again: ");
  if (second != first) {
    std::fprintf(stderr, "quillon-cds: the two passwords differ\n");
    return std::nullopt;
  }
  return first;
}

int Write(const std::string& path, const Library& library, const Options& options) {
  std::optional<std::string> password = Password(options, true);
  if (!password) return Usage("no password");
  uint32_t iterations = kDefaultIterations;
  if (auto it = options.named.find("--iterations"); it != options.named.end()) {
    iterations = static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, 10));
    if (iterations < kMinIterations || iterations > kMaxIterations) return Usage("--iterations out of range");
  }
  std::optional<std::string> sealed = SealLibrary(library, *password, iterations);
  if (!sealed) {
    std::fprintf(stderr, "quillon-cds: the library could not be sealed\n");
    return 1;
  }
  if (!WriteFileAtomically(path, *sealed)) {
    std::fprintf(stderr, "quillon-cds: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("wrote %s\n", path.c_str());
  return 0;
}

int MakeGlyphs(const Options& options) {
  if (options.positional.size() < 2) return Usage("glyphs needs a library and samples");
  std::vector<std::string> problems;
  std::vector<TextSample> samples;
  for (size_t i = 1; i < options.positional.size(); ++i) {
    std::vector<TextSample> more = ReadSamples(options.positional[i], problems);
    for (auto& s : more) samples.push_back(std::move(s));
  }
  std::string colours = options.named.count("--colours") ? options.named.at("--colours") : "";
  MakeReport report;
  GlyphLibrary library = MakeGlyphLibrary(samples, colours, report);
  for (const std::string& p : problems) std::fprintf(stderr, "skipped %s\n", p.c_str());
  for (const std::string& p : report.skipped) std::fprintf(stderr, "skipped %s\n", p.c_str());
  if (library.samples.empty()) {
    std::fprintf(stderr, "quillon-cds: no sample could be used; nothing written\n");
    return 1;
  }
  std::printf("%zu of %zu samples used, %zu glyphs stored\n", report.used, samples.size(), library.samples.size());
  return Write(options.positional[0], library, options);
}

int MakeEngine(const Options& options) {
  if (options.positional.size() != 1) return Usage("engine needs a library");
  EngineLibrary library;
  if (options.named.count("--language")) library.language = options.named.at("--language");
  if (options.named.count("--whitelist")) library.whitelist = options.named.at("--whitelist");
  if (options.named.count("--page-mode")) {
    int mode = std::atoi(options.named.at("--page-mode").c_str());
    if (mode < 0 || mode > 13) return Usage("--page-mode goes from 0 to 13");
    library.page_mode = static_cast<uint8_t>(mode);
  }
  std::vector<std::string> installed = InstalledLanguages();
  for (std::string_view language : Split(library.language, "+")) {
    if (std::find(installed.begin(), installed.end(), language) != installed.end()) continue;
    std::string list;
    for (const std::string& l : installed) list += " " + l;
    std::fprintf(stderr, "quillon-cds: no Tesseract data for \"%.*s\" here; installed:%s\n",
                 static_cast<int>(language.size()), language.data(), list.c_str());
    return 1;
  }
  return Write(options.positional[0], library, options);
}

std::optional<Library> Open(const Options& options) {
  FileBytes file = ReadFileBytes(options.positional[0]);
  if (!file.bytes) {
    std::fprintf(stderr, "quillon-cds: %s: %s\n", options.positional[0].c_str(), file.error.c_str());
    return std::nullopt;
  }
  std::optional<std::string> password = Password(options, false);
  if (!password) return std::nullopt;
  std::optional<Library> library = OpenLibrary(*file.bytes, *password);
  if (!library) std::fprintf(stderr, "quillon-cds: wrong password, or not a library of this program\n");
  return library;
}

int List(const Options& options) {
  if (options.positional.size() != 1) return Usage("list needs a library");
  std::optional<Library> library = Open(options);
  if (!library) return 1;
  if (const auto* glyphs = std::get_if<GlyphLibrary>(&*library)) {
    std::map<std::string, size_t> counts;
    for (const GlyphSample& s : glyphs->samples) ++counts[s.text];
    std::printf("glyph library, %zu characters in %zu samples, ink %s\n", counts.size(), glyphs->samples.size(),
                glyphs->colours.empty() ? "found automatically" : ("of the colours " + glyphs->colours).c_str());
    for (const auto& [text, count] : counts) std::printf("%s\t%zu\n", text.c_str(), count);
  } else {
    const auto& engine = std::get<EngineLibrary>(*library);
    std::printf("engine library, %s, language %s, page mode %d, characters %s\n", engine.engine.c_str(),
                engine.language.c_str(), engine.page_mode, engine.whitelist.empty() ? "any" : engine.whitelist.c_str());
  }
  return 0;
}

int Read(const Options& options) {
  if (options.positional.size() < 2) return Usage("read needs a library and pictures");
  std::optional<Library> library = Open(options);
  if (!library) return 1;
  std::unique_ptr<LibraryReader> reader = MakeReader(*library);
  if (!reader) {
    std::fprintf(stderr, "quillon-cds: the library cannot read here (its language is not installed)\n");
    return 1;
  }
  int failed = 0;
  for (size_t i = 1; i < options.positional.size(); ++i) {
    const std::string& name = options.positional[i];
    FileBytes bytes = ReadFileBytes(name);
    vision::RgbImage image = bytes.bytes ? vision::DecodeImage(*bytes.bytes) : vision::RgbImage{};
    std::optional<std::string> text = image.empty() ? std::nullopt : reader->read(image);
    if (!text) ++failed;
    std::printf("%s\t%s\n", name.c_str(), image.empty() ? "(not a picture)" : text ? text->c_str() : "(nothing read)");
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::optional<Options> options = Parse(argc, argv);
  if (!options) return Usage("unknown option, or an option without its value");
  std::string command = argv[1];
  if (command == "glyphs") return MakeGlyphs(*options);
  if (command == "engine") return MakeEngine(*options);
  if (command == "list" && !options->positional.empty()) return List(*options);
  if (command == "read" && !options->positional.empty()) return Read(*options);
  return Usage(command == "--help" || command == "-h" ? "" : "unknown command \"" + command + "\"");
}
