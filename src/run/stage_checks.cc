#include "run/stage_checks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/error.h"
#include "common/limits.h"
#include "common/mathfns.h"
#include "oscillator/setup.h"
#include "textio/format.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace {

std::string G(float value) { return DeckValue(value); }

// Index of the first value in x[0..n) that is not a finite number, or -1.
int32_t FirstNonFinite(const float x[], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return i;
  }
  return -1;
}

// Entry i (1-based) of the frequency list as the messages name it.
std::string EntryName(const std::string& freq, const FREQLIST& fl, int32_t i) {
  if (i == 1) return "the peak ground acceleration (entry 1 of " + freq + ")";
  if (i == 2) return "the peak ground velocity (entry 2 of " + freq + ")";
  return "the oscillator of " + G(fl.FREQ[i - 1]) + " Hz (line " + std::to_string(i) + " of " +
         freq + ")";
}

// The first entry 1..NFREQ at which any of the arrays is not finite; 0 when
// none is.
int32_t FirstNonFiniteEntry(const SPDATA& sp, std::initializer_list<const float*> arrays) {
  // Entries form the outer loop, so the result is the lowest bad entry over all arrays, whichever
  // array holds it. The returned number is 1-based, which leaves 0 free for "none".
  for (int32_t i = 1; i <= sp.NFREQ; ++i) {
    for (const float* a : arrays) {
      if (!std::isfinite(a[i - 1])) return i;
    }
  }
  return 0;
}

// The deck values the model spectrum follows from.
std::string ModelDrivers(const MAINVARS& mv, const FADATA& fa) {
  std::string text = "DSIGMA " + G(mv.DSIGMA) + ", RHO " + G(mv.RHO) + ", REPI " + G(mv.REPI) +
                     ", DEPTH " + G(mv.DEPTH) + ", BETA " + G(mv.BETA) + ", Q " + G(fa.Q) +
                     ", FQ " + G(fa.FQ) + ", ETA " + G(fa.ETA) + ", MW " + G(mv.MW) + ", FMAX " +
                     G(fa.FMAX) + ", NFMAX " + std::to_string(mv.NFMAX) + ", KAPPA " + G(fa.KAPPA);
  // The soil layer and the amplification table are named only when their keys switch them on, so
  // the message does not point at records that play no part.
  if (fa.KEY1 != 0) text += ", the soil layer (records 7, 8)";
  if (fa.KEY2 != 0) text += ", the amplification table (record 9)";
  return text;
}

// Declared noreturn because callers rely on it to end their checks without a return of their own.
[[noreturn]] void Stop(const std::string& what, const std::string& drivers,
                       const std::string& deck) {
  throw Failure(what + "; it follows from " + drivers + " in " + deck);
}

}  // namespace

