#include "run/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "run/console.h"
#include "run/sequence.h"

namespace rvtmatch {
namespace {

constexpr const char* kVersion = "rvtmatch 1.0.0";

constexpr const char* kUsage =
    "Usage: rvtmatch [DECK REPORT FREQS]\n"
    "\n"
    "Builds the Fourier spectrum of an earthquake scenario, estimates peak motions and the\n"
    "response spectrum by random-vibration theory, matches a design spectrum, and synthesises\n"
    "matched acceleration, velocity and displacement time histories.\n"
    "\n"
    "Without arguments the program asks for the three file names on the console:\n"
    "  INPUT  DATA FILE NAME           the input deck (must exist)\n"
    "  OUTPUT DATA FILE NAME           the report (created; must not exist yet)\n"
    "  INPUT FREQUENCY DATA FILE NAME  the frequency list (must exist)\n"
    "With three arguments it takes them in that order and asks nothing.\n"
    "\n"
    "Output data files are named from the deck's second title line and created new; an\n"
    "existing file is never overwritten. Built-in seed files are read from the working\n"
    "directory when present there, otherwise from the catalogue installed with the program.\n"
    "\n"
    "Options:\n"
    "  --straightforward  use the plain single-threaded kernels (same digits, slower)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n";

// Folders that may hold the built-in seed catalogue: beside the executable
// (build tree) and in the installed data folder.
std::vector<std::string> CatalogueDirs() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  return {(dir / "seeds").string(), (dir.parent_path() / "share" / "rvtmatch" / "seeds").string()};
}

struct CommandLine {
  std::vector<std::string> names;  // positional arguments
  bool help = false;
  bool version = false;
  bool straightforward = false;
  std::string unknown;  // first unrecognised option
};

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--straightforward") {
      cl.straightforward = true;
    } else if (a.size() > 1 && a[0] == '-') {
      if (cl.unknown.empty()) cl.unknown = a;
    } else {
      cl.names.push_back(a);
    }
  }
  return cl;
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  const CommandLine cl = ParseCommandLine(argc, argv);
  if (cl.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cl.version) {
    std::puts(kVersion);
    return 0;
  }
  if (!cl.unknown.empty()) {
    std::fprintf(stderr, "rvtmatch: unknown option '%s'\n\n%s", cl.unknown.c_str(), kUsage);
    return 2;
  }
  const std::vector<std::string>& args = cl.names;
  try {
    RunFiles files;
    if (args.size() == 3) {
      files = {args[0], args[1], args[2]};
    } else if (args.empty()) {
      files = AskFileNames(stdin, stdout);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
    RunOptions options;
    options.catalogue_dirs = CatalogueDirs();
    if (cl.straightforward) options.path = KernelPath::kStraightforward;
    auto ctx = std::make_unique<RunContext>();
    RunSequence(files, options, *ctx);
  } catch (const Failure& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch: internal error: %s\n", e.what());
    return 3;
  }
  return 0;
}

}  // namespace rvtmatch
