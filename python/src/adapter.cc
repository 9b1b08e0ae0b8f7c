#include "adapter.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "common/error.h"
#include "output/summary.h"
#include "run/program.h"
#include "run/sequence.h"
#include "run/spectrum_peaks.h"
#include "timedomain/response_spectrum.h"

namespace rvtmatch::python {

void SpectrumOfRecord(const double* acc_g, size_t n, double dt,
                      const std::vector<double>& damping_percent, const std::vector<double>& freqs,
                      double* psa, double* psv, double* sd) {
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
  if (unshare(CLONE_FS) != 0) {
    throw Failure("cannot give the run a working folder of its own: " +
                  std::string(std::strerror(errno)));
  }
  if (chdir(folder.c_str()) != 0) {
    throw Failure(folder + ": cannot enter the working folder: " + std::strerror(errno));
  }
}

RunOutcome RunHere(const RunRequest& request) {
  RunOptions options;
  options.catalogue_dirs = request.catalogue_dirs;
  if (request.straightforward) options.path = KernelPath::kStraightforward;
  options.baseline = request.baseline;
  options.preserve_seed = request.preserve_seed;
  options.option_files = {request.csv, request.at2, request.plot};
  options.offers_overwrite = false;
  const RunFiles files{request.deck, request.report, request.freq};
  RunOutcome outcome;
  RunSequence(files, options, &outcome.results);
  OptionOutputs asked;
  asked.csv = request.csv;
  asked.at2 = request.at2;
  asked.plot = request.plot;
  asked.offers_overwrite = false;
  WriteOptionOutputs(asked, files, outcome.results);
  RunResults& r = outcome.results;
  outcome.summary = SummaryText(r, MatchStatistics(r.freq, r.ratio));
  return outcome;
}

}  // namespace

RunOutcome RunInFolder(const RunRequest& request) {
  RunOutcome outcome;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      EnterOwnFolder(request.folder);
      outcome = RunHere(request);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return outcome;
}

}  // namespace rvtmatch::python
