/*
 * Holds the state that fuzz targets share within one process: one scratch folder and one
 * RunContext, both made on first use and reused for later inputs. PutFile and GetFile resolve
 * plain names against the working directory, so EnterScratchFolder has to run before them.
 * SplitFirstLine returns views into the caller's text, which must outlive them, while
 * SplitAtMarkerLines returns copies.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace rvtmatch::fuzz {
namespace fs = std::filesystem;
namespace {

fs::path& ScratchPath() {
  static fs::path path;
  return path;
}

void RemoveScratch() {
  std::error_code ec;
  if (!ScratchPath().empty()) fs::remove_all(ScratchPath(), ec);
}

}  // namespace

void EnterScratchFolder() {
  fs::path& path = ScratchPath();
  if (path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "rvtmatch-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Finding("cannot make a scratch folder");
    path = pattern;
    // Registered after the static path was constructed, so at exit the folder is removed before
    // that path is destroyed.
    std::atexit(RemoveScratch);
  }
  fs::current_path(path);
  // Entries are removed one by one: an input may have named a folder of its
  // own (a data file name with a slash is never followed, see deck_fuzz.cc).
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path(), ec);
}

std::vector<std::string> SplitAtMarkerLines(std::string_view text, std::string_view marker) {
  // Starting with one empty part makes n marker lines give n + 1 parts, even for empty text. With
  // marker "@@", "a\n@@\nb" gives "a\n" and "b".
  std::vector<std::string> parts(1);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (line == marker) {
      parts.emplace_back();
    } else {
      parts.back().append(line);
      if (has_end) parts.back().push_back('\n');
    }
    pos = has_end ? end + 1 : end;
  }
  return parts;
}

void SplitFirstLine(std::string_view text, std::string_view& first, std::string_view& rest) {
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) {
    first = text;
    rest = {};
  } else {
    first = text.substr(0, end);
    rest = text.substr(end + 1);
  }
}

void PutFile(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string GetFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

RunContext* Reset(RunContext* context) {
  context->~RunContext();
  // Rebuilt in the same storage, so the pointer held by a lease stays valid; the destructor call
  // before it frees what the strings had allocated.
  return new (context) RunContext();
}

RunContext* SharedContext() {
  // Kept for the life of the process; the static pointer keeps it reachable, so the leak checker
  // does not report it.
  static auto* context = new RunContext();
  return context;
}

}  // namespace

ContextLease::ContextLease() : context_(Reset(SharedContext())) {}
ContextLease::~ContextLease() { Reset(context_); }

std::string SeedCatalogueDir() { return RVTMATCH_SEED_DIR; }

// Present when the sanitizers are linked in: prints on the sanitizers' own
// channel, which stays open when the fuzzer closes the program's stderr.
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

void Finding(const std::string& what) {
  const std::string summary = "fuzz finding: " + what;
  // A weak symbol that was not linked in has a null address, so it is tested before the call.
  if (__sanitizer_report_error_summary != nullptr)
    __sanitizer_report_error_summary(summary.c_str());
  std::fprintf(stderr, "%s\n", summary.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace rvtmatch::fuzz
