#include "suite/suite_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "common/blocks.h"
#include "common/error.h"
#include "output/family.h"
#include "output/peer.h"
#include "run/command_line.h"
#include "run/deck.h"
#include "run/pair_run.h"
#include "run/target_file.h"
#include "spectrum/response_spectrum.h"
#include "spectrum/spectrum_peaks.h"
#include "suite/deck_outline.h"
#include "suite/suite_files.h"
#include "suite/suite_options.h"
#include "suite/suite_runs.h"
#include "suite/suite_seed.h"
#include "textio/lines.h"

namespace rvtmatch {
namespace {

namespace fs = std::filesystem;

// The suite's set-up as judge.txt keeps it, one NAME=VALUE a line.
struct SuiteSetup {
  std::string target = "target.txt";  // a --target choice, or the table beside judge.txt
  double damping_percent = 5.0;
  double tlo = 0.0, thi = 0.0;          // the range
  double span_lo = 0.0, span_hi = 0.0;  // the periods shown
  bool scale_only = false;
  bool pairs = false;  // each member a pair, judged by its RotD100
};

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The oscillator frequencies (entries 3 on) of a frequency list.
std::vector<double> ListedOscillators(const std::string& path) {
  FREQLIST fl;
  SPDATA sp;
  LineReader in = LineReader::Open(path);
  ReadFrequencyFile(in, fl, sp);
  std::vector<double> f;
  for (int32_t j = 2; j < sp.NFREQ; ++j) f.push_back(static_cast<double>(fl.FREQ[j]));
  if (f.empty()) throw Failure("the frequency list " + path + " lists no oscillator");
  return f;
}

DesignTarget TargetOf(const SuiteOptions& o, const DeckOutline& d) {
  if (o.run.target)
    return ResolveTarget(ParseTargetChoice(o.run.target_text), static_cast<double>(d.DAMPPCT));
  if (d.NTARG <= 0) {
    throw Failure("the deck " + d.name +
                  " gives no design spectrum in SA (record 14) to judge by; give --target");
  }
  std::vector<TargetPoint> points;
  for (const DesignPoint& p : d.design) points.push_back({1.0 / p.freq_hz, p.sa_g});
  return DesignTarget::OfTable(d.name + " (record 14)", points);
}

std::vector<double> TargetAt(const DesignTarget& t, const std::vector<double>& periods) {
  std::vector<double> sa;
  for (const double T : periods) sa.push_back(t.At(T));
  return sa;
}

// The member of a pair: its RotD100 at the grid's periods (the spectrum
// command's double-precision oscillators rotated over 180 angles) and the
// larger of its components' PGAs.
SuiteMember MemberOfPair(const std::string& name, const SuiteRecord& r1, const SuiteRecord& r2,
                         const JudgePeriodGrid& g, double damping_percent) {
  const size_t n = std::min(r1.acc_g.size(), r2.acc_g.size());
  const std::span<const double> a1(r1.acc_g.data(), n), a2(r2.acc_g.data(), n);
  std::vector<SpectrumOscillator> oscillators;
  for (const double T : g.periods) oscillators.push_back({1.0 / T, damping_percent / 100.0});
  SuiteMember m{name, {}, 0.0};
  const std::vector<ResponsePeaks> peaks = CheckedResponsePeaks(
      GroundMotion{a1, a2, r1.dt}, oscillators, "the pair " + r1.path + " and " + r2.path);
  for (size_t k = 0; k < peaks.size(); ++k) {
    m.sa.push_back(SpectrumPointOf(oscillators[k].freq, peaks[k].rotd100).psa);
  }
  for (size_t i = 0; i < n; ++i) m.pga = std::max({m.pga, std::fabs(a1[i]), std::fabs(a2[i])});
  return m;
}

// The member of a record: its spectrum at the grid's periods and its PGA.
SuiteMember MemberOf(const std::string& name, const SuiteRecord& r, const JudgePeriodGrid& g,
                     double damping_percent) {
  std::vector<double> freqs;
  for (const double T : g.periods) freqs.push_back(1.0 / T);
  SuiteMember m{name, {}, 0.0};
  for (const ResponseSpectrumPoint& p :
       ResponseSpectrum(r.acc_g, r.dt, damping_percent / 100.0, freqs)) {
    m.sa.push_back(p.psa);
  }
  for (const double a : r.acc_g) m.pga = std::max(m.pga, std::fabs(a));
  return m;
}

void WriteText(const fs::path& path, const std::string& text, Existing existing) {
  OutputFile file = OutputFile::CreateNew(path.string(), existing);
  file.WriteText(text);
  file.Close();
}

std::string SetupText(const SuiteSetup& s) {
  return "target=" + s.target + "\ndamping_percent=" + Number(s.damping_percent) +
         "\nperiods=" + Number(s.tlo) + "," + Number(s.thi) + "\nspan=" + Number(s.span_lo) + "," +
         Number(s.span_hi) + "\nscale_only=" + (s.scale_only ? "1" : "0") +
         "\npairs=" + (s.pairs ? "1" : "0") + "\n";
}

SuiteSetup ReadSetup(const fs::path& path) {
  SuiteSetup s;
  LineReader in = LineReader::Open(path.string());
  std::string line;
  while (in.NextLine(line)) {
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq), value = eq == line.npos ? "" : line.substr(eq + 1);
    const size_t comma = value.find(',');
    const auto pair = [&](double& a, double& b) {
      a = std::strtod(value.substr(0, comma).c_str(), nullptr);
      b = comma == value.npos ? 0.0 : std::strtod(value.substr(comma + 1).c_str(), nullptr);
    };
    if (key == "target") s.target = value;
    if (key == "damping_percent") s.damping_percent = std::strtod(value.c_str(), nullptr);
    if (key == "periods") pair(s.tlo, s.thi);
    if (key == "span") pair(s.span_lo, s.span_hi);
    if (key == "scale_only") s.scale_only = value == "1";
    if (key == "pairs") s.pairs = value == "1";
  }
  if (!(s.tlo > 0.0 && s.tlo < s.thi && s.span_lo > 0.0 && s.span_lo <= s.span_hi)) {
    in.Fail("a set-up without its period range");
  }
  return s;
}

// A table target's points and its zero-period value, as --target FILE
// reads them.
std::string TargetTableText(const DesignTarget& t) {
  std::string text = "# " + t.Description() + "\n# period_s sa_g\n0 " + Number(t.At(0.0)) + "\n";
  for (const TargetPoint& p : t.table()) text += Number(p.period_s) + " " + Number(p.sa_g) + "\n";
  return text;
}

// What the console shows while the runs go: on a terminal one progress line
// (runs done, failed, time left), otherwise one line per finished run.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), terminal_(::isatty(2) == 1) {}
  void Finished(const std::string& label, const SuiteRunOutcome& o) {
    ++done_;
    if (!o.ok) ++failed_;
    if (!o.ok)
      std::fprintf(stderr, "%srvtmatch suite: %s failed: %s\n", terminal_ ? "\r\033[K" : "",
                   label.c_str(), o.message.c_str());
    if (terminal_) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
      const double left =
          elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_);
      std::fprintf(stderr, "\r\033[Ksuite: %zu of %zu runs done, %zu failed, about %.0f s left",
                   done_, total_, failed_, left);
      if (done_ == total_) std::fputc('\n', stderr);
      std::fflush(stderr);
    } else {
      std::printf("suite: %s %s in %.2f s (%zu of %zu)\n", label.c_str(),
                  o.ok ? "finished" : "FAILED", o.wall_s, done_, total_);
      std::fflush(stdout);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  size_t total_, done_ = 0, failed_ = 0;
  bool terminal_;
  Clock::time_point start_ = Clock::now();
};

