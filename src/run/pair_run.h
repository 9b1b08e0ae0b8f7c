// Two horizontal components of one recording in one run (--pair): the
// second component read beside the deck's seed, the pair's time-domain
// passes (timedomain/pair_match.h), the report's pair listing and the
// second component's time-history files.
//
// The deck's seed (a file named in deck records 10 and 11, KEY5 < 0) is the
// first component and keeps every file of a single run; the second is read
// from a PEER NGA-West2 file (its fourth line holds NPTS and DT) or, in any
// other layout, as deck records 10 and 11 describe the first (the same
// header count, format and DT, the same number of samples). The two must
// have the same DT; their common length is used, with a warning when they
// differ. The second's files are named as the first's with "_2" after the
// base (BASE_2.A05, BASE_2.V05, BASE_2.D05), each created new.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "output/family.h"
#include "output/summary_results.h"
#include "run/warnings.h"
#include "textio/outfile.h"
#include "timedomain/pair_match.h"

namespace rvtmatch {

// The second component and what the run keeps of the pair.
struct PairRun {
  std::string file;                    // the second component's file
  RotDKind kind = RotDKind::kRotD100;  // the target's spectrum
  std::unique_ptr<TMDATA> tm;          // the second component's transform and seed
  std::vector<float> PHCOS, PHSIN, THOUT;
  std::vector<float> seed1, seed2;  // the seeds as read, common length (g)
  PairComponent c1{}, c2{};
  PairSpectra seed_spectra, spectra;  // of the seed pair and of the records
  FileFamily names;                   // the second component's names (A, V, D)
  std::vector<double> written;        // the second acceleration record as written (g)
  float PKV = 0.0f, PKD = 0.0f;       // peaks of its velocity and displacement records
};

// Reads the second component of a run whose deck names its seed, after the
// seed was read (tm1): refuses a deck with a built-in or no seed, a DT that
// differs from the seed's (naming both files), and cuts both to their
// common length (the seed's transform size recomputed), with a warning when
// they differ. Writes the second component's lines in the report.
void ReadPairComponent(const std::string& file, const std::string& deck, OutputFile& report,
                       MAINVARS& mv, TMDATA& tm1, RunWarnings& warnings, PairRun& pair);

// The pair's passes: component 1 in the run's own TMDATA and BLANK, the
// second in `pair`; afterwards the list holds the first component's
// response, the pair's ratios and the pair's spectra are in pair.spectra.
void PairTimeDomain(const TdInputs& in, const TreatmentChoice& treat, const SPDATA& sp,
                    FREQLIST& fl, TMDATA& tm1, BLANK& bl, const PIDATA& pi, TimeWork& work,
                    PairRun& pair, float& PKA, PairWarnings& warn);

// The report's pair listing: for each listed oscillator the target, the
// pair's RotD100 and RotD50, the ratio of RotDnn to the target and each
// component's spectrum, in the design spectrum's quantity.
void WritePairListing(OutputFile& report, const SPDATA& sp, const FREQLIST& fl, int32_t NTARG,
                      const PairRun& pair);

// The second component's time histories after the first's: the report's
// lines and BASE_2.A.., and as KEY6 asks BASE_2.V.. and BASE_2.D.. (with
// baseline the integrals from rest of its acceleration record; otherwise
// syntheses of its modulus and phase scaled by the first component's
// normalising factors), each created new. Fills pair.names, pair.written,
// PKV and PKD; with results, the second records.
struct SecondComponentInputs {
  const std::string& deck;
  const MAINVARS& mv;
  const PIDATA& pi;
  bool baseline;
  float vel_factor, dis_factor;  // the first velocity and displacement normalisations
  Existing existing;
};
void WriteSecondComponent(const SecondComponentInputs& in, OutputFile& report, TimeWork& work,
                          PairRun& pair, RunResults* results);

// The second component's name of a family file: "_2" after the base.
std::string SecondName(const std::string& name, const std::string& base);

// The pair's part of the results: the second records, the spectra, the
// durations, Husid gaps, rest values and correlation coefficients.
void CompletePairResults(const PairRun& pair, const SPDATA& sp, int32_t NTARG, RunResults& r);

// The correlation coefficient of two records over their common samples.
double CorrelationOf(const float A[], const float B[], int32_t N);

}  // namespace rvtmatch
