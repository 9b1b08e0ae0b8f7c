#include "adapter.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "common/error.h"
#include "output/summary.h"
#include "run/command_line.h"
#include "run/program.h"
#include "run/sequence.h"
#include "spectrum/response_spectrum.h"
#include "spectrum/spectrum_peaks.h"

namespace rvtmatch::python {

void SpectrumOfRecord(const double* acc_g, size_t n, double dt,
                      const std::vector<double>& damping_percent, const std::vector<double>& freqs,
                      double* psa, double* psv, double* sd) {
  CheckTimeStep("dt", dt);
  RequireTwoSamples("acc", n);
  const GroundMotion motion{{acc_g, n}, {}, dt};
  const std::vector<SpectrumOscillator> oscillators = SpectrumOscillators(damping_percent, freqs);
  const std::vector<ResponsePeaks> peaks = CheckedResponsePeaks(motion, oscillators, "acc");
  for (size_t k = 0; k < oscillators.size(); ++k) {
    const ResponseSpectrumPoint p = SpectrumPointOf(oscillators[k].freq, peaks[k].x1);
    psa[k] = p.psa;
    psv[k] = p.psv;
    sd[k] = p.sd;
  }
}

std::string SpectrumOfPair(const PairInput& pair, const std::vector<double>& damping_percent,
                           const std::vector<double>& freqs, const PairOutput& out) {
  CheckTimeStep("dt of acc1", pair.dt1);
  CheckTimeStep("dt of acc2", pair.dt2);
  CheckSamples("acc1", {pair.acc1, pair.n1});
  CheckSamples("acc2", {pair.acc2, pair.n2});
  RequireTwoSamples("acc1", pair.n1);
  RequireTwoSamples("acc2", pair.n2);
  const PairLength common =
      CommonPairLength({"acc1", pair.n1, pair.dt1}, {"acc2", pair.n2, pair.dt2});
  const GroundMotion motion{{pair.acc1, common.samples}, {pair.acc2, common.samples}, pair.dt1};
  const std::vector<SpectrumOscillator> oscillators = SpectrumOscillators(damping_percent, freqs);
  const std::vector<ResponsePeaks> peaks =
      CheckedResponsePeaks(motion, oscillators, "acc1 and acc2");
  for (size_t k = 0; k < oscillators.size(); ++k) {
    const double f = oscillators[k].freq;
    out.psa1[k] = SpectrumPointOf(f, peaks[k].x1).psa;
    out.psa2[k] = SpectrumPointOf(f, peaks[k].x2).psa;
    out.rotd50[k] = SpectrumPointOf(f, peaks[k].rotd50).psa;
    out.rotd100[k] = SpectrumPointOf(f, peaks[k].rotd100).psa;
  }
  return common.warning;
}

namespace {

// Gives the calling thread a working directory of its own and enters
// `folder`: relative names of the run then resolve there and nowhere else.
void EnterOwnFolder(const std::string& folder) {
  // This must come before chdir: threads of a process share one working directory until CLONE_FS
  // is unshared, so chdir alone would move the whole process.
  if (unshare(CLONE_FS) != 0) {
    throw Failure("cannot give the run a working folder of its own: " +
                  std::string(std::strerror(errno)));
  }
  if (chdir(folder.c_str()) != 0) {
    throw Failure(folder + ": cannot enter the working folder: " + std::strerror(errno));
  }
}

}  // namespace

void CheckReportName(const std::string& report) {
  if (report.empty() || report == "." || report == ".." || report.find('/') != std::string::npos) {
    throw ArgumentError("report '" + report +
                        "' is not the name of a file in the working folder: the report is "
                        "written there, under a name without a folder");
  }
}

void RunInFolder(const std::string& folder, RunRequest request, RunOutcome& outcome) {
  CheckReportName(request.files.report);
  CheckChoices(request.choices, Spelling::kKeyword);
  request.for_caller = true;
  request.overwrite_spelling = "overwrite=True";
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      EnterOwnFolder(folder);
      RunRequested(request, outcome);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace rvtmatch::python