// The records a run folder holds: the run's acceleration record (named from
// its deck) and, for a pair, its second component's (BASE_2.Ann); or the
// scaled records the suite wrote there (NAME.AT2, and NAME_2.AT2 for a
// pair's second component).
std::vector<SuiteRecord> RecordsInFolder(const fs::path& folder, bool pairs) {
  if (fs::exists(folder / "deck.dat")) {
    const DeckOutline d = ReadDeckOutline((folder / "deck.dat").string());
    const FileFamily names = ComposeFamily(d.TITLE2, d.NIT1, d.NIT1 + d.NIT2);
    std::vector<SuiteRecord> records{ReadRunRecord((folder / names.A).string())};
    if (pairs) {
      const std::string second = SecondName(names.A, BaseName(d.TITLE2));
      records.push_back(ReadRunRecord((folder / second).string()));
    }
    return records;
  }
  std::vector<fs::path> scaled;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".AT2") scaled.push_back(e.path());
  }
  std::sort(scaled.begin(), scaled.end());  // NAME.AT2 before NAME_2.AT2
  if (scaled.size() != (pairs ? 2u : 1u)) {
    throw Failure("the folder " + folder.string() + " holds " + std::to_string(scaled.size()) +
                  " scaled records; a " + (pairs ? "pair's holds 2" : "record's holds 1"));
  }
  std::vector<SuiteRecord> records;
  for (const fs::path& p : scaled) records.push_back(ReadPeerRecord(p.string()));
  return records;
}

