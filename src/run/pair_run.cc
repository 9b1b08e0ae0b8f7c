#include "run/pair_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/error.h"
#include "common/limits.h"
#include "output/histories.h"
#include "output/summary.h"
#include "run/check.h"
#include "run/results.h"
#include "run/seed.h"
#include "run/stage_checks.h"
#include "spectrum/spectrum_record.h"
#include "textio/lines.h"
#include "textio/printable.h"
#include "timedomain/baseline.h"
#include "timedomain/histories.h"
#include "timedomain/husid.h"

namespace rvtmatch {
namespace {

// A PEER NGA-West2 file: its fourth line names NPTS and DT.
bool IsPeerLayout(const std::string& path) {
  LineReader in = LineReader::Open(path);
  std::string line;
  for (int32_t i = 0; i < 4; ++i) {
    if (!in.NextLine(line)) return false;
  }
  return line.find("NPTS") != std::string::npos && line.find("DT") != std::string::npos;
}

std::vector<float> ReadPeerComponent(const std::string& path, const std::string& seed, float DT) {
  const GroundRecord rec = ReadGroundRecord(path, RecordOptions{});
  const double dt = static_cast<double>(DT);
  if (std::fabs(rec.dt - dt) > 1e-6 * dt) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6g s against %.6g s", rec.dt, dt);
    throw Failure("the two components of a pair need the same DT: the second, '" + path +
                  "' (--pair), is sampled at " + text + " of the seed '" + seed + "'");
  }
  std::vector<float> acc(rec.acc_g.size());
  for (size_t j = 0; j < acc.size(); ++j) acc[j] = static_cast<float>(rec.acc_g[j]);
  return acc;
}

// In the seed's own layout: NHEAD header lines, then NPIA samples in the
// format of deck record 11.
std::vector<float> ReadLayoutComponent(const std::string& path, const MAINVARS& mv, int32_t NPIA) {
  LineReader in = LineReader::Open(path);
  std::string line;
  for (int32_t i = 0; i < mv.NHEAD; ++i) {
    if (!in.NextLine(line)) in.Fail("end of file in the header lines", "--pair " + path);
  }
  std::vector<float> acc(static_cast<size_t>(NPIA));
  ReadFormatted(in, Format::Parse(mv.SEEDFMT), std::span<float>(acc),
                "the " + std::to_string(NPIA) + " samples of the second component (--pair)");
  return acc;
}

// The transform of a seed of NPIA samples, as the seed reader sizes it.
void SizeTransform(MAINVARS& mv, TMDATA& tm) {
  tm.NP2 = std::min(TransformExponent(tm.NPIA), 16);
  tm.NPT = 1 << tm.NP2;
  tm.NPT2 = tm.NPT + 2;
  mv.DF = 1.0f / (static_cast<float>(tm.NPT) * tm.DT);
  mv.F1 = mv.DF;
  tm.NF = tm.NPT / 2 + 1;
}

void WriteComponentLine(OutputFile& report, const std::string& file, int32_t NPIA, float DT) {
  static const Format k = Format::Parse(
      "(/, 21X, \"*** SECOND HORIZONTAL COMPONENT (PAIR) : \", A80, /, /, 25X, "
      "\"WITH  NPIA = \", I5, \"  AND  DT = \", F10.3, \" SEC.\")");
  std::string shown = PrintableText(file.size() <= 80 ? file : file.substr(file.size() - 80));
  shown.resize(80, ' ');
  report.Write(k, {std::string_view(shown), NPIA, DT});
}

double Mean(const float A[], int32_t N) {
  double s = 0.0;
  for (int32_t j = 0; j < N; ++j) s += static_cast<double>(A[j]);
  return N > 0 ? s / N : 0.0;
}

std::vector<float> Narrowed(const std::vector<double>& v, int32_t NFREQ) {
  std::vector<float> f(v.size());
  for (size_t i = 0; i < v.size(); ++i) f[i] = static_cast<float>(v[i]);
  return OscillatorEntries(f.data(), f.size(), NFREQ);
}

void WriteOneHistory(const SecondComponentInputs& in, OutputFile& report, HistoryKind kind,
                     const std::string& name, const TMDATA& tm, float peak, const float H[]) {
  OutputFile file = OutputFile::CreateNew(name, in.existing);
  WriteHistoryFileHead(file, kind, in.mv.TITLE1, in.mv.NITT);
  WriteHistoryReportBlock(report, kind, name, tm.NPT, tm.DT, peak);
  WriteHistoryFileBody(file, kind, tm.NPT, tm.DT, peak, H);
}

void Scale(std::vector<float>& h, float s, float& peak) {
  if (s != 1.0f) {
    for (float& x : h) x = x * s;
  }
  peak = PeakAbsolute(h.data(), static_cast<int32_t>(h.size()));
}

}  // namespace

