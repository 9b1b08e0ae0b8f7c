// Replays fuzz inputs without the fuzzer: every file named on the command
// line, or found in a folder named there, is passed once to the target.
// Used by ctest on the committed corpus and the inputs that once found a
// fault; a crash or a sanitizer report fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int ReplayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int failed = 0;
  int replayed = 0;
  // Paths are made absolute first: a target may change the working folder.
  std::vector<fs::path> args;
  for (int i = 1; i < argc; ++i) args.push_back(fs::absolute(argv[i]));
  for (const fs::path& arg : args) {
    if (!fs::exists(arg)) continue;  // a target without regressions yet
    std::vector<fs::path> files;
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(arg);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      failed += ReplayFile(file);
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return failed == 0 ? 0 : 1;
}