// The member of a run's folder.
SuiteMember MemberInFolder(const std::string& label, const fs::path& folder,
                           const SuiteSetup& setup, const JudgePeriodGrid& grid) {
  const std::vector<SuiteRecord> rec = RecordsInFolder(folder, setup.pairs);
  return setup.pairs ? MemberOfPair(label, rec[0], rec[1], grid, setup.damping_percent)
                     : MemberOf(label, rec[0], grid, setup.damping_percent);
}

struct Judged {
  SuiteReport report;
  int status = 0;
};

// Reads the record of every run that ended, judges the suite and writes its
// files. runs[i].ok on entry: the run ended; a record that cannot be read
// makes it a failed run.
int JudgeAndWrite(const fs::path& out, const SuiteSetup& setup, const DesignTarget& target,
                  const SuiteRule& rule, SuiteReport& r, const std::vector<fs::path>& folders,
                  Existing existing) {
  r.rule = rule;
  r.scale_only = setup.scale_only;
  r.pairs = setup.pairs;
  r.damping_percent = setup.damping_percent;
  r.target = target.Description();
  r.grid = JudgePeriods(setup.tlo, setup.thi, setup.span_lo, setup.span_hi);
  r.target_sa = TargetAt(target, r.grid.periods);
  r.target_pga = target.At(0.0);
  for (size_t i = 0; i < r.runs.size(); ++i) {
    if (!r.runs[i].ok) continue;
    try {
      r.members.push_back(MemberInFolder(r.runs[i].label, folders[i], setup, r.grid));
    } catch (const Failure& e) {
      r.runs[i].ok = false;
      r.runs[i].message = fs::exists(folders[i] / "console.txt")
                              ? FailureMessageOf(folders[i].string(), -1) + " (" + e.what() + ")"
                              : e.what();
    }
  }
  r.judgement = JudgeSuite(rule, r.grid, r.target_sa, r.target_pga, r.members);
  WriteSuiteText((out / "suite.txt").string(), r, existing);
  WriteSuiteCsv((out / "suite.csv").string(), r, existing);
  WriteSuiteSvg((out / "suite.svg").string(), r, existing);
  bool failed = false;
  for (const SuiteRunLine& run : r.runs) failed = failed || !run.ok;
  std::printf("suite: %zu of %zu %s judged; mean / target over the range lowest %.4f at %.4f s",
              r.members.size(), r.runs.size(), r.pairs ? "pairs" : "records",
              r.judgement.mean_ratio.lowest, r.judgement.mean_ratio.lowest_period);
  if (rule.code != SuiteCode::kNone) {
    std::printf("; %s %s", std::string(rule.name).c_str(), r.judgement.pass ? "met" : "NOT met");
    for (const Criterion& c : r.judgement.criteria) {
      if (!c.pass) std::printf("; fails: %s (%s)", c.what.c_str(), c.figure.c_str());
    }
  }
  std::printf("\nsuite: %s\n", (out / "suite.txt").string().c_str());
  if (failed) return 1;
  return rule.code != SuiteCode::kNone && !r.judgement.pass ? 3 : 0;
}

// What suite.txt says of runs aimed above the target.
std::string AimText(double aim, double level) {
  char text[120];
  std::snprintf(text, sizeof text,
                "each run matched to the target times %.4g, so that the mean clears %.4g", aim,
                level);
  return text;
}

std::string Label(size_t index, size_t count, const std::string& path) {
  const int width = std::max(2, static_cast<int>(std::to_string(count).size()));
  std::string nn = std::to_string(index + 1);
  nn.insert(0, static_cast<size_t>(width) - nn.size(), '0');
  return nn + "-" + RecordStem(path);
}

// The seeds of one member: one record, or a pair's two components cut to
// their common length. Throws Failure naming both files of a pair whose
// steps differ.
std::vector<SuiteRecord> ReadMemberSeeds(const std::vector<std::string>& paths,
                                         const DeckOutline& deck) {
  std::vector<SuiteRecord> seeds;
  for (const std::string& p : paths) seeds.push_back(ReadSuiteSeed(p, deck));
  if (seeds.size() == 2) {
    if (seeds[0].dt != seeds[1].dt) {
      throw Failure("the components " + seeds[0].path + " (DT " + ShownInMessage(seeds[0].dt) +
                    " s) and " + seeds[1].path + " (DT " + ShownInMessage(seeds[1].dt) +
                    " s) of a pair differ in their time step");
    }
    const size_t n = std::min(seeds[0].acc_g.size(), seeds[1].acc_g.size());
    for (SuiteRecord& r : seeds) r.acc_g.resize(n);
  }
  return seeds;
}

