// Normalizing factors, iteration counts, the design (target) spectrum and
// the output filter parameters: the deck records read only when a synthetic
// time history is asked for.
#pragma once

#include "common/blocks.h"
#include "target/design_target.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {

// Records 12 and 13 with their echo: FACTA, FACTV, FACTD; NIT1, NIT2 and
// NITT. Counts outside 0..99, or a sum above 99, are refused, and so are
// factors other than 0 whose magnitude lies outside 1E-10..1E+10.
void ReadControls(LineReader& deck, OutputFile& report, MAINVARS& mv);

// Record 14 on its own report page: the signed count (SA when positive, SV
// otherwise) and the pairs; TSVMAX; TSV resampled onto the frequency list.
// More than 303 points, a zero count, frequencies that do not ascend and
// values outside 1E-10..1E+10 (a design spectrum is positive) are refused.
// With a target, the record is read and its points (none when the count is
// 0) make way for the target's design points (DesignPointsOf) for the
// oscillators of the list, as SA.
void ReadDesignSpectrum(LineReader& deck, OutputFile& report, MAINVARS& mv, FREQLIST& fl,
                        const SPDATA& sp, const DesignTarget* target = nullptr);

// Design values at the list frequencies: linear between design points, the
// end values held outside them.
void ResampleDesignSpectrum(const MAINVARS& mv, FREQLIST& fl, const SPDATA& sp);

// Record 15 with its echo: FC1, NF1, FC2, NF2. An order beyond 20 or a zero
// corner frequency with a non-zero order is refused.
void ReadFilterParameters(LineReader& deck, OutputFile& report, MAINVARS& mv);

}  // namespace rvtmatch
