#include "suite/suite_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/error.h"

extern char** environ;

namespace rvtmatch {
namespace {

std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Failure("cannot find the program's own executable: " + ec.message());
  return exe.string();
}

// Starts one run; its pid.
pid_t StartRun(const std::string& program, const SuiteRun& run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "console.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> words{program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw Failure("cannot start the run " + run.label + ": " + std::strerror(error));
  }
  return pid;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

}  // namespace

std::string FailureMessageOf(const std::string& folder, int status) {
  std::ifstream in(std::filesystem::path(folder) / "console.txt");
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.rfind("rvtmatch:", 0) == 0) last = line;
  }
  if (!last.empty()) return last;
  return status >= 0 ? "the run ended with status " + std::to_string(status)
                     : "the run was stopped by a signal";
}

std::vector<SuiteRunOutcome> RunSuite(const std::vector<SuiteRun>& runs, int jobs,
                                      const RunFinished& finished) {
  using Clock = std::chrono::steady_clock;
  const std::string program = ProgramPath();
  std::vector<SuiteRunOutcome> outcomes(runs.size());
  std::map<pid_t, std::pair<size_t, Clock::time_point>> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < jobs) {
      running[StartRun(program, runs[next])] = {next, Clock::now()};
      ++next;
    }
    int wstatus = 0;
    rusage usage{};
    const pid_t pid = wait4(-1, &wstatus, 0, &usage);
    if (pid < 0) {
      if (errno == EINTR) continue;
      throw Failure(std::string("waiting for the suite's runs failed: ") + std::strerror(errno));
    }
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const auto [index, start] = it->second;
    running.erase(it);
    SuiteRunOutcome& o = outcomes[index];
    o.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    o.cpu_s = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Status 3: the run wrote its files, and its record fails the check it
    // was asked for; the suite judges the record all the same.
    o.ok = o.status == 0 || o.status == 3;
    if (o.status == 3) o.message = "the record fails the run's own check";
    if (!o.ok) o.message = FailureMessageOf(runs[index].folder, o.status);
    finished(index, o);
  }
  return outcomes;
}

}  // namespace rvtmatch