// Writes a run's seed (and a pair's second component, seed2.txt, in the
// same layout) and deck into its folder (created new).
void PrepareRun(const fs::path& folder, const std::vector<SuiteRecord>& seeds,
                const DeckOutline& deck, const std::optional<std::vector<DesignPoint>>& design) {
  SeedRecords records{"seed.txt", ""};
  const std::string seed_text = SeedFileText(seeds[0], records.record11);
  WriteText(folder / "seed.txt", seed_text, Existing::kRefuse);
  if (seeds.size() == 2) {
    std::string record11;
    WriteText(folder / "seed2.txt", SeedFileText(seeds[1], record11), Existing::kRefuse);
  }
  WriteText(folder / "deck.dat", DeckWithSeed(deck, records, design), Existing::kRefuse);
}

// Writes seed times factor in PEER layout.
void WriteScaled(const fs::path& file, const SuiteRecord& seed, double factor) {
  std::vector<float> scaled;
  for (const double a : seed.acc_g) scaled.push_back(static_cast<float>(factor * a));
  WritePeerRecord(file.string(), HistoryKind::kAcceleration,
                  RecordStem(seed.path) + " SCALED BY " + Number(factor),
                  static_cast<float>(seed.dt), scaled, Existing::kRefuse);
}

// --scale-only: each member's factor, and its record written as NAME.AT2
// (a pair's second component, by the same factor, as NAME_2.AT2).
void ScaleSeeds(const std::vector<std::vector<SuiteRecord>>& seeds,
                const std::vector<fs::path>& folders, const SuiteSetup& setup,
                const DesignTarget& target, const SuiteRule& rule, SuiteReport& r) {
  const JudgePeriodGrid grid = JudgePeriods(setup.tlo, setup.thi, setup.span_lo, setup.span_hi);
  std::vector<SuiteMember> members;
  std::vector<size_t> which;
  for (size_t i = 0; i < seeds.size(); ++i) {
    if (!r.runs[i].ok) continue;
    const std::vector<SuiteRecord>& s = seeds[i];
    members.push_back(s.size() == 2
                          ? MemberOfPair(r.runs[i].label, s[0], s[1], grid, setup.damping_percent)
                          : MemberOf(r.runs[i].label, s[0], grid, setup.damping_percent));
    which.push_back(i);
  }
  const std::vector<double> factors =
      ScaleFactors(rule, grid, TargetAt(target, grid.periods), target.At(0.0), members, r.lift);
  for (size_t m = 0; m < which.size(); ++m) {
    const size_t i = which[m];
    const std::string stem = RecordStem(seeds[i][0].path);
    WriteScaled(folders[i] / (stem + ".AT2"), seeds[i][0], factors[m]);
    if (seeds[i].size() == 2) WriteScaled(folders[i] / (stem + "_2.AT2"), seeds[i][1], factors[m]);
    r.runs[i].factor = factors[m];
  }
}

