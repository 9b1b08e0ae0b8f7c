// Runs the program as a user does, for the whole-process benchmarks: a
// child process in a folder, standard input and output on /dev/null.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rvtmatch {

// Runs the program with args (its own path first) in dir; returns its exit
// status, or -1 when it could not be run or did not exit.
inline int RunProgramIn(const std::filesystem::path& dir, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Processor time (user and system, ms) of the children waited for so far.
inline double ChildCpuMs() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec * 1e-3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// A new empty folder under the temporary folder, named after `tag`.
inline std::filesystem::path FreshFolder(const std::string& tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("rvtmatch-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// The loop of a whole-process benchmark: each iteration prepares a fresh
// folder with prepare(folder) untimed, runs the program with args there
// (timed), and adds the child's processor time to the counter child_cpu_ms
// (per run), which a loaded machine's wall time would hide.
template <typename Prepare>
void RunInFreshFolders(benchmark::State& state, const std::vector<std::string>& args,
                       const std::string& tag, Prepare prepare) {
  double cpu_ms = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path dir = FreshFolder(tag);
    prepare(dir);
    const double before = ChildCpuMs();
    state.ResumeTiming();
    const int status = RunProgramIn(dir, args);
    state.PauseTiming();
    cpu_ms += ChildCpuMs() - before;
    std::filesystem::remove_all(dir);
    if (status != 0) state.SkipWithError("the run failed");
    state.ResumeTiming();
  }
  state.counters["child_cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
}

}  // namespace rvtmatch
