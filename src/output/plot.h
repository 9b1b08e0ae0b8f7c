// BASE.svg, written by --plot: one self-contained SVG page (1200 px wide)
// of the run's results, each panel a group <g id="panel-a"> ... "panel-e":
//
//   (a) response spectra against frequency, log-log: the design spectrum
//       (when read, drawn last over a white halo so that it stays visible)
//       with a band from 0.9 to 1.3 times it, the random-vibration spectrum
//       and the time-domain spectrum (with synthesis), in SA (g) or SV
//       (cm/s) as the design spectrum is given;
//   (b) Fourier amplitude (g.s) against frequency, log-log: the model
//       spectrum at the listed frequencies and, with synthesis, the final
//       matched modulus at the transform bins;
//   (c) with a design spectrum and synthesis: the ratio time-domain /
//       target against frequency, with lines at 0.9 and 1.3;
//   (d) PGA (g) and PGV (cm/s) of each random-vibration pass;
//   (e) with synthesis only: the acceleration, velocity and displacement
//       records written, stacked on one time axis, each with its peak
//       marked and labelled with the peak as written.
// The frequency axes of (a), (b) and (c) are one: the listed oscillators'
// range. Log axes label their decades in one style (see LogAxisLabels).
//
// Every curve is a <polyline class="curve ..." data-series="NAME">, NAME
// one of target, rvt, td, model, modulus, ratio, limit-0.9, limit-1.3,
// acceleration, velocity, displacement, pga, pgv; the band is a <polygon
// data-series="band"> (upper edge then lower edge reversed). A point that
// is not finite, or on a log axis not positive, is left out; every other
// point is drawn, clipped to its panel. A record longer than twice the
// pixel columns of panel (e) is drawn through the extremes of each column
// (see ColumnExtrema); the peak marker sits on the sample of largest
// absolute value.
#pragma once

#include <string>

#include "output/summary_results.h"
#include "textio/outfile.h"

namespace rvtmatch {

// Width of the page and of the plot area of panel (e) in pixel columns.
inline constexpr double kPlotWidth = 1200.0;
inline constexpr int32_t kHistoryColumns = 1040;

std::string PlotSvg(const RunResults& results);

// Writes PlotSvg to a new file; throws Failure when the file exists or
// cannot be written (nothing is overwritten unless existing says so).
void WritePlot(const std::string& path, const RunResults& results,
               Existing existing = Existing::kRefuse);

}  // namespace rvtmatch