int NewSuite(const SuiteOptions& o, std::vector<PreparedRun>* prepared = nullptr) {
  const DeckOutline deck = ReadDeckOutline(o.deck);
  const std::vector<double> oscillators = ListedOscillators(o.freqs);
  const DesignTarget target = TargetOf(o, deck);
  const SuiteRule rule = RuleOf(o.code, o.scale_only);
  const auto [fmin, fmax] = std::minmax_element(oscillators.begin(), oscillators.end());
  SuiteSetup setup;
  setup.damping_percent = static_cast<double>(deck.DAMPPCT);
  setup.scale_only = o.scale_only;
  setup.pairs = o.pairs;
  setup.tlo = o.periods ? o.tlo : 1.0 / *fmax;
  setup.thi = o.periods ? o.thi : 1.0 / *fmin;
  setup.span_lo = std::min(setup.tlo, 1.0 / *fmax);
  setup.span_hi = std::max(setup.thi, 1.0 / *fmin);
  setup.target = target.is_table() ? "target.txt" : o.run.target_text;
  const double aim = o.scale_only ? 1.0 : rule.aim;
  std::optional<std::vector<DesignPoint>> design;
  if (o.run.target || aim != 1.0) {
    design = DesignPointsOf(target.Raised(aim), oscillators, kMaxTarget);
  }
  const Existing existing = o.run.overwrite ? Existing::kReplace : Existing::kRefuse;
  const fs::path out(o.out);
  fs::create_directories(out);
  // The members: the seeds, or with --pairs the seeds two by two.
  const size_t per = o.pairs ? 2 : 1;
  const size_t n = o.seeds.size() / per;
  const size_t begin = n * static_cast<size_t>(o.shard - 1) / static_cast<size_t>(o.shards);
  const size_t end = n * static_cast<size_t>(o.shard) / static_cast<size_t>(o.shards);
  SuiteReport r;
  r.deck = o.deck;
  if (aim != 1.0) r.aim = AimText(aim, rule.level);
  std::vector<fs::path> folders;
  for (size_t i = begin; i < end; ++i) {
    r.runs.push_back({Label(i, n, o.seeds[i * per]), true, "", 0.0, 0.0, {}});
    folders.push_back(out / r.runs.back().label);
    if (fs::exists(folders.back())) {
      throw Failure("the folder " + folders.back().string() +
                    " exists already; a suite makes each run's folder new");
    }
  }
  std::vector<std::vector<SuiteRecord>> seeds(folders.size());
  std::vector<SuiteRun> runs;
  std::vector<size_t> started;
  std::vector<std::string> words = OptionWordsOf(o.run);
  words.insert(words.begin(), {"deck.dat", "report.txt", fs::absolute(o.freqs).string()});
  for (size_t i = 0; i < folders.size(); ++i) {
    fs::create_directory(folders[i]);
    try {
      const auto first = o.seeds.begin() + static_cast<std::ptrdiff_t>((begin + i) * per);
      seeds[i] = ReadMemberSeeds({first, first + static_cast<std::ptrdiff_t>(per)}, deck);
      if (!o.scale_only) PrepareRun(folders[i], seeds[i], deck, design);
      runs.push_back({r.runs[i].label, folders[i].string(), words});
      if (o.pairs) runs.back().args.push_back("--pair=seed2.txt");
      started.push_back(i);
    } catch (const Failure& e) {
      r.runs[i].ok = false;
      r.runs[i].message = e.what();
      std::fprintf(stderr, "rvtmatch suite: %s failed: %s\n", r.runs[i].label.c_str(), e.what());
      // The folder keeps why, for a later --judge of the whole folder.
      WriteText(folders[i] / "console.txt", "rvtmatch: " + std::string(e.what()) + "\n",
                Existing::kRefuse);
    }
  }
  if (prepared != nullptr && !o.scale_only) {
    for (size_t i = 0; i < folders.size(); ++i) {
      const fs::path folder = fs::absolute(folders[i]);
      prepared->push_back({r.runs[i].label, folder.string(), r.runs[i].ok ? "" : r.runs[i].message,
                           o.pairs ? (folder / "seed2.txt").string() : ""});
    }
    WriteText(out / "judge.txt", SetupText(setup), existing);
    if (target.is_table()) WriteText(out / "target.txt", TargetTableText(target), existing);
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  if (o.scale_only) {
    ScaleSeeds(seeds, folders, setup, target, rule, r);
  } else {
    Progress progress(runs.size());
    const std::vector<SuiteRunOutcome> outcomes = RunSuite(
        runs, o.jobs,
        [&](size_t k, const SuiteRunOutcome& oc) { progress.Finished(runs[k].label, oc); });
    for (size_t k = 0; k < outcomes.size(); ++k) {
      SuiteRunLine& line = r.runs[started[k]];
      line.ok = outcomes[k].ok;
      line.message = outcomes[k].message;
      line.wall_s = outcomes[k].wall_s;
      line.cpu_s = outcomes[k].cpu_s;
      r.cpu_s += outcomes[k].cpu_s;
    }
    r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (o.shards > 1 && !o.scale_only) {
    bool failed = false;
    for (const SuiteRunLine& run : r.runs) failed = failed || !run.ok;
    std::printf("suite: slice %d of %d done; judge the folder with --judge %s\n", o.shard, o.shards,
                out.string().c_str());
    if (o.shard == 1) WriteText(out / "judge.txt", SetupText(setup), existing);
    if (o.shard == 1 && target.is_table()) {
      WriteText(out / "target.txt", TargetTableText(target), existing);
    }
    return failed ? 1 : 0;
  }
  WriteText(out / "judge.txt", SetupText(setup), existing);
  if (target.is_table()) WriteText(out / "target.txt", TargetTableText(target), existing);
  return JudgeAndWrite(out, setup, target, rule, r, folders, existing);
}

int JudgeFolder(const SuiteOptions& o) {
  const fs::path out(o.judge);
  SuiteSetup setup = ReadSetup(out / "judge.txt");
  const SuiteRule rule = RuleOf(o.code, setup.scale_only);
  if (rule.code != SuiteCode::kNone && rule.pairs != setup.pairs) {
    throw UsageError("--code " + std::string(rule.name) + " judges " +
                     (rule.pairs ? "pairs" : "single records") + "; the runs of " + out.string() +
                     " are " + (setup.pairs ? "pairs" : "single records"));
  }
  if (o.pairs && !setup.pairs) {
    throw UsageError("the runs of " + out.string() + " are single records, not pairs");
  }
  if (o.periods) setup.tlo = o.tlo, setup.thi = o.thi;
  setup.span_lo = std::min(setup.span_lo, setup.tlo);
  setup.span_hi = std::max(setup.span_hi, setup.thi);
  const std::string choice = o.run.target                   ? o.run.target_text
                             : setup.target == "target.txt" ? (out / "target.txt").string()
                                                            : setup.target;
  const DesignTarget target = ResolveTarget(ParseTargetChoice(choice), setup.damping_percent);
  SuiteReport r;
  r.deck = "(the decks of the runs in " + out.string() + ")";
  std::vector<fs::path> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory() && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
        name.find('-') != std::string::npos) {
      folders.push_back(e.path());
    }
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& f : folders) r.runs.push_back({f.filename().string(), true, "", 0, 0, {}});
  const Existing existing = o.run.overwrite ? Existing::kReplace : Existing::kRefuse;
  return JudgeAndWrite(out, setup, target, rule, r, folders, existing);
}

