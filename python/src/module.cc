// The extension _rvtmatch behind the package rvtmatch (python/rvtmatch):
// numpy arrays in and out, the interpreter lock released around every
// computation and every run, Failure raised as rvtmatch.Failure with the
// program's message. The checks of arguments and the docstrings users read
// are in the package; this layer only converts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapter.h"
#include "common/check_verdict.h"
#include "common/error.h"
#include "output/check_text.h"
#include "run/spectrum_record.h"

namespace py = pybind11;

namespace rvtmatch::python {
namespace {

using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A numpy array that takes over the vector's storage (no copy).
template <typename T>
py::array_t<T> Owned(std::vector<T>&& values) {
  auto* kept = new std::vector<T>(std::move(values));
  py::capsule owner(kept, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(kept->size()), kept->data(), owner);
}

std::vector<double> Values(const InArray& a) { return {a.data(), a.data() + a.size()}; }

int64_t Nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// psa, psv, sd, and the steady-clock times (ns) at which the computation
// without the lock began and ended, by which a test sees calls overlap.
py::tuple Spectrum(const InArray& acc, double dt, const InArray& freqs,
                   const InArray& damping_percent) {
  const std::vector<double> f = Values(freqs), d = Values(damping_percent);
  const py::ssize_t rows = static_cast<py::ssize_t>(d.size());
  const py::ssize_t cols = static_cast<py::ssize_t>(f.size());
  py::array_t<double> psa({rows, cols}), psv({rows, cols}), sd({rows, cols});
  double *a = psa.mutable_data(), *v = psv.mutable_data(), *s = sd.mutable_data();
  int64_t began = 0, ended = 0;
  {
    py::gil_scoped_release unlocked;
    began = Nanoseconds();
    SpectrumOfRecord(acc.data(), static_cast<size_t>(acc.size()), dt, d, f, a, v, s);
    ended = Nanoseconds();
  }
  return py::make_tuple(psa, psv, sd, began, ended);
}

// psa1, psa2, rotd50, rotd100 (damping rows of frequency columns) and the
// warning text of a pair cut to its common length (empty when not cut).
py::tuple PairSpectrum(const InArray& acc1, double dt1, const InArray& acc2, double dt2,
                       const InArray& freqs, const InArray& damping_percent) {
  const std::vector<double> f = Values(freqs), d = Values(damping_percent);
  const py::ssize_t rows = static_cast<py::ssize_t>(d.size());
  const py::ssize_t cols = static_cast<py::ssize_t>(f.size());
  py::array_t<double> psa1({rows, cols}), psa2({rows, cols}), r50({rows, cols}), r100({rows, cols});
  const PairInput in{acc1.data(), static_cast<size_t>(acc1.size()), dt1,
                     acc2.data(), static_cast<size_t>(acc2.size()), dt2};
  const PairOutput out{psa1.mutable_data(), psa2.mutable_data(), r50.mutable_data(),
                       r100.mutable_data()};
  std::string warning;
  {
    py::gil_scoped_release unlocked;
    warning = SpectrumOfPair(in, d, f, out);
  }
  return py::make_tuple(psa1, psa2, r50, r100, warning);
}

// units: "g", "m/s2" or "cm/s2" (checked by the package), or none.
py::tuple ReadRecord(const std::string& path, std::optional<double> dt,
                     std::optional<std::string> units) {
  RecordOptions options{dt, std::nullopt};
  if (units) {
    options.units = *units == "m/s2"    ? AccelerationUnit::kMetresPerSecond2
                    : *units == "cm/s2" ? AccelerationUnit::kCentimetresPerSecond2
                                        : AccelerationUnit::kG;
  }
  GroundRecord record;
  {
    py::gil_scoped_release unlocked;
    record = ReadGroundRecord(path, options);
  }
  const bool peer = record.layout == RecordLayout::kPeer;
  return py::make_tuple(Owned(std::move(record.acc_g)), record.dt, peer);
}

py::dict Peaks(const std::vector<PEAKS>& passes) {
  std::vector<float> amax, arms, vmax, vrms;
  for (const PEAKS& p : passes) {
    amax.push_back(p.AMAX);
    arms.push_back(p.ARMS);
    vmax.push_back(p.VMAX);
    vrms.push_back(p.VRMS);
  }
  py::dict d;
  d["AMAX"] = Owned(std::move(amax));
  d["ARMS"] = Owned(std::move(arms));
  d["VMAX"] = Owned(std::move(vmax));
  d["VRMS"] = Owned(std::move(vrms));
  return d;
}

py::list Stretches(const std::vector<CheckStretch>& stretches) {
  py::list list;
  for (const CheckStretch& s : stretches) {
    py::dict d;
    d["from_hz"] = s.from_hz;
    d["to_hz"] = s.to_hz;
    d["points"] = s.points;
    d["worst"] = s.worst;
    d["worst_hz"] = s.worst_hz;
    list.append(d);
  }
  return list;
}

// The verdict of the check, None without one.
py::object Verdict(const CheckVerdict& v) {
  if (!v.asked) return py::none();
  py::dict d;
  d["name"] = v.name;
  d["passed"] = v.passed;
  d["quantity"] = v.quantity;
  d["band"] = py::make_tuple(v.rule.band_lo, v.rule.band_hi);
  d["points"] = v.points;
  d["lo_hz"] = v.lo_hz;
  d["hi_hz"] = v.hi_hz;
  d["min_ratio"] = v.min_ratio;
  d["min_hz"] = v.min_hz;
  d["max_ratio"] = v.max_ratio;
  d["max_hz"] = v.max_hz;
  d["below_band"] = Stretches(v.below_band);
  d["above_band"] = Stretches(v.above_band);
  d["longest_below_target"] = v.longest_below_target.points;
  d["long_below_target"] = Stretches(v.long_below_target);
  d["dt"] = v.dt;
  d["dt_passed"] = v.dt_passed;
  d["length"] = v.length;
  d["length_passed"] = v.length_passed;
  d["psd_checked"] = v.psd_checked;
  d["psd_passed"] = v.psd_passed;
  d["psd_below"] = Stretches(v.psd_below);
  d["text"] = CheckConsoleText(v);
  std::vector<double> ratio;
  for (size_t k = 0; k < v.dense_freq.size(); ++k) {
    ratio.push_back(v.dense_value[k] / v.dense_target[k]);
  }
  d["freq"] = Owned(std::vector<double>(v.dense_freq));
  d["target"] = Owned(std::vector<double>(v.dense_target));
  d["value"] = Owned(std::vector<double>(v.dense_value));
  d["ratio"] = Owned(std::move(ratio));
  return d;
}

py::dict Run(const RunRequest& request) {
  RunOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    outcome = RunInFolder(request);
  }
  RunResults& r = outcome.results;
  py::dict d;
  d["title"] = r.title;
  d["base"] = r.base;
  d["files"] = r.files;
  d["MW"] = r.MW;
  d["R"] = r.R;
  d["DSIGMA"] = r.DSIGMA;
  d["DAMP"] = r.DAMP;
  d["seed"] = r.seed;
  d["synthesis"] = r.synthesis;
  d["has_target"] = r.has_target;
  d["kind"] = r.kind == SpectrumKind::kSa ? "SA" : "SV";
  d["freq"] = Owned(std::move(r.freq));
  d["period"] = Owned(std::move(r.period));
  d["target"] = Owned(std::move(r.target));
  d["rvt"] = Owned(std::move(r.rvt));
  d["td"] = Owned(std::move(r.td));
  d["ratio"] = Owned(std::move(r.ratio));
  d["fas"] = Owned(std::move(r.fas));
  d["model_fas"] = Owned(std::move(r.model_fas));
  d["passes"] = Peaks(r.passes);
  d["bin_freq"] = Owned(std::move(r.bin_freq));
  d["modulus"] = Owned(std::move(r.modulus));
  d["DT"] = r.DT;
  d["acc"] = Owned(std::move(r.acc));
  d["vel"] = Owned(std::move(r.vel));
  d["dis"] = Owned(std::move(r.dis));
  d["PKA"] = r.PKA;
  d["PKV"] = r.PKV;
  d["PKD"] = r.PKD;
  d["baseline"] = r.baseline;
  d["baseline_change"] = r.baseline_change;
  d["rest_end_velocity"] = r.rest_end_velocity;
  d["rest_end_displacement"] = r.rest_end_displacement;
  d["check"] = Verdict(r.check);
  d["summary"] = outcome.summary;
  return d;
}

}  // namespace
}  // namespace rvtmatch::python