// %g keeps six significant digits, so two floats that differ beyond that look the same in a
// message.
std::string DeckValue(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

void CheckOscillatorsForSynthesis(const std::string& freq, const MAINVARS& mv, const FREQLIST& fl,
                                  const SPDATA& sp, const TMDATA& tm) {
  if (sp.NFREQ < 3) {
    const float fcut = 0.5f / tm.DT * 0.7f;
    if (fcut < 34.0f) {
      throw Failure("no oscillator of the frequency list " + freq +
                    " is left: the seed's time step DT = " + G(tm.DT) +
                    " s keeps only the frequencies up to 0.35 / DT = " + G(fcut) + " Hz (" +
                    std::to_string(sp.NFREQ) +
                    " entries), and a synthesis needs at least one oscillator (entry 3 on)");
    }
    throw Failure("the frequency list " + freq +
                  " holds only its two peak rows: a synthesis needs at least one oscillator "
                  "(entry 3 on)");
  }
  for (int32_t i = 3; i <= sp.NFREQ; ++i) {
    // The period as the random-vibration set-up forms it for SPECT.
    const float T = 1.0f / fl.FREQ[i - 1];
    if (SubStepsOf(tm.DT, T, kMaxSubSteps) == 0) {
      throw Failure(
          EntryName(freq, fl, i) + " would need more than " + std::to_string(kMaxSubSteps) +
          " sub-steps per time step of the seed (DT = " + G(tm.DT) +
          " s); oscillator frequencies are limited to about 100 / DT = " + G(100.0f / tm.DT) +
          " Hz (seed of " + mv.SEEDPATH + ")");
    }
  }
}

// Puts the derived values in one table, each with its formula, its driving deck values and whether
// it must exceed zero, and reports the first that fails.
void CheckSourceAndPath(const std::string& deck, const MAINVARS& mv, const FADATA& fa) {
  const std::string fc_from =
      "BETA " + G(mv.BETA) + ", DSIGMA " + G(mv.DSIGMA) + " and MW " + G(mv.MW) + " (records 3, 4)";
  const std::string r_from =
      "R " + G(mv.R) + " km from REPI " + G(mv.REPI) + " and DEPTH " + G(mv.DEPTH) + " (record 3)";
  // The order of the rows matters: the radius follows from FC, and SLEVEL and DRVT from values
  // above them. A bad FC is thus reported as such and not as a bad DRVT. A new row belongs after
  // the values it is computed from.
  const struct {
    const char* what;
    float value;
    // False where zero is a legitimate result: HERR = 0.05 R is 0 when R is 0.
    bool positive;
    std::string drivers;
  } values[] = {
      {"the source corner frequency FC = 21.07 BETA DSIGMA^(1/3) exp(-1.15 MW)", fa.FC, true,
       fc_from},
      {"the source radius 2.34 BETA / (2 pi FC)", mv.RADIUS, true, fc_from},
      {"the medium damping 1/2Q = 100 / (2 Q)", mv.HALFQ, false, "Q " + G(fa.Q) + " (record 4)"},
      {"the geometric attenuation ATTEN", mv.ATTEN, true, r_from},
      {"the Herrmann term HERR = 0.05 R", mv.HERR, false, r_from},
      {"the spectral level SLEVEL = 7.8 DSIGMA radius ATTEN / (RHO BETA)", fa.SLEVEL, true,
       "DSIGMA " + G(mv.DSIGMA) + ", RHO " + G(mv.RHO) + ", BETA " + G(mv.BETA) + ", MW " +
           G(mv.MW) + " and " + r_from},
      {"the source duration DRVT = 1 / FC + HERR", mv.DRVT, true, fc_from + " and " + r_from},
  };
  for (const auto& v : values) {
    // Finiteness comes first, since a NaN would also fail the comparison with zero and get the
    // wrong message.
    if (!std::isfinite(v.value))
      Stop(v.what + std::string(" is not a finite number"), v.drivers, deck);
    if (v.positive && !(v.value > 0.0f)) Stop(v.what + std::string(" is zero"), v.drivers, deck);
  }
}

void CheckModelSpectrum(const std::string& deck, const MAINVARS& mv, const FADATA& fa,
                        const FREQLIST& fl, const SPDATA& sp, const BLANK& bl) {
  const std::string stage = "the model Fourier spectrum ";
  // Leaves out the two peak rows, so the scan starts at array index 2. A result of 0 means entry
  // 3, hence the + 2 when its frequency is looked up. With two entries or fewer the list scan is
  // skipped.
  const int32_t n = sp.NFREQ - 2;
  const int32_t list = n > 0 ? FirstNonFinite(fl.FAS.data() + 2, n) : -1;
  if (list >= 0) {
    Stop(stage + "is not a finite number at " + G(fl.FREQ[static_cast<size_t>(list) + 2]) + " Hz",
         ModelDrivers(mv, fa), deck);
  }
  const int32_t grid = FirstNonFinite(bl.FASG.data(), NGRID);
  if (grid >= 0) {
    Stop(stage + "is not a finite number at " + G(bl.FGRID[static_cast<size_t>(grid)]) + " Hz",
         ModelDrivers(mv, fa), deck);
  }
  // One nonzero grid value is enough to pass; zeros at single frequencies are accepted.
  for (const float v : bl.FASG) {
    if (v != 0.0f) return;
  }
  Stop(stage + "is zero at every frequency up to 150 Hz", ModelDrivers(mv, fa), deck);
}

void CheckRvtPass(const std::string& deck, const std::string& freq, int32_t pass,
                  const MAINVARS& mv, const FREQLIST& fl, const SPDATA& sp) {
  const PEAKS& p = mv.PEAK;
  // Acceleration values fill the first four slots and velocity values the last four. The next line
  // depends on this split to report entry 1 or entry 2.
  const float peaks[] = {p.AMAX, p.ARMS, p.PFEA, p.PFZA, p.VMAX, p.VRMS, p.PFEV, p.PFZV};
  int32_t entry = FirstNonFinite(peaks, 4) >= 0 ? 1 : FirstNonFinite(peaks + 4, 4) >= 0 ? 2 : 0;
  // The spectra are searched just when the eight peak values are finite, so a bad peak is reported
  // ahead of the oscillators.
  if (entry == 0) entry = FirstNonFiniteEntry(sp, {fl.FAS.data(), fl.RSA.data(), fl.RSV.data()});
  if (entry == 0) return;
  std::string drivers = "the model spectrum, the source duration DRVT " + G(mv.DRVT) +
                        " s (from FC and HERR) and the damping DAMP " + G(mv.DAMPPCT) +
                        " % (record 5)";
  // Pass 0 runs on the uncorrected model spectrum, so the design spectrum is named as a cause from
  // pass 1 on.
  if (pass > 0) drivers += ", corrected towards the design spectrum (record 14)";
  Stop("the random-vibration estimate of pass " + std::to_string(pass) +
           " is not a finite number at " + EntryName(freq, fl, entry),
       drivers, deck);
}

// Looks at the record and its peak, then the modulus, then the list entries, and names the first
// place where a bad value turns up. The final else is the normal way out.
void CheckTimeDomain(const std::string& deck, const std::string& freq, const MAINVARS& mv,
                     const FREQLIST& fl, const SPDATA& sp, const TMDATA& tm, const BLANK& bl) {
  std::string where;
  if (!std::isfinite(mv.PKA) || FirstNonFinite(bl.THOUT.data(), tm.NPT) >= 0) {
    where = "the acceleration record";
  } else if (FirstNonFinite(tm.AMOD.data(), tm.NF) >= 0) {
    where = "its Fourier modulus";
  } else if (const int32_t i = FirstNonFiniteEntry(
                 sp, {fl.PAA.data(), fl.PRV.data(), fl.FAS.data(), fl.SPRAT.data()});
             i > 0) {
    where = "the response spectrum, its ratio to the design spectrum or the Fourier amplitude at " +
            EntryName(freq, fl, i);
  } else {
    return;
  }
  Stop("the time-domain synthesis gives a value that is not a finite number in " + where,
       "the seed (DT " + G(tm.DT) + " s), the random-vibration spectrum, FACTA " + G(mv.FACTA) +
           " (record 12), the design spectrum (record 14) and the output filters FC1 " + G(mv.FC1) +
           ", NF1 " + std::to_string(mv.NF1) + ", FC2 " + G(mv.FC2) + ", NF2 " +
           std::to_string(mv.NF2) + " (record 15)",
       deck);
}

void CheckRecord(const std::string& deck, std::string_view record, const MAINVARS& mv,
                 const TMDATA& tm, const float THOUT[], float peak) {
  if (std::isfinite(peak) && FirstNonFinite(THOUT, tm.NPT) < 0) {
    CheckPeakFits(deck, record, mv, peak);
    return;
  }
  const bool velocity = record == "velocity";
  const std::string factor = velocity ? "FACTV " + G(mv.FACTV) : "FACTD " + G(mv.FACTD);
  Stop("the " + std::string(record) + " record is not a finite number",
       "the matched Fourier modulus, the output filters (record 15), " + factor +
           " (record 12) and the random-vibration peak " +
           (velocity ? "VMAX " + G(mv.PEAK.VMAX) : "AMAX " + G(mv.PEAK.AMAX)),
       deck);
}

void CheckPeakFits(const std::string& deck, std::string_view record, const MAINVARS& mv,
                   float peak) {
  if (FormatF(peak, 10, 4)[0] != '*') return;
  const bool acceleration = record == "acceleration";
  const bool velocity = record == "velocity";
  const char* name = acceleration ? "AMAX" : velocity ? "VMAX" : "DMAX";
  const char* unit = acceleration ? " g" : velocity ? " cm/s" : " cm";
  const std::string factor = acceleration ? "FACTA " + G(mv.FACTA)
                             : velocity   ? "FACTV " + G(mv.FACTV)
                                          : "FACTD " + G(mv.FACTD);
  Stop("the " + std::string(record) + " record's peak " + name + " = " + G(peak) + unit +
           " does not fit the F10.4 field of its file's header and the report (at most "
           "99999.9999)",
       "the design spectrum (record 14), " + factor +
           " (record 12) and the scenario (records 3 "
           "to 5)",
       deck);
}

// Takes the finished ratio and uses the three peaks for the message alone. Infinity and NaN are
// both refused; a ratio of zero passes.
void CheckPeakRatio(const std::string& deck, std::string_view name, float ratio, float PKA,
                    float PKV, float PKD) {
  if (std::isfinite(ratio)) return;
  Stop("the ratio " + std::string(name) + " of the record peaks is not a finite number",
       "AMAX " + G(PKA) + " g, VMAX " + G(PKV) + " cm/s and DMAX " + G(PKD) +
           " cm, normalised by FACTA, FACTV, FACTD (record 12)",
       deck);
}

}  // namespace rvtmatch