SuiteOptions OptionsOfWords(const std::vector<std::string>& words) {
  std::vector<std::string> all{"suite"};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& w : all) argv.push_back(w.data());
  return ParseSuiteOptions(static_cast<int>(argv.size()), argv.data());
}

// The command's outputs stay in the working folder: a folder given as an
// absolute path or leading out of it by ".." is refused.
void RequireInsideWorkingFolder(const std::string& folder) {
  const fs::path p(folder);
  bool up = false;
  for (const fs::path& part : p) up = up || part == "..";
  if (p.is_absolute() || up) {
    throw UsageError("the suite's folder '" + folder +
                     "' must lie inside the working folder (a relative path without '..')");
  }
}

}  // namespace

std::vector<PreparedRun> PrepareSuite(const std::vector<std::string>& words, int& status) {
  const SuiteOptions o = OptionsOfWords(words);
  if (!o.judge.empty()) throw ArgumentError("--judge judges a folder; it prepares no runs");
  std::vector<PreparedRun> prepared;
  status = NewSuite(o, &prepared);
  return prepared;
}

int JudgeSuiteFolder(const std::vector<std::string>& words, std::string& text) {
  const SuiteOptions o = OptionsOfWords(words);
  if (o.judge.empty()) throw ArgumentError("judging a suite needs --judge FOLDER");
  const int status = JudgeFolder(o);
  std::ifstream in(fs::path(o.judge) / "suite.txt");
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return status;
}

int SuiteCommand(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const auto wrong_command_line = [](const Failure& e) {
    std::fprintf(stderr, "rvtmatch suite: %s\n\n%s", e.what(), kSuiteUsage);
    return 2;
  };
  const auto failed = [](const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch suite: %s\n", message);
    return 1;
  };
  bool read = false;  // the command line has been read
  try {
    const SuiteOptions o = ParseSuiteOptions(argc, argv);
    RequireInsideWorkingFolder(o.judge.empty() ? o.out : o.judge);
    read = true;
    if (o.help) {
      std::fputs(kSuiteUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return o.judge.empty() ? NewSuite(o) : JudgeFolder(o);
  } catch (const UsageError& e) {
    return wrong_command_line(e);
  } catch (const ArgumentError& e) {
    // An argument refused while the command line is read is a wrong command
    // line; one refused later stops the suite like any failure.
    return read ? failed(e.what()) : wrong_command_line(e);
  } catch (const Failure& e) {
    return failed(e.what());
  } catch (const fs::filesystem_error& e) {
    return failed(e.what());
  } catch (const std::bad_alloc&) {
    return failed(OutOfMemory("").what());
  }
}

}  // namespace rvtmatch
