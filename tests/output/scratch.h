// Test support for the output writers: a scratch folder per test (the
// writers create files by name, relative to the working folder), whole-file
// reads, and the reference runs kept in the test fixtures (tests/data).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/outfile.h"

namespace rvtmatch::testing {

// Creates an empty folder, makes it the working folder, and on destruction
// goes back and removes it.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rvtmatch_output_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines without their '\n'; a text that does not end with '\n' is a fault
// of the writer and fails the test.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  EXPECT_EQ(text.back(), '\n') << "the last line is not ended";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  return SplitLines(ReadText(path));
}

// Runs write on a new file of the working folder, made as the report is
// (a number too wide for its field shows as asterisks there), and returns
// its lines.
inline std::vector<std::string> WrittenLines(const std::function<void(OutputFile&)>& write,
                                             const std::string& name = "written.txt") {
  {
    OutputFile file = OutputFile::CreateNew(name, ExistingFile::kRefuse, Unfinished::kKeep);
    write(file);
  }
  return SplitLines(ReadText(name));
}

inline std::filesystem::path ReferenceDir(std::string_view run) {
  return std::filesystem::path(RVTMATCH_TEST_DATA_DIR) / "reference" / std::string(run);
}

inline std::vector<std::string> ExpectedLines(std::string_view run, std::string_view file) {
  return ReadLines(ReferenceDir(run) / "expected" / std::string(file));
}

// First line of the run's deck: TITLE1 as the deck reader keeps it, blank
// padded to 80 characters.
inline std::string DeckTitle(std::string_view run) {
  std::ifstream deck(ReferenceDir(run) / "deck.dat");
  std::string title;
  std::getline(deck, title);
  title.resize(80, ' ');
  return title;
}

// Index of the first line at or after from that contains what; lines.size()
// when none does.
inline std::size_t FindLine(const std::vector<std::string>& lines, std::string_view what,
                            std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k) {
    if (lines[k].find(what) != std::string::npos) return k;
  }
  return lines.size();
}

inline std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t first,
                                      std::size_t count) {
  if (first > lines.size()) first = lines.size();
  const std::size_t last = std::min(lines.size(), first + count);
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                  lines.begin() + static_cast<std::ptrdiff_t>(last));
}

// A real number printed in columns [first, first + width) of a line.
inline float Field(const std::string& line, std::size_t first, std::size_t width) {
  const std::string text = line.substr(first, width);
  return std::strtof(text.c_str(), nullptr);
}

}  // namespace rvtmatch::testing
