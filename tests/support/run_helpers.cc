#include "run_helpers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rvtmatch::testing {
namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& label) {
  // The counter separates directories within one process and the process id those of concurrent
  // ones.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() / ("rvtmatch-" + label + "-" + std::to_string(::getpid()) +
                                       "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WithoutDenseMatchWarning(const std::string& err) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    const bool dense =
        line.starts_with("rvtmatch: warning: the ") &&
        line.find(" of the acceleration record written leaves ") != std::string::npos;
    if (!dense) kept += line + "\n";
  }
  return kept;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

RunResult RunProgram(const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& input) {
  const fs::path in = dir / ".stdin";
  const fs::path out = dir / ".stdout";
  const fs::path err = dir / ".stderr";
  WriteFile(in, input);
  // Single quotes keep spaces literal, so no path or argument may itself contain one.
  std::string command = "cd '" + dir.string() + "' && '" + std::string(RVTMATCH_BINARY) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " < .stdin > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  RunResult r;
  // An abnormal end of the shell gives -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  fs::remove(in);
  fs::remove(out);
  fs::remove(err);
  return r;
}

fs::path TestDataDir() { return fs::path(RVTMATCH_TEST_DATA_DIR); }
fs::path SourceDir() { return fs::path(RVTMATCH_SOURCE_DIR); }
fs::path TestScenario(const std::string& name) { return TestDataDir() / "scenarios" / name; }
fs::path TestSeedCatalogue() { return TestDataDir() / "seeds"; }

std::vector<std::string> OptionsInFile(const fs::path& path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void CopyScenario(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  // copy_file throws if the target exists, so `to` must hold neither file beforehand.
  for (const char* name : {"deck.dat", "freq.dat"}) fs::copy_file(from / name, to / name);
}

}  // namespace rvtmatch::testing
