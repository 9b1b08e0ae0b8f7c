#include "run/sequence.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/kernel_path.h"
#include "common/large_block.h"
#include "common/limits.h"
#include "common/two_part.h"
#include "output/check_text.h"
#include "output/family.h"
#include "output/histories.h"
#include "output/listings.h"
#include "output/pages.h"
#include "run/deck.h"
#include "run/derived.h"
#include "run/design.h"
#include "run/option_files.h"
#include "run/overwrite.h"
#include "run/pair_run.h"
#include "run/results.h"
#include "run/seed.h"
#include "run/seed_checks.h"
#include "run/stage_checks.h"
#include "run/target_file.h"
#include "run/warnings.h"
#include "rvt/rvtstage.h"
#include "textio/lines.h"
#include "textio/outfile.h"
#include "timedomain/baseline.h"
#include "timedomain/histories.h"
#include "timedomain/tditer.h"
#include "timedomain/time.h"

namespace rvtmatch {
namespace {

// The channels that stay open across steps, and what the run keeps for the
// outputs asked for by options.
struct Channels {
  LineReader deck;
  OutputFile report;
  FamilyFiles family;
  FileFamily names;
  RunResults* results;        // null unless asked for
  Existing existing;          // what creating a family file does with a name on disk
  const RunChoices& choices;  // the options of the run
  BaselineResult correction = {};
  std::string freq;                 // the frequency data file, for messages
  std::vector<float> seed;          // the seed as read (g), NPIA samples, for the results
  RunWarnings* warnings = nullptr;  // the run's warnings
  const PsdTable* psd = nullptr;    // its minimum PSD; null without one
  std::vector<double> written;      // the acceleration record as written (g)
  CheckVerdict verdict;             // of the check asked for
  PairRun* pair = nullptr;          // the second component; null for one
  // The factors that normalised the first velocity and displacement
  // syntheses (a pair's second records take the same).
  float vel_factor = 1.0f, dis_factor = 1.0f;
};

// The run's large blocks in one allocation (common/large_block.h): together
// they take fewer fresh pages to clear than apart.
struct RunBlocks {
  RunContext ctx;
  TimeWork work;
};

std::vector<float> Copy(const float* values, int32_t n) {
  return std::vector<float>(values, values + (n > 0 ? n : 0));
}

// Whether something, a link included, bears the name. A name holding a NUL
// is left to the creation of the file, which refuses it.
bool OnDisk(const std::string& name) {
  struct stat info {};
  return name.find('\0') == std::string::npos && ::lstat(name.c_str(), &info) == 0;
}

// The hint that ends a message whose files (one: `it`) stand in the way of
// a rerun.
std::string RerunHint(const RunRequest& request, const char* them) {
  return std::string("remove ") + them + " or rerun with " + request.overwrite_spelling;
}

// Every output name of the run, checked before its data files are made:
// the report's name is none of them and not the seed's; without
// --overwrite none exists yet, with it each is a regular file or a link
// that is no input. A refusal removes the report begun: nothing is left.
void CheckOutputNames(const RunRequest& request, const MAINVARS& mv, const FileFamily& names,
                      Channels& ch) {
  const RunFiles& files = request.files;
  const RunChoices& choices = request.choices;
  std::vector<std::pair<std::string, const char*>> outputs = {
      {names.R, "random-vibration data file"}};
  if (mv.KEY5 != 0) {
    outputs.push_back({names.S, "oscillator data file"});
    outputs.push_back({names.A, "acceleration record"});
    if (mv.KEY6 == 1 || mv.KEY6 == 3) outputs.push_back({names.V, "velocity record"});
    if (mv.KEY6 == 2 || mv.KEY6 == 3) outputs.push_back({names.D, "displacement record"});
  }
  const std::string base = BaseName(mv.TITLE2);
  const OptionFileNames option_names =
      NameOptionFiles(OptionFilesOf(choices), base, mv.KEY5, mv.KEY6);
  for (const std::string& name : option_names.All()) {
    outputs.push_back({name, "file of an option"});
  }
  // A pair's second component has its records under BASE_2.
  if (choices.pair) {
    for (const std::string* name :
         {&names.A, &names.V, &names.D, &option_names.AT2, &option_names.VT2, &option_names.DT2}) {
      const bool written = std::any_of(outputs.begin(), outputs.end(),
                                       [&](const auto& o) { return o.first == *name; });
      if (written && !name->empty()) {
        outputs.push_back({SecondName(*name, base), "second component's file"});
      }
    }
  }
  const std::string seed = mv.KEY5 != 0 ? mv.SEEDPATH : std::string();
  const RunInput inputs[] = {{files.deck, "the input deck"},
                             {files.freq, "the frequency data file"},
                             {seed, "the seed accelerogram"},
                             {choices.pair_file, "the second component"}};
  try {
    for (const RunInput& input : {inputs[2], inputs[3]}) {
      if (!input.path.empty() && SameFile(files.report, input.path)) {
        throw Failure("the report '" + files.report + "' is " + input.what + " '" + input.path +
                      "', which is never replaced; choose another report name");
      }
    }
    for (const auto& [name, what] : outputs) {
      if (SameFile(files.report, name)) {
        throw Failure("the report '" + files.report + "' bears the name of the run's " + what +
                      " '" + name + "'; choose another report name");
      }
    }
    for (const auto& [name, what] : outputs) {
      if (choices.overwrite) {
        RefuseToReplaceInput(name, inputs);
      } else if (OnDisk(name)) {
        throw Failure("output file '" + name + "' already exists (the run's " + what + "); " +
                      RerunHint(request, "it"));
      }
    }
  } catch (const Failure&) {
    ch.report.Discard();
    throw;
  }
}

// The target of --target for the deck just read; a table read before.
std::optional<DesignTarget> TargetOfRun(const std::optional<TargetChoice>& target,
                                        const std::optional<DesignTarget>& table,
                                        const MAINVARS& mv) {
  if (!target || table) return table;
  return DesignTarget::OfCode(*target, static_cast<double>(mv.DAMPPCT));
}

// The target of --target, parsed once; a table is read before the report
// is created.
struct RunTarget {
  std::optional<TargetChoice> choice;
  std::optional<DesignTarget> table;
};

void ReadInputs(const RunRequest& request, const RunTarget& target, RunContext& ctx, Channels& ch) {
  const RunFiles& files = request.files;
  MAINVARS& mv = ctx.main;
  ReadDeckHead(ch.deck, mv, ctx.fadata);
  ch.warnings->Add(DampingPercentWarning(ch.deck.name(), mv.DAMPPCT));
  WriteFirstPage(ch.report, mv, ctx.fadata);
  WriteKeyDescriptions(ch.deck, ch.report, mv, ctx.fadata, ctx.smdata, ctx.amdata);
  DeriveSourceAndPath(mv, ctx.fadata, ctx.spdata, ctx.pidata);
  CheckSourceAndPath(ch.deck.name(), mv, ctx.fadata);
  WriteDerivedLines(ch.report, mv);

  SetSeedDefaults(mv, ctx.tmdata, ctx.list, ctx.spdata);
  ReadSeed(ch.deck, ch.report, request.catalogue_dirs, mv, ctx.list, ctx.tmdata, ctx.spdata);
  if (mv.KEY5 != 0) {
    CheckOscillatorsForSynthesis(files.freq, mv, ctx.list, ctx.spdata, ctx.tmdata);
    CheckSeedServes(files.freq, mv, ctx.list, ctx.spdata, ctx.tmdata);
    ch.warnings->Add(SeedEnergyWarning(mv, ctx.tmdata));
  }
  if (mv.KEY5 == 0) {
    mv.NIT1 = 0;
    mv.NITT = 0;
  } else {
    ReadControls(ch.deck, ch.report, mv);
    if (mv.NITT != 0) {
      const std::optional<DesignTarget> design = TargetOfRun(target.choice, target.table, mv);
      ReadDesignSpectrum(ch.deck, ch.report, mv, ctx.list, ctx.spdata, design ? &*design : nullptr);
      ch.warnings->Add(DesignCoverageWarning(mv, ctx.list, ctx.spdata));
    }
  }

  if (ch.choices.check && (mv.KEY5 == 0 || mv.NITT == 0)) {
    throw ArgumentError(std::string("--check judges the acceleration record against the design "
                                    "spectrum, and ") +
                        files.deck +
                        (mv.KEY5 == 0 ? " makes no record (KEY5 = 0)"
                                      : " reads no design spectrum (NIT1 = NIT2 = 0)"));
  }
  ch.names = ComposeFamily(mv.TITLE2, mv.NIT1, mv.NITT);
  CheckOutputNames(request, mv, ch.names, ch);
  CreateFamily(ch.report, mv.KEY5, mv.KEY6, ch.names, ch.family, ch.existing);
  if (mv.KEY5 != 0) ReadFilterParameters(ch.deck, ch.report, mv);
  ch.warnings->Add(DeckLeftoverWarning(ch.deck, LastDeckRecord(mv, ctx.fadata)));
}

void RandomVibrationStage(RunContext& ctx, Channels& ch) {
  MAINVARS& mv = ctx.main;
  WriteComputedParameters(ch.report, mv, ctx.fadata);
  FinishSourceAndPath(mv, ctx.fadata, ctx.pidata);
  const bool matching = mv.NIT1 != 0 && mv.KEY5 != 0;
  if (matching || (mv.KEY5 != 0 && mv.NIT2 != 0))
    WarnIfListDoesNotAscend(*ch.warnings, ctx.list, ctx.spdata);

  RvtSetup(ctx.fadata, ctx.smdata, ctx.amdata, ctx.pidata, ctx.spdata, ctx.list, ctx.blank);
  CheckModelSpectrum(ch.deck.name(), mv, ctx.fadata, ctx.list, ctx.spdata, ctx.blank);
  if (ch.results != nullptr) {
    ch.results->model_fas = OscillatorEntries(ctx.list.FAS, ctx.spdata.NFREQ);
  }
  WritePeakTableHeader(ch.report);
  std::vector<int32_t> zero_entries;
  for (int32_t pass = 0; pass <= mv.NIT1; ++pass) {
    RvtPass(ctx.spdata, mv.DRVT, ctx.pidata.TWOPI, ctx.list, ctx.blank, ctx.fnx, mv.PEAK);
    CheckRvtPass(ch.deck.name(), ch.freq, pass, mv, ctx.list, ctx.spdata);
    WritePeakTableRow(ch.report, pass, mv.PEAK);
    if (ch.results != nullptr) ch.results->passes.push_back(mv.PEAK);
    if (matching) RvtUpdateRatios(ctx.spdata, mv.NTARG, ctx.list, ctx.blank, zero_entries);
  }
  WarnZeroResponses(*ch.warnings, "random-vibration", zero_entries, ctx.list);

  WriteFlagNote(ch.report);
  const ListingInputs in{mv.TITLE1, ctx.spdata.DAMP, ctx.spdata.NFREQ,
                         mv.NIT1,   mv.NTARG,        mv.TSVMAX};
  WriteRvtListing(ch.report, ch.family.R, in, ctx.list, ctx.spdata);
}

// What the run asks of its records in the time-domain passes: with a check
// asked for, the wavelet finish of the seed's character aims at passing it
// (for srp371 a level a little above the target, so that stretches below
// it stay short), not only at the target; with baseline the record is
// rounded to the digits it is written with, so that the samples written
// are the samples integrated and matched.
TreatmentChoice TreatmentsAsked(const MAINVARS& mv, const Channels& ch) {
  TreatmentChoice t;
  t.baseline = ch.choices.baseline;
  t.preserve_seed = ch.choices.preserve_seed;
  t.written_digits = kHistoryDigits;
  t.design = {mv.TFREQ.data(), mv.TVAL.data(), std::abs(mv.NTARG)};
  const RunChoices& c = ch.choices;
  if (t.preserve_seed && c.check) {
    t.aim.level = MatchAimOf(CheckRuleOf(c.check_name, c.band_lo, c.band_hi)).level;
  }
  return t;
}

void TimeDomainStage(RunContext& ctx, Channels& ch, TimeWork& work) {
  MAINVARS& mv = ctx.main;
  const TdInputs in{mv.NIT1, mv.NIT2, mv.NTARG, mv.FACTA, mv.PEAK.AMAX, mv.F1,
                    mv.DF,   mv.FC1,  mv.FC2,   mv.NF1,   mv.NF2};
  const TreatmentChoice treat = TreatmentsAsked(mv, ch);
  if (ch.results != nullptr) {
    ch.seed = Copy(ctx.tmdata.ACC.data(), ctx.tmdata.NPIA);
    ch.results->preserve_seed = treat.preserve_seed;
  }
  TdWarnings warn;
  if (ch.pair != nullptr) {
    PairWarnings pw;
    PairTimeDomain(in, treat, ctx.spdata, ctx.list, ctx.tmdata, ctx.blank, ctx.pidata, work,
                   *ch.pair, mv.PKA, pw);
    warn.zero_response_entries = pw.zero_response_entries;
    warn.zero_peak = pw.zero_peak;
    ch.correction = ch.pair->c1.baseline;
  } else {
    const BaselineTreatment* baseline = nullptr;
    TreatmentChain treatments = ChainOf(treat, mv.NIT2, &baseline);
    TimeDomainIteration(in, ctx.spdata, ctx.list, ctx.tmdata, ctx.blank, ctx.pidata, work,
                        treatments, mv.PKA, warn);
    if (baseline != nullptr) ch.correction = baseline->output_correction();
  }
  CheckTimeDomain(ch.deck.name(), ch.freq, mv, ctx.list, ctx.spdata, ctx.tmdata, ctx.blank);
  WarnZeroResponses(*ch.warnings, "time-domain", warn.zero_response_entries, ctx.list);
  if (ch.results != nullptr) {
    ch.results->bin_freq = Copy(ctx.tmdata.FBIN.data(), ctx.tmdata.NF);
    ch.results->modulus = Copy(ctx.tmdata.AMOD.data(), ctx.tmdata.NF);
  }
  if (warn.zero_peak) WarnZeroPeak(*ch.warnings, "acceleration");
  const ListingInputs listing{mv.TITLE1, ctx.spdata.DAMP, ctx.spdata.NFREQ,
                              mv.NITT,   mv.NTARG,        mv.TSVMAX};
  WriteSdfListing(ch.report, ch.family.S, listing, ctx.list, ctx.spdata);
  if (ch.pair != nullptr) WritePairListing(ch.report, ctx.spdata, ctx.list, mv.NTARG, *ch.pair);
}

void WriteRecord(const TMDATA& tm, Channels& ch, HistoryKind kind, OutputFile& file,
                 const std::string& name, float peak, const float THOUT[]) {
  if (ch.results != nullptr) {
    std::vector<float>& keep = kind == HistoryKind::kAcceleration ? ch.results->acc
                               : kind == HistoryKind::kVelocity   ? ch.results->vel
                                                                  : ch.results->dis;
    keep = Copy(THOUT, tm.NPT);
  }
  WriteHistoryReportBlock(ch.report, kind, name, tm.NPT, tm.DT, peak);
  WriteHistoryFileBody(file, kind, tm.NPT, tm.DT, peak, THOUT);
}

// The ratios of the peaks: VMAX / AMAX in cm/s per g, and the shape number
// AMAX * DMAX / VMAX^2 with AMAX in cm/s^2. A zero denominator prints 0 with
// a warning rather than an undefined number.
void WritePeakRatios(Channels& ch, OutputFile& report, bool velocity, bool displacement, float PKA,
                     float PKV, float PKD) {
  if (!velocity) return;
  float ratio = 0.0f;
  if (PKA != 0.0f) {
    ratio = PKV / PKA;
  } else {
    WarnZeroRatio(*ch.warnings, "acceleration", "VMAX / AMAX");
  }
  CheckPeakRatio(ch.deck.name(), "VMAX / AMAX", ratio, PKA, PKV, PKD);
  WriteVelocityRatio(report, ratio);
  if (!displacement) return;
  float shape = 0.0f;
  if (PKV != 0.0f) {
    shape = PKA * PKD * kGravity / (PKV * PKV);
  } else {
    WarnZeroRatio(*ch.warnings, "velocity", "AMAX * DMAX / (VMAX * VMAX)");
  }
  CheckPeakRatio(ch.deck.name(), "AMAX * DMAX / (VMAX * VMAX)", shape, PKA, PKV, PKD);
  WriteShapeRatio(report, shape);
}

// The periodic velocity and displacement syntheses of the modulus, each
// normalised by its own factor.
void SynthesisedRecords(RunContext& ctx, Channels& ch, TimeWork& work, bool velocity,
                        bool displacement) {
  MAINVARS& mv = ctx.main;
  TMDATA& tm = ctx.tmdata;
  BLANK& bl = ctx.blank;
  ScaleModulusToCmPerSec(tm);
  if (velocity) {
    TIME(1, mv.FC1, mv.NF1, mv.FC2, mv.NF2, tm, ctx.pidata, bl.PHCOS.data(), bl.PHSIN.data(),
         bl.THOUT.data(), mv.PKV, work);
    WriteHistoryFileHead(ch.family.V, HistoryKind::kVelocity, mv.TITLE1, mv.NITT);
    if (mv.FACTV != 0.0f) {
      const float target = mv.FACTV > 0.0f ? mv.FACTV : mv.PEAK.VMAX;
      const float raw = mv.PKV;
      if (!NormalizeToTarget(bl.THOUT.data(), tm.NPT, target, mv.PKV))
        WarnZeroPeak(*ch.warnings, "velocity");
      if (raw != 0.0f) ch.vel_factor = mv.PKV / raw;
    }
    CheckRecord(ch.deck.name(), "velocity", mv, tm, bl.THOUT.data(), mv.PKV);
    WriteRecord(tm, ch, HistoryKind::kVelocity, ch.family.V, ch.names.V, mv.PKV, bl.THOUT.data());
  }
  if (displacement) {
    TIME(2, mv.FC1, mv.NF1, mv.FC2, mv.NF2, tm, ctx.pidata, bl.PHCOS.data(), bl.PHSIN.data(),
         bl.THOUT.data(), mv.PKD, work);
    WriteHistoryFileHead(ch.family.D, HistoryKind::kDisplacement, mv.TITLE1, mv.NITT);
    const float raw = mv.PKD;
    if (!NormalizeDisplacement(bl.THOUT.data(), tm.NPT, mv.FACTD, mv.PEAK.AMAX, mv.PKA, mv.PKD)) {
      WarnZeroPeak(*ch.warnings, "displacement");
    }
    if (raw != 0.0f) ch.dis_factor = mv.PKD / raw;
    CheckRecord(ch.deck.name(), "displacement", mv, tm, bl.THOUT.data(), mv.PKD);
    WriteRecord(tm, ch, HistoryKind::kDisplacement, ch.family.D, ch.names.D, mv.PKD,
                bl.THOUT.data());
  }
}

// The velocity and displacement records of a baseline-corrected run: the
// integrals from rest of the acceleration record in THOUT, which stays.
void IntegratedRecords(RunContext& ctx, Channels& ch, bool velocity, bool displacement) {
  MAINVARS& mv = ctx.main;
  const TMDATA& tm = ctx.tmdata;
  std::vector<float> v(static_cast<size_t>(tm.NPT)), d(v.size());
  IntegrateFromRest(ctx.blank.THOUT.data(), tm.NPT, tm.DT, v.data(), d.data());
  if (velocity) {
    mv.PKV = PeakAbsolute(v.data(), tm.NPT);
    CheckRecord(ch.deck.name(), "velocity", mv, tm, v.data(), mv.PKV);
    WriteHistoryFileHead(ch.family.V, HistoryKind::kVelocity, mv.TITLE1, mv.NITT);
    WriteRecord(tm, ch, HistoryKind::kVelocity, ch.family.V, ch.names.V, mv.PKV, v.data());
  }
  if (displacement) {
    mv.PKD = PeakAbsolute(d.data(), tm.NPT);
    CheckRecord(ch.deck.name(), "displacement", mv, tm, d.data(), mv.PKD);
    WriteHistoryFileHead(ch.family.D, HistoryKind::kDisplacement, mv.TITLE1, mv.NITT);
    WriteRecord(tm, ch, HistoryKind::kDisplacement, ch.family.D, ch.names.D, mv.PKD, d.data());
  }
}

// Without the correction: a record that drifts when integrated from rest
// earns one warning naming the option that prevents it. The yardstick is
// the peak of the displacement record written, or when none is written the
// peak of the displacement from rest about its straight line from rest to
// its end.
void WarnIfDrifting(RunWarnings& out, const RunContext& ctx, bool displacement,
                    const RestIntegrals& rest) {
  double yardstick = displacement ? static_cast<double>(ctx.main.PKD) : 0.0;
  if (!displacement) {
    const TMDATA& tm = ctx.tmdata;
    std::vector<float> d(static_cast<size_t>(tm.NPT));
    IntegrateFromRest(ctx.blank.THOUT.data(), tm.NPT, tm.DT, nullptr, d.data());
    const double last = tm.NPT > 1 ? static_cast<double>(tm.NPT - 1) : 1.0;
    for (int32_t j = 0; j < tm.NPT; ++j) {
      const double line = rest.end_displacement * static_cast<double>(j) / last;
      yardstick =
          std::max(yardstick, std::fabs(static_cast<double>(d[static_cast<size_t>(j)]) - line));
    }
  }
  if (std::fabs(rest.end_displacement) > 0.1 * yardstick) {
    WarnDrift(out, rest.end_velocity, rest.end_displacement);
  }
}

void TimeHistoryOutputs(RunContext& ctx, Channels& ch, TimeWork& work) {
  MAINVARS& mv = ctx.main;
  WriteHistoryHeading(ch.report, mv.TITLE1);
  if (ch.choices.preserve_seed) WriteSeedEnvelopeLine(ch.report);
  if (ch.choices.baseline) {
    WriteBaselineLine(ch.report, ch.correction.largest_change, ch.correction.end_velocity,
                      ch.correction.end_displacement);
  }
  CheckPeakFits(ch.deck.name(), "acceleration", mv, mv.PKA);
  WriteHistoryFileHead(ch.family.A, HistoryKind::kAcceleration, mv.TITLE1, mv.NITT);
  WriteRecord(ctx.tmdata, ch, HistoryKind::kAcceleration, ch.family.A, ch.names.A, mv.PKA,
              ctx.blank.THOUT.data());
  if (mv.NITT != 0) ch.written = AsWritten(ctx.blank.THOUT.data(), ctx.tmdata.NPT);
  const RestIntegrals rest =
      IntegrateFromRest(ctx.blank.THOUT.data(), ctx.tmdata.NPT, ctx.tmdata.DT);
  if (ch.results != nullptr) {
    ch.results->baseline = ch.choices.baseline;
    ch.results->baseline_change = ch.correction.largest_change;
    ch.results->rest_end_velocity = rest.end_velocity;
    ch.results->rest_end_displacement = rest.end_displacement;
  }
  const bool velocity = mv.KEY6 == 1 || mv.KEY6 == 3;
  const bool displacement = mv.KEY6 == 2 || mv.KEY6 == 3;
  if (ch.choices.baseline) {
    if (mv.KEY6 != 0) IntegratedRecords(ctx, ch, velocity, displacement);
  } else {
    if (mv.KEY6 != 0) SynthesisedRecords(ctx, ch, work, velocity, displacement);
    WarnIfDrifting(*ch.warnings, ctx, displacement, rest);
  }
  WritePeakRatios(ch, ch.report, velocity, displacement, mv.PKA, mv.PKV, mv.PKD);
}

std::span<const double> SecondWritten(const Channels& ch) {
  return ch.pair != nullptr ? std::span<const double>(ch.pair->written) : std::span<const double>();
}

bool RotD50Asked(const Channels& ch) {
  return ch.pair != nullptr && ch.pair->kind == RotDKind::kRotD50;
}

// A pair's second component, read after the seed; a pair needs a design
// spectrum to match.
void ReadSecondComponent(const RunRequest& request, RunContext& ctx, Channels& ch) {
  const RunFiles& files = request.files;
  if (ctx.main.KEY5 < 0 && ctx.main.NITT == 0) {
    throw ArgumentError("--pair matches a pair to the design spectrum, and " + files.deck +
                        " reads none (NIT1 = NIT2 = 0)");
  }
  ReadPairComponent(request.choices.pair_file, files.deck, ch.report, ctx.main, ctx.tmdata,
                    *ch.warnings, *ch.pair);
  ch.pair->kind = request.choices.rotd_percent == 50 ? RotDKind::kRotD50 : RotDKind::kRotD100;
}

// The second component's records, after the first's.
void SecondComponentOutputs(const RunFiles& files, RunContext& ctx, Channels& ch, TimeWork& work) {
  const SecondComponentInputs in{files.deck,    ctx.main,      ctx.pidata, ch.choices.baseline,
                                 ch.vel_factor, ch.dis_factor, ch.existing};
  WriteSecondComponent(in, ch.report, work, *ch.pair, ch.results);
}

// The acceleration record written, judged at 100 points per decade: by the
// check asked for, whose section goes to the report, or else against a wide
// band whose breach earns one warning.
void JudgeWrittenRecord(const RunContext& ctx, Channels& ch) {
  if (ctx.main.NITT == 0) return;
  const RunChoices& o = ch.choices;
  if (o.check) {
    const CheckRule rule = CheckRuleOf(o.check_name, o.band_lo, o.band_hi);
    ch.verdict =
        CheckWrittenRecord(rule, o, ctx, ch.written, ch.psd, SecondWritten(ch), RotD50Asked(ch));
    WriteCheckSection(ch.report, ch.verdict);
    return;
  }
  const CheckRule wide = CheckRuleOf(CheckName::kBand, kWarnBandLo, kWarnBandHi);
  ch.warnings->Add(DenseMatchWarning(
      CheckWrittenRecord(wide, o, ctx, ch.written, nullptr, SecondWritten(ch), RotD50Asked(ch))));
}

// Ends the files that a failure cut short and says what the run leaves
// behind, for its message: the report when it took its name (a previous
// report is kept whole instead), and the data files completed and named by
// this run, never a file another run wrote under the same name.
std::string LeftBehind(Channels& ch, const RunRequest& request) {
  const RunFiles& files = request.files;
  // The cut data files go first: the space they free on a full disk lets
  // the report keep more of what was written.
  std::string data;
  for (OutputFile* f : {&ch.family.R, &ch.family.S, &ch.family.A, &ch.family.V, &ch.family.D}) {
    f->EndCut();
    if (f->named()) data += " " + f->path();
  }
  const bool report_named = ch.report.EndCut();
  std::string list = report_named ? ch.report.path() + data : data.substr(data.empty() ? 0 : 1);
  std::string text;
  if (!report_named && !ch.report.path().empty() && OnDisk(files.report)) {
    text = "; the report '" + files.report + "' on disk is kept as it was";
  }
  if (list.empty()) return text + "; no file was created";
  text += "; files created before the failure: " + list;
  if (!request.choices.overwrite) text += "; " + RerunHint(request, "them");
  return text;
}

// The files written, report first, in order.
void RecordFilesWritten(const RunFiles& files, const RunContext& ctx, const FileFamily& names,
                        RunResults& results) {
  results.files = {files.report, names.R};
  if (ctx.main.KEY5 == 0) return;
  results.files.push_back(names.S);
  results.files.push_back(names.A);
  if (ctx.main.KEY6 == 1 || ctx.main.KEY6 == 3) results.files.push_back(names.V);
  if (ctx.main.KEY6 == 2 || ctx.main.KEY6 == 3) results.files.push_back(names.D);
}

// The second component's files, after the first's.
void AddSecondFiles(const RunContext& ctx, const PairRun& pair, RunResults& results) {
  results.files.push_back(pair.names.A);
  if (ctx.main.KEY6 == 1 || ctx.main.KEY6 == 3) results.files.push_back(pair.names.V);
  if (ctx.main.KEY6 == 2 || ctx.main.KEY6 == 3) results.files.push_back(pair.names.D);
}

}  // namespace

CheckVerdict RunSequence(const RunRequest& request, RunResults* results) {
  const RunFiles& files = request.files;
  const RunChoices& choices = request.choices;
  // A report needs a name: an empty one would fail only after the whole run.
  if (files.report.find_first_not_of(' ') == std::string::npos) {
    throw Failure("the report (output data file) name is empty; give the name of the report");
  }
  ChooseKernelPath(choices.straightforward ? KernelPath::kStraightforward : KernelPath::kFast);
  StartTwoPartHelper();  // the kernels' second core, started while the inputs are read
  LineReader deck = LineReader::Open(files.deck);
  LargePtr<RunBlocks> blocks = MakeLarge<RunBlocks>();
  RunContext& ctx = blocks->ctx;
  {
    LineReader freq = LineReader::Open(files.freq);
    ReadFrequencyFile(freq, ctx.list, ctx.spdata);
  }
  RunTarget target;
  if (choices.target) target.choice = ParseTargetChoice(choices.target_text);
  if (target.choice && target.choice->kind == TargetKind::kTable) {
    target.table = ReadTargetTable(target.choice->file);
  }
  RunWarnings warnings(!request.for_caller);
  warnings.Add(PeakEntriesWarning(files.freq, ctx.list, ctx.spdata));
  std::optional<PsdTable> psd;
  if (choices.min_psd) psd = ReadPsdTable(choices.min_psd_file);
  const Existing existing = choices.overwrite ? Existing::kReplace : Existing::kRefuse;
  if (choices.overwrite) {
    if (const char* kind = NonFileKind(files.report)) {
      throw Failure("--overwrite does not replace '" + files.report + "': it is " + kind +
                    ", not a report");
    }
    const RunInput inputs[] = {{files.deck, "the input deck"},
                               {files.freq, "the frequency data file"}};
    RefuseToReplaceInput(files.report, inputs);
    RefuseToReplaceNonReport(files.report);
  } else if (OnDisk(files.report)) {
    throw Failure("output file '" + files.report + "' already exists (the report); " +
                  RerunHint(request, "it"));
  }
  // On a failure the report is named with what was written up to it; the
  // data files, dropped first, leave nothing behind.
  Channels ch{std::move(deck),
              OutputFile::CreateNew(files.report, existing, Unfinished::kKeep),
              {},
              {},
              results,
              existing,
              choices,
              {},
              files.freq,
              {},
              &warnings,
              psd ? &*psd : nullptr,
              {},
              {}};
  std::unique_ptr<PairRun> pair;
  if (choices.pair) {
    pair = std::make_unique<PairRun>();
    ch.pair = pair.get();
  }
  try {
    ReadInputs(request, target, ctx, ch);
    if (ch.pair != nullptr) ReadSecondComponent(request, ctx, ch);
    RandomVibrationStage(ctx, ch);
    if (ctx.main.KEY5 != 0) {
      TimeDomainStage(ctx, ch, blocks->work);
      TimeHistoryOutputs(ctx, ch, blocks->work);
      if (ch.pair != nullptr) SecondComponentOutputs(files, ctx, ch, blocks->work);
      JudgeWrittenRecord(ctx, ch);
    }
    WriteClosingBanner(ch.report);
    ch.report.Close();
  } catch (Failure& e) {
    if (results != nullptr) results->warnings = warnings.texts();
    e.AddContext("", LeftBehind(ch, request));
    throw;
  }
  if (results != nullptr) {
    results->warnings = warnings.texts();
    RecordFilesWritten(files, ctx, ch.names, *results);
    CompleteResults(ctx, ch.seed, *results);
    if (ch.pair != nullptr && ctx.main.KEY5 != 0) {
      AddSecondFiles(ctx, *pair, *results);
      CompletePairResults(*pair, ctx.spdata, ctx.main.NTARG, *results);
    }
    results->check = ch.verdict;
  }
  return ch.verdict;
}

}  // namespace rvtmatch
