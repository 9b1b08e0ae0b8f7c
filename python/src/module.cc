// The extension _rvtmatch behind the package rvtmatch (python/rvtmatch):
// numpy arrays in and out, the interpreter lock released around every
// computation and every run, Failure raised as rvtmatch.Failure with the
// program's message, an argument outside the definition as ValueError and
// one of the wrong type as TypeError. The checks of values are the
// program's own (spectrum/spectrum_peaks.h, run/command_line.h), shared with
// the command line; this layer converts types and shapes. The options of
// run() come from the program's table of options and its result from the
// table of the results' fields, so neither is written out here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapter.h"
#include "common/check_verdict.h"
#include "common/error.h"
#include "common/run_options.h"
#include "output/check_text.h"
#include "output/summary.h"
#include "run/command_line.h"
#include "spectrum/spectrum_peaks.h"
#include "spectrum/spectrum_record.h"
#include "suite/suite_command.h"
#include "target/design_target.h"

namespace py = pybind11;

namespace rvtmatch::python {
namespace {

using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A numpy array that takes over the vector's storage (no copy).
template <typename T>
py::array_t<T> Owned(std::vector<T>&& values) {
  // The vector moves to the heap so that its buffer outlives this call; the capsule deletes it
  // once no array refers to it.
  auto* kept = new std::vector<T>(std::move(values));
  py::capsule owner(kept, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // Passing the capsule as base makes pybind11 wrap the existing buffer; without it the values
  // would be copied.
  return py::array_t<T>(static_cast<py::ssize_t>(kept->size()), kept->data(), owner);
}

// The c_style flag of InArray makes the data contiguous, so an array of any shape is read as
// a.size() values in row order.
std::vector<double> Values(const InArray& a) { return {a.data(), a.data() + a.size()}; }

int64_t Nanoseconds() {
  // The steady clock's zero point is arbitrary: these values serve for comparing and subtracting,
  // not as times of day.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Real numbers given as an array, a sequence or (where `scalar` allows) one
// number, as contiguous float64 (a contiguous float64 array as it is).
// TypeError for what is not real numbers (complex, bool, text, objects),
// ValueError for another shape than one dimension.
InArray RealArray(py::handle value, const std::string& name, bool scalar = false) {
  py::array a;
  try {
    a = py::array::ensure(value);
  } catch (const py::error_already_set&) {
  }
  if (!a) throw py::type_error(name + " must be real numbers");
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::type_error(name + " must be real numbers, not " + std::string(py::str(a.dtype())) +
                         " values");
  }
  if (scalar && a.ndim() == 0) a = a.attr("reshape")(1);
  if (a.ndim() != 1) {
    throw py::value_error(name + " must be " + (scalar ? "a number or " : "") +
                          "a 1-D array, not an array of " + std::to_string(a.ndim()) +
                          " dimensions");
  }
  return InArray::ensure(a);
}

// One real number (a time step, a period): TypeError for anything else.
double RealNumber(py::handle value, const std::string& name) {
  const py::array a = py::array::ensure(value);
  if (!a || a.ndim() != 0) throw py::type_error(name + " must be a real number");
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::type_error(name + " must be a real number, not " + std::string(py::str(a.dtype())));
  }
  return a.attr("item")().cast<double>();
}

// The oscillator frequencies of periods or freqs (one of the two, or the
// default ones), checked as the command checks its lists.
std::vector<double> Frequencies(py::handle periods, py::handle freqs) {
  if (!periods.is_none() && !freqs.is_none()) {
    throw ArgumentError("give periods or freqs, not both");
  }
  if (!periods.is_none()) {
    return OscillatorFrequencies(OscillatorAxis::kPeriod, "periods",
                                 Values(RealArray(periods, "periods")));
  }
  if (!freqs.is_none()) {
    return OscillatorFrequencies(OscillatorAxis::kFrequency, "freqs",
                                 Values(RealArray(freqs, "freqs")));
  }
  return DefaultOscillatorFrequencies();
}

std::vector<double> Dampings(py::handle damping) {
  std::vector<double> percent = Values(RealArray(damping, "damping", true));
  CheckDampings("damping", percent);
  return percent;
}

// psa, psv, sd, the oscillator frequencies, and the steady-clock times (ns)
// at which the computation without the lock began and ended, by which a
// test sees calls overlap.
py::tuple Spectrum(py::handle acc, py::handle dt, py::handle periods, py::handle freqs,
                   py::handle damping) {
  const InArray samples = RealArray(acc, "acc");
  const double step = RealNumber(dt, "dt");
  const std::vector<double> f = Frequencies(periods, freqs), d = Dampings(damping);
  const py::ssize_t rows = static_cast<py::ssize_t>(d.size());
  const py::ssize_t cols = static_cast<py::ssize_t>(f.size());
  py::array_t<double> psa({rows, cols}), psv({rows, cols}), sd({rows, cols});
  double *a = psa.mutable_data(), *v = psv.mutable_data(), *s = sd.mutable_data();
  int64_t began = 0, ended = 0;
  {
    py::gil_scoped_release unlocked;
    began = Nanoseconds();
    SpectrumOfRecord(samples.data(), static_cast<size_t>(samples.size()), step, d, f, a, v, s);
    ended = Nanoseconds();
  }
  return py::make_tuple(psa, psv, sd, Owned(std::vector<double>(f)), began, ended);
}

// psa1, psa2, rotd50, rotd100 (damping rows of frequency columns), the
// oscillator frequencies and the warning text of a pair cut to its common
// length (empty when not cut).
py::tuple PairSpectrum(py::handle acc1, py::handle dt1, py::handle acc2, py::handle dt2,
                       py::handle periods, py::handle freqs, py::handle damping) {
  const InArray a1 = RealArray(acc1, "acc1"), a2 = RealArray(acc2, "acc2");
  const double step1 = RealNumber(dt1, "dt of acc1"), step2 = RealNumber(dt2, "dt of acc2");
  const std::vector<double> f = Frequencies(periods, freqs), d = Dampings(damping);
  const py::ssize_t rows = static_cast<py::ssize_t>(d.size());
  const py::ssize_t cols = static_cast<py::ssize_t>(f.size());
  py::array_t<double> psa1({rows, cols}), psa2({rows, cols}), r50({rows, cols}), r100({rows, cols});
  const PairInput in{a1.data(), static_cast<size_t>(a1.size()), step1,
                     a2.data(), static_cast<size_t>(a2.size()), step2};
  const PairOutput out{psa1.mutable_data(), psa2.mutable_data(), r50.mutable_data(),
                       r100.mutable_data()};
  std::string warning;
  {
    py::gil_scoped_release unlocked;
    warning = SpectrumOfPair(in, d, f, out);
  }
  return py::make_tuple(psa1, psa2, r50, r100, Owned(std::vector<double>(f)), warning);
}

py::tuple ReadRecord(const std::string& path, py::handle dt, py::handle units) {
  RecordOptions options;
  if (!dt.is_none()) options.dt = RealNumber(dt, "dt");
  if (!units.is_none()) {
    if (!py::isinstance<py::str>(units)) throw py::type_error("units must be a str");
    options.units = AccelerationUnitNamed(units.cast<std::string>());
    if (!options.units) {
      throw ArgumentError("units needs 'g', 'm/s2' or 'cm/s2', not '" + units.cast<std::string>() +
                          "'");
    }
  }
  GroundRecord record;
  {
    py::gil_scoped_release unlocked;
    record = ReadGroundRecord(path, options);
  }
  const bool peer = record.layout == RecordLayout::kPeer;
  return py::make_tuple(Owned(std::move(record.acc_g)), record.dt, peer);
}

// A value of the results as Python shows it.
py::object Shown(const std::string& v) { return py::str(v); }
py::object Shown(float v) { return py::float_(static_cast<double>(v)); }
py::object Shown(double v) { return py::float_(v); }
py::object Shown(bool v) { return py::bool_(v); }
py::object Shown(int32_t v) { return py::int_(v); }
py::object Shown(SpectrumKind v) { return py::str(v == SpectrumKind::kSa ? "SA" : "SV"); }
py::object Shown(const std::vector<std::string>& v) { return py::cast(v); }
py::object Shown(const std::vector<float>& v) { return Owned(std::vector<float>(v)); }
// The peaks of every pass: for each field of PEAKS one array of the passes.
py::object Shown(const std::vector<PEAKS>& passes) {
  py::dict d;
  std::apply(
      [&](const auto&... field) {
        ((d[field.name] =
              [&] {
                std::vector<float> values;
                for (const PEAKS& p : passes) values.push_back(p.*field.member);
                return Owned(std::move(values));
              }()),
         ...);
      },
      kPeaksFields);
  return d;
}

py::list Shown(const std::vector<CheckStretch>& stretches) {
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
py::object Shown(const CheckVerdict& v) {
  if (!v.asked) return py::none();
  py::dict d;
  d["name"] = v.name;
  d["passed"] = v.passed;
  d["quantity"] = v.quantity;
  d["pair_rotd"] = v.pair_rotd.empty() ? py::object(py::none()) : py::object(py::str(v.pair_rotd));
  d["band"] = py::make_tuple(v.rule.band_lo, v.rule.band_hi);
  d["points"] = v.points;
  d["lo_hz"] = v.lo_hz;
  d["hi_hz"] = v.hi_hz;
  d["min_ratio"] = v.min_ratio;
  d["min_hz"] = v.min_hz;
  d["max_ratio"] = v.max_ratio;
  d["max_hz"] = v.max_hz;
  d["below_band"] = Shown(v.below_band);
  d["above_band"] = Shown(v.above_band);
  d["longest_below_target"] = v.longest_below_target.points;
  d["long_below_target"] = Shown(v.long_below_target);
  d["dt"] = v.dt;
  d["dt_passed"] = v.dt_passed;
  d["length"] = v.length;
  d["length_passed"] = v.length_passed;
  d["psd_checked"] = v.psd_checked;
  d["psd_passed"] = v.psd_passed;
  d["psd_below"] = Shown(v.psd_below);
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

template <typename Object, typename Table>
py::dict FieldsOf(const Object& object, const Table& table) {
  py::dict d;
  VisitFields(object, table,
              [&](const char* name, const auto& value, const char*) { d[name] = Shown(value); });
  return d;
}

// A file named from the caller's current directory, absolute and without
// "." or ".." steps, as os.path.abspath gives it.
std::string FromCaller(const std::string& name) {
  std::string path = std::filesystem::absolute(name).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The choices of run()'s keyword options, read by the table of options:
// TypeError for an unknown keyword or a value of the wrong type,
// ValueError (ArgumentError) for a value outside the definition.
RunChoices ChoicesOf(const py::dict& options) {
  RunChoices choices;
  const py::object numpy_bool = py::module_::import("numpy").attr("bool_");
  const py::object os_pathlike = py::module_::import("os").attr("PathLike");
  for (const auto& [key, value] : options) {
    const std::string keyword = py::str(key);
    const OptionSpec* o = OptionOfKeyword(keyword);
    if (o == nullptr)
      throw py::type_error("run() got an unexpected keyword argument '" + keyword + "'");
    if (o->type == OptionType::kFlag) {
      if (!py::isinstance<py::bool_>(value) && !py::isinstance(value, numpy_bool)) {
        throw py::type_error(keyword + " must be True or False, not " +
                             std::string(py::repr(value)));
      }
      SetFlag(choices, *o, value.cast<bool>());
    } else if (value.is_none()) {
      continue;
    } else if (o->type == OptionType::kTarget) {
      if (!py::isinstance<py::str>(value) && !py::isinstance(value, os_pathlike)) {
        throw py::type_error(keyword + " must be a text or a path, not " +
                             std::string(py::repr(value)));
      }
      SetTarget(choices, *o, py::str(py::module_::import("os").attr("fspath")(value)),
                Spelling::kKeyword);
      if (o->caller_file && ParseTargetChoice(choices.target_text).kind == TargetKind::kTable) {
        choices.target_text = FromCaller(choices.target_text);
      }
    } else if (o->type == OptionType::kCheckName || o->type == OptionType::kFile) {
      const bool path = o->caller_file && py::isinstance(value, os_pathlike);
      if (!py::isinstance<py::str>(value) && !path) {
        throw py::type_error(keyword + " must be a str, not " + std::string(py::repr(value)));
      }
      const std::string text = py::str(py::module_::import("os").attr("fspath")(value));
      if (o->type == OptionType::kCheckName) {
        SetCheckName(choices, *o, text, Spelling::kKeyword);
      } else {
        SetFile(choices, *o, o->caller_file && !text.empty() ? FromCaller(text) : text,
                Spelling::kKeyword);
      }
    } else if (o->type == OptionType::kRotD) {
      if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) {
        throw py::type_error(keyword + " must be 50 or 100, not " + std::string(py::repr(value)));
      }
      SetRotD(choices, *o, value.cast<int32_t>(), Spelling::kKeyword);
    } else if (o->type == OptionType::kRatioRange) {
      const InArray band = RealArray(value, keyword);
      if (band.size() != 2) throw py::value_error(keyword + " must be a pair (LO, HI) of ratios");
      SetRatioRange(choices, *o, band.at(0), band.at(1), Spelling::kKeyword);
    } else {
      const InArray range = RealArray(value, keyword);
      if (range.size() != 2)
        throw py::value_error(keyword + " must be a pair (TMIN, TMAX) of periods (s)");
      SetPeriodRange(choices, *o, range.at(0), range.at(1), Spelling::kKeyword);
    }
  }
  return choices;
}

// Gives the run's warnings to Python's warnings as RunWarning, attributed
// to the caller of the package's run(). When a filter makes a warning an
// error, that error is raised, unless the run failed: its Failure wins.
void IssueWarnings(const std::vector<std::string>& texts, bool failed) {
  const py::object category = py::module_::import("rvtmatch._rvtmatch").attr("RunWarning");
  for (const std::string& text : texts) {
    if (PyErr_WarnEx(category.ptr(), text.c_str(), 2) != 0) {
      if (!failed) throw py::error_already_set();
      PyErr_Clear();
    }
  }
}

// The results as a dict of the fields of RunResults, with `match` (the
// fields of MatchStats over the asked period range) and `summary`.
py::dict Run(const std::string& folder, const std::string& deck, const std::string& freq,
             const std::string& report, const std::vector<std::string>& catalogue_dirs,
             const py::dict& options) {
  RunRequest request;
  request.files = {deck, report, freq};
  request.choices = ChoicesOf(options);
  request.catalogue_dirs = catalogue_dirs;
  RunOutcome outcome;
  try {
    py::gil_scoped_release unlocked;
    RunInFolder(folder, request, outcome);
  } catch (const Failure&) {
    IssueWarnings(outcome.results.warnings, true);
    throw;
  }
  IssueWarnings(outcome.results.warnings, false);
  const RunResults& r = outcome.results;
  py::dict d = FieldsOf(r, kResultFields);
  d["match"] = FieldsOf(MatchStatistics(r.freq, r.ratio, request.choices.match), kMatchFields);
  d["summary"] = outcome.summary;
  return d;
}

// The table of options as Python reads it: (keyword, type, default, help)
// for each option run() takes, in the order of --help.
py::list OptionTable() {
  py::list table;
  for (const OptionSpec& o : kRunOptions) {
    if (!HasKeyword(o)) continue;
    const char* type = o.type == OptionType::kFlag         ? "bool"
                       : o.type == OptionType::kCheckName  ? "'band' or 'srp371'"
                       : o.type == OptionType::kRatioRange ? "(LO, HI) ratios"
                       : o.type == OptionType::kFile       ? "file name"
                       : o.type == OptionType::kRotD       ? "50 or 100"
                       : o.type == OptionType::kTarget     ? "str or path"
                                                           : "(TMIN, TMAX) periods in s";
    table.append(
        py::make_tuple(KeywordOf(o), type, std::string(o.default_value), std::string(o.help)));
  }
  return table;
}

template <typename Table>
py::list FieldDocs(const Table& table) {
  py::list docs;
  std::apply([&](const auto&... f) { (docs.append(py::make_tuple(f.name, f.about)), ...); }, table);
  return docs;
}

}  // namespace
}  // namespace rvtmatch::python

PYBIND11_MODULE(_rvtmatch, m) {
  using namespace rvtmatch;
  using namespace rvtmatch::python;
  m.doc() = "Extension of the package rvtmatch; use the package's functions.";
  m.attr("__version__") = RVTMATCH_VERSION;  // the project's, as rvtmatch --version prints it
  static PyObject* const failure_type =
      py::register_exception<Failure>(m, "Failure", PyExc_RuntimeError).ptr();
  // The module's one handler, registered after Failure and so tried first:
  // an argument outside the definition is a ValueError, not a failure of the
  // computation; a failure is rvtmatch.Failure with its place as the
  // attributes file, line and record (None where not known).
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ArgumentError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const Failure& e) {
      const FailurePlace& at = e.place();
      const auto text = [](const std::string& t) -> py::object {
        return t.empty() ? py::object(py::none()) : py::object(py::str(t));
      };
      py::object error = py::reinterpret_borrow<py::object>(failure_type)(e.what());
      error.attr("file") = text(at.file);
      error.attr("line") = at.line > 0 ? py::object(py::int_(at.line)) : py::none();
      error.attr("record") = text(at.record);
      PyErr_SetObject(failure_type, error.ptr());
    }
  });
  m.attr("RunWarning") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "rvtmatch.RunWarning", "A warning of the program: a condition the run survived.",
      PyExc_UserWarning, nullptr));
  m.def("response_spectrum", &Spectrum, py::arg("acc"), py::arg("dt"), py::arg("periods"),
        py::arg("freqs"), py::arg("damping"));
  m.def("rotd", &PairSpectrum, py::arg("acc1"), py::arg("dt1"), py::arg("acc2"), py::arg("dt2"),
        py::arg("periods"), py::arg("freqs"), py::arg("damping"));
  m.def("read_record", &ReadRecord, py::arg("path"), py::arg("dt") = py::none(),
        py::arg("units") = py::none());
  m.def("run", &Run, py::arg("folder"), py::arg("deck"), py::arg("freq"), py::arg("report"),
        py::arg("catalogue_dirs"), py::arg("options"));
  m.def("check_report_name", &CheckReportName, py::arg("report"));
  m.def(
      "suite_prepare",
      [](const std::vector<std::string>& words) {
        int status = 0;
        std::vector<PreparedRun> runs;
        {
          py::gil_scoped_release unlocked;
          runs = PrepareSuite(words, status);
        }
        py::list list;
        for (const PreparedRun& r : runs) {
          list.append(py::make_tuple(r.label, r.folder, r.failure, r.pair));
        }
        return py::make_tuple(status, list);
      },
      py::arg("words"));
  m.def(
      "suite_judge",
      [](const std::vector<std::string>& words) {
        std::string text;
        int status = 0;
        {
          py::gil_scoped_release unlocked;
          status = JudgeSuiteFolder(words, text);
        }
        return py::make_tuple(status, text);
      },
      py::arg("words"));
  m.def(
      "check_options",
      [](const py::dict& options) { CheckChoices(ChoicesOf(options), Spelling::kKeyword); },
      py::arg("options"));
  m.attr("RUN_OPTIONS") = OptionTable();
  m.attr("RESULT_FIELDS") = FieldDocs(kResultFields);
  m.attr("MATCH_FIELDS") = FieldDocs(kMatchFields);
  m.attr("MAX_DAMPINGS") = kMaxDampings;
}
