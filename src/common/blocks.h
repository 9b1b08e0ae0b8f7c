// The run's data blocks. Each is a plain struct whose fields follow the
// documented order; one RunContext owns them all and procedures receive only
// the blocks they read (const&) or write (&).
//
// Indexing: the program counts from 1. Entry i of an array lives at C++
// index i - 1; kernels translate once in a small accessor at their top.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/limits.h"

namespace rvtmatch {

// Source, path and site switches read by BRUNE.
struct FADATA {
  int32_t KEY1 = 0;
  int32_t KEY2 = 0;
  float SLEVEL = 0.0f;  // cm/s until the computed-parameter page, then g.s
  float FC = 0.0f;      // Hz
  float PIRB = 0.0f;    // s
  float Q = 0.0f;
  float FQ = 0.0f;  // Hz
  float ETA = 0.0f;
  float FMAX = 0.0f;  // Hz
  int32_t NFMAX2 = 0;
  float KAPPA = 0.0f;  // s
  float PIKAPPA = 0.0f;
};

// Soil layer over rock; WNR, WNI are set by BRUNE before each SAMP call.
struct SMDATA {
  float SOILSV = 0.0f;     // m/s
  float SOILDAMP = 0.0f;   // fraction after the echo
  float SOILTHICK = 0.0f;  // m
  float IMPRATIO = 0.0f;
  float SOILDEPTH = 0.0f;  // m
  float WNR = 0.0f;        // 1/m
  float WNI = 0.0f;        // 1/m
};

struct PIDATA {
  float PI = kPi;
  float TWOPI = kTwoPi;
};

// Site amplification table.
struct AMDATA {
  std::array<float, kMaxAmp> AMPF{};  // Hz
  std::array<float, kMaxAmp> AMPA{};  // factor
  int32_t NAMP = 0;
};

// Oscillator set shared by the random-vibration and time-domain stages.
struct SPDATA {
  float DAMP = 0.0f;  // fraction
  int32_t NFREQ = 0;
  std::array<float, kMaxFreq> OMEGA{};   // rad/s, entries 3..NFREQ
  std::array<float, kMaxFreq> PERIOD{};  // s, entries 3..NFREQ; 0 for 1, 2
};

// Seed record, transform length and bins.
struct TMDATA {
  int32_t NPIA = 0;
  int32_t NPT = 0;
  int32_t NPT2 = 0;  // NPT + 2
  int32_t NP2 = 0;
  int32_t NF = 0;
  float DT = 0.0f;                     // s
  std::array<float, MAXT> ACC{};       // seed samples, entries 1..NPIA
  std::array<float, kMaxBins> FBIN{};  // Hz, frequency of bin k + 1
  std::array<float, kMaxBins> AMOD{};  // Fourier modulus at FBIN (g.s)
};

// Integrands of the spectral moments (double precision).
struct FNX {
  std::array<double, NGRID> YM0{};
  std::array<double, NGRID> YM2{};
  std::array<double, NGRID> YM4{};
};

// The work block without a name: fine grid, seed phasors, output history.
struct BLANK {
  std::array<float, NGRID> FGRID{};   // Hz
  std::array<float, NGRID> FASG{};    // g.s
  std::array<float, NGRID> WGRID{};   // rad/s
  std::array<float, NGRID> SPRATG{};  // correction ratio on the grid
  std::array<float, kMaxBins> PHCOS{};
  std::array<float, kMaxBins> PHSIN{};
  std::array<float, MAXT> THOUT{};
};

// Peak ground motion of one random-vibration pass.
struct PEAKS {
  float AMAX = 0.0f;  // g
  float ARMS = 0.0f;  // g
  float PFEA = 0.0f;  // Hz, rate of extrema of acceleration
  float PFZA = 0.0f;  // Hz, rate of zero crossings of acceleration
  float VMAX = 0.0f;  // cm/s
  float VRMS = 0.0f;  // cm/s
  float PFEV = 0.0f;  // Hz
  float PFZV = 0.0f;  // Hz
};

// The frequency list and the arrays indexed like it. Entry 1 stands for the
// peak ground acceleration, entry 2 for the peak ground velocity, entries
// 3..NFREQ for oscillators at FREQ(i) Hz (NFREQ is kept in SPDATA).
struct FREQLIST {
  std::array<float, kMaxFreq> FREQ{};   // Hz
  std::array<float, kMaxFreq> TSV{};    // design value, g (SA) or cm/s (SV)
  std::array<float, kMaxFreq> FAS{};    // Fourier amplitude, g.s
  std::array<float, kMaxFreq> SPRAT{};  // ratio target / computed
  std::array<float, kMaxFreq> RSA{};    // random-vibration response, g
  std::array<float, kMaxFreq> RSV{};    // random-vibration pseudo velocity, cm/s
  std::array<float, kMaxFreq> PAA{};    // oscillator response of the record, g
  std::array<float, kMaxFreq> PRV{};    // its pseudo velocity, cm/s
  std::array<char, kMaxFreq> FLAG{};    // '*' when fewer than 2 crossings or extrema
};

// The main program's own variables that cross steps of the run.
struct MAINVARS {
  std::string TITLE1;  // 80 characters, blank-padded
  std::string TITLE2;  // 80 characters, blank-padded
  int32_t KEY3 = 0, KEY4 = 0, KEY5 = 0, KEY6 = 0;
  int32_t NFMAX = 0;
  float DSIGMA = 0.0f, RHO = 0.0f, REPI = 0.0f, DEPTH = 0.0f, BETA = 0.0f, MW = 0.0f;
  float DAMPPCT = 0.0f;  // damping in percent, as read
  float SOILRHO = 0.0f, SOILDAMPPCT = 0.0f, ROCKRHO = 0.0f, ROCKSV = 0.0f;
  // Derived source and path values.
  float R = 0.0f, ATTEN = 0.0f, HERR = 0.0f, DRVT = 0.0f, RADIUS = 0.0f, HALFQ = 0.0f;
  // Normalizing factors, iteration counts, design spectrum.
  float FACTA = 0.0f, FACTV = 0.0f, FACTD = 0.0f;
  int32_t NIT1 = 0, NIT2 = 0, NITT = 0;
  int32_t NTARG = 0;
  std::array<float, kMaxTarget> TFREQ{};
  std::array<float, kMaxTarget> TVAL{};
  float TSVMAX = 0.0f;
  // Seed and transform grid.
  std::string SEEDFILE;  // 80 characters as named in the deck or catalogue
  std::string SEEDPATH;  // the file actually opened
  std::string SEEDFMT;   // 40 characters
  int32_t NHEAD = 0;
  float F1 = 0.0f, DF = 0.0f;
  // Output filters.
  float FC1 = 0.0f, FC2 = 0.0f;
  int32_t NF1 = 0, NF2 = 0;
  // Peaks of the last random-vibration pass and of the output records.
  PEAKS PEAK;
  float PKA = 0.0f, PKV = 0.0f, PKD = 0.0f;
};

// Everything one run owns. Create it once (it is large) and pass the blocks.
struct RunContext {
  FADATA fadata;
  SMDATA smdata;
  PIDATA pidata;
  AMDATA amdata;
  SPDATA spdata;
  TMDATA tmdata;
  FNX fnx;
  BLANK blank;
  FREQLIST list;
  MAINVARS main;
};

}  // namespace rvtmatch