void WriteSecondComponent(const SecondComponentInputs& in, OutputFile& report, TimeWork& work,
                          PairRun& pair, RunResults* results) {
  static const Format kHead =
      Format::Parse("(/, /, 21X, \"*** SECOND HORIZONTAL COMPONENT OF THE PAIR\")");
  const MAINVARS& mv = in.mv;
  TMDATA& tm = *pair.tm;
  const std::string base = BaseName(mv.TITLE2);
  const FileFamily f = ComposeFamily(mv.TITLE2, mv.NIT1, mv.NITT);
  pair.names = {"", "", SecondName(f.A, base), SecondName(f.V, base), SecondName(f.D, base)};
  report.Write(kHead, {});
  WriteOneHistory(in, report, HistoryKind::kAcceleration, pair.names.A, tm, pair.c2.PKA,
                  pair.c2.THOUT);
  pair.written = AsWritten(pair.c2.THOUT, tm.NPT);
  const bool velocity = mv.KEY6 == 1 || mv.KEY6 == 3;
  const bool displacement = mv.KEY6 == 2 || mv.KEY6 == 3;
  std::vector<float> v(static_cast<size_t>(tm.NPT)), d(v.size());
  if (in.baseline) {
    IntegrateFromRest(pair.c2.THOUT, tm.NPT, tm.DT, v.data(), d.data());
    Scale(v, 1.0f, pair.PKV);
    Scale(d, 1.0f, pair.PKD);
  } else if (velocity || displacement) {
    ScaleModulusToCmPerSec(tm);
    float peak = 0.0f;
    TIME(1, mv.FC1, mv.NF1, mv.FC2, mv.NF2, tm, in.pi, pair.PHCOS.data(), pair.PHSIN.data(),
         v.data(), peak, work);
    TIME(2, mv.FC1, mv.NF1, mv.FC2, mv.NF2, tm, in.pi, pair.PHCOS.data(), pair.PHSIN.data(),
         d.data(), peak, work);
    Scale(v, in.vel_factor, pair.PKV);
    Scale(d, in.dis_factor, pair.PKD);
  }
  if (velocity) {
    CheckRecord(in.deck, "velocity", mv, tm, v.data(), pair.PKV);
    WriteOneHistory(in, report, HistoryKind::kVelocity, pair.names.V, tm, pair.PKV, v.data());
  }
  if (displacement) {
    CheckRecord(in.deck, "displacement", mv, tm, d.data(), pair.PKD);
    WriteOneHistory(in, report, HistoryKind::kDisplacement, pair.names.D, tm, pair.PKD, d.data());
  }
  if (results != nullptr) {
    if (velocity) results->vel2 = v;
    if (displacement) results->dis2 = d;
  }
}

void ReadPairComponent(const std::string& file, const std::string& deck, OutputFile& report,
                       MAINVARS& mv, TMDATA& tm1, RunWarnings& warnings, PairRun& pair) {
  if (mv.KEY5 >= 0) {
    throw ArgumentError(
        "--pair matches the deck's seed file with a second component, and " + deck +
        (mv.KEY5 == 0 ? " makes no record (KEY5 = 0)" : " uses a built-in seed (KEY5 > 0)"));
  }
  pair.file = file;
  std::vector<float> second = IsPeerLayout(file) ? ReadPeerComponent(file, mv.SEEDPATH, tm1.DT)
                                                 : ReadLayoutComponent(file, mv, tm1.NPIA);
  if (second.size() > static_cast<size_t>(MAXT)) second.resize(static_cast<size_t>(MAXT));
  const auto n2 = static_cast<int32_t>(second.size());
  if (n2 != tm1.NPIA) {
    warnings.Add("the two components of the pair differ in length (" + mv.SEEDPATH + ": " +
                 std::to_string(tm1.NPIA) + " samples, " + file + ": " + std::to_string(n2) +
                 "); their common length of " + std::to_string(std::min(n2, tm1.NPIA)) +
                 " samples is used");
  }
  tm1.NPIA = std::min(n2, tm1.NPIA);
  SizeTransform(mv, tm1);
  pair.tm = std::make_unique<TMDATA>();
  TMDATA& tm2 = *pair.tm;
  tm2.NPIA = tm1.NPIA;
  tm2.NPT = tm1.NPT;
  tm2.NPT2 = tm1.NPT2;
  tm2.NP2 = tm1.NP2;
  tm2.NF = tm1.NF;
  tm2.DT = tm1.DT;
  std::copy(second.begin(), second.begin() + tm1.NPIA, tm2.ACC.begin());
  pair.PHCOS.assign(kMaxBins, 0.0f);
  pair.PHSIN.assign(kMaxBins, 0.0f);
  pair.THOUT.assign(MAXT, 0.0f);
  pair.seed1.assign(tm1.ACC.begin(), tm1.ACC.begin() + tm1.NPIA);
  pair.seed2.assign(tm2.ACC.begin(), tm2.ACC.begin() + tm2.NPIA);
  WriteComponentLine(report, file, tm2.NPIA, tm2.DT);
}