PYBIND11_MODULE(_rvtmatch, m) {
  using namespace rvtmatch::python;
  m.doc() = "Extension of the package rvtmatch; use the package's functions.";
  py::register_exception<rvtmatch::Failure>(m, "Failure", PyExc_RuntimeError);
  m.def("response_spectrum", &Spectrum, py::arg("acc"), py::arg("dt"), py::arg("freqs"),
        py::arg("damping_percent"));
  m.def("rotd", &PairSpectrum, py::arg("acc1"), py::arg("dt1"), py::arg("acc2"), py::arg("dt2"),
        py::arg("freqs"), py::arg("damping_percent"));
  m.def("read_record", &ReadRecord, py::arg("path"), py::arg("dt") = py::none(),
        py::arg("units") = py::none());
  py::class_<RunRequest>(m, "RunRequest")
      .def(py::init<>())
      .def_readwrite("folder", &RunRequest::folder)
      .def_readwrite("deck", &RunRequest::deck)
      .def_readwrite("freq", &RunRequest::freq)
      .def_readwrite("report", &RunRequest::report)
      .def_readwrite("catalogue_dirs", &RunRequest::catalogue_dirs)
      .def_readwrite("baseline", &RunRequest::baseline)
      .def_readwrite("preserve_seed", &RunRequest::preserve_seed)
      .def_readwrite("straightforward", &RunRequest::straightforward)
      .def_readwrite("csv", &RunRequest::csv)
      .def_readwrite("at2", &RunRequest::at2)
      .def_readwrite("plot", &RunRequest::plot)
      .def_readwrite("check", &RunRequest::check)
      .def_readwrite("band_lo", &RunRequest::band_lo)
      .def_readwrite("band_hi", &RunRequest::band_hi)
      .def_readwrite("min_psd", &RunRequest::min_psd);
  m.def("run", &Run, py::arg("request"));
}
