// Running the program in a fresh folder, as a user would, for whole-run tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rvtmatch::testing {

// A fresh, empty folder under the system temporary folder, removed on
// destruction.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& label);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program in dir with the given arguments and standard input.
RunResult RunProgram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::string& input = {});

// Copies a scenario's deck.dat and freq.dat from one folder to another,
// creating the other.
void CopyScenario(const std::filesystem::path& from, const std::filesystem::path& to);

// A short frequency list: the two peak rows and two oscillators.
inline constexpr const char* kFourFrequencies = "     0.020\n     0.050\n     1.000\n    10.000\n";

std::string ReadFile(const std::filesystem::path& path);

// Standard error without the warning that the record's dense spectrum
// leaves 0.8 to 1.5 times the target somewhere (its own tests look at it),
// for tests about the other warnings.
std::string WithoutDenseMatchWarning(const std::string& err);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Paths of the committed test fixtures (tests/data) and of this project's source tree.
std::filesystem::path TestDataDir();
std::filesystem::path SourceDir();

// The committed copy of a scenario the tests run (tests/data/scenarios/NAME:
// "example", the bundled example; "standard", the standard scenario of the
// benchmarks), and of the built-in seed catalogue (tests/data/seeds). Editing
// an example, a benchmark input or the shipped catalogue leaves them as they
// are.
std::filesystem::path TestScenario(const std::string& name);
std::filesystem::path TestSeedCatalogue();

// The words of a file of command-line options (separated by blanks or line
// ends), in order; none when the file does not exist.
std::vector<std::string> OptionsInFile(const std::filesystem::path& path);

}  // namespace rvtmatch::testing