void PairTimeDomain(const TdInputs& in, const TreatmentChoice& treat, const SPDATA& sp,
                    FREQLIST& fl, TMDATA& tm1, BLANK& bl, const PIDATA& pi, TimeWork& work,
                    PairRun& pair, float& PKA, PairWarnings& warn) {
  pair.seed_spectra = PairSpectraOf(sp, fl, in.NTARG, pair.seed1.data(), pair.seed2.data(),
                                    static_cast<int32_t>(pair.seed1.size()), tm1.DT);
  pair.c1 = PairComponent{&tm1, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), 0.0f, {}};
  pair.c2 = PairComponent{
      pair.tm.get(), pair.PHCOS.data(), pair.PHSIN.data(), pair.THOUT.data(), 0.0f, {}};
  PairTimeDomainIteration(in, treat, pair.kind, sp, fl, pair.seed_spectra, pair.c1, pair.c2, pi,
                          work, pair.spectra, warn);
  PKA = pair.c1.PKA;
}

void WritePairListing(OutputFile& report, const SPDATA& sp, const FREQLIST& fl, int32_t NTARG,
                      const PairRun& pair) {
  const bool sa = NTARG > 0;
  const char* rotd = pair.kind == RotDKind::kRotD50 ? "ROTD50" : "ROTD100";
  static const Format kHead = Format::Parse("(/, /, 5X, A, /)");
  const std::string title = std::string("*** PAIR OF HORIZONTAL COMPONENTS: ") + rotd +
                            " IS MATCHED TO THE TARGET (" + (sa ? "SA, G" : "SV, CM/S") + ")";
  report.Write(kHead, {std::string_view(title)});
  report.WriteText(
      "   NO.   FREQ(HZ)  PERIOD(S)     TARGET    ROTD100     ROTD50      RATIO     COMP 1     "
      "COMP 2\n");
  static const Format kRow = Format::Parse("(1X, I5, 2F11.4, 5E11.4, E11.4)");
  const std::vector<double>& nn = RotDOfKind(pair.spectra, pair.kind);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    const double t = static_cast<double>(fl.TSV[i]);
    const float ratio = t > 0.0 ? static_cast<float>(nn[i] / t) : 0.0f;
    report.Write(
        kRow,
        {k - 2, fl.FREQ[i], sp.PERIOD[i], fl.TSV[i], static_cast<float>(pair.spectra.rotd100[i]),
         static_cast<float>(pair.spectra.rotd50[i]), ratio,
         static_cast<float>(pair.spectra.comp1[i]), static_cast<float>(pair.spectra.comp2[i])});
  }
}

std::string SecondName(const std::string& name, const std::string& base) {
  return base + "_2" + name.substr(std::min(base.size(), name.size()));
}

double CorrelationOf(const float A[], const float B[], int32_t N) {
  const double ma = Mean(A, N), mb = Mean(B, N);
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (int32_t j = 0; j < N; ++j) {
    const double a = static_cast<double>(A[j]) - ma, b = static_cast<double>(B[j]) - mb;
    ab += a * b;
    aa += a * a;
    bb += b * b;
  }
  return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

void CompletePairResults(const PairRun& pair, const SPDATA& sp, int32_t NTARG, RunResults& r) {
  r.pair = true;
  r.rotd_percent = pair.kind == RotDKind::kRotD50 ? 50 : 100;
  r.seed2 = pair.file;
  r.rotd50 = Narrowed(pair.spectra.rotd50, sp.NFREQ);
  r.rotd100 = Narrowed(pair.spectra.rotd100, sp.NFREQ);
  r.seed_rotd50 = Narrowed(pair.seed_spectra.rotd50, sp.NFREQ);
  r.seed_rotd100 = Narrowed(pair.seed_spectra.rotd100, sp.NFREQ);
  r.td2 = Narrowed(pair.spectra.comp2, sp.NFREQ);
  (void)NTARG;
  if (r.has_target) {
    r.ratio = SpectralRatios(r.rotd_percent == 50 ? r.rotd50 : r.rotd100, r.target);
  }
  const int32_t n = pair.tm->NPT;
  r.acc2.assign(pair.c2.THOUT, pair.c2.THOUT + n);
  r.PKA2 = pair.c2.PKA;
  r.PKV2 = pair.PKV;
  r.PKD2 = pair.PKD;
  const auto ns = static_cast<int32_t>(pair.seed2.size());
  r.seed2_duration = AriasOf(pair.seed2.data(), ns, r.DT).duration;
  r.record2_duration = AriasOf(r.acc2.data(), n, r.DT).duration;
  r.husid_gap2 = LargestHusidGap(pair.seed2.data(), ns, r.acc2.data(), n);
  r.baseline_change2 = pair.c2.baseline.largest_change;
  const RestIntegrals rest = IntegrateFromRest(r.acc2.data(), n, r.DT);
  r.rest2_end_velocity = rest.end_velocity;
  r.rest2_end_displacement = rest.end_displacement;
  r.seed_correlation = CorrelationOf(pair.seed1.data(), pair.seed2.data(), ns);
  r.record_correlation = CorrelationOf(pair.c1.THOUT, pair.c2.THOUT, n);
}

}  // namespace rvtmatch
