// Records at rest at both ends: integration from rest by the trapezoidal
// rule, and the baseline correction of an acceleration record.
//
// A synthesised record is one period of a periodic signal: its mean is zero,
// but its velocity and displacement at the first sample are not. Integrated
// from rest, as a structural analysis does, it drifts: the displacement ends
// near −v(0)·T. The correction removes from the acceleration the low-order
// polynomial whose double integral best fits (least squares) the
// displacement from rest, with two conditions imposed exactly: the
// corrected record, integrated from rest by the trapezoidal rule, ends with
// zero velocity and zero displacement. The fit and the conditions are made
// on the discrete trapezoidal integrals of each basis polynomial, so they
// hold to the rounding of double arithmetic, not to the accuracy of the
// integration rule. The polynomial's periods are those of the whole record
// (here tens of seconds), so the oscillators of a design spectrum see little
// of it; a record that already rests changes by rounding only.
//
// Units: the integrals take the acceleration in g and a factor to cm/s² (981)
// and give cm/s and cm. No I/O, no allocation beyond the basis tables the
// correction keeps between records of one length and step.
#pragma once

#include <cstdint>
#include <vector>

namespace rvtmatch {

// End values and peaks of a record integrated from rest.
struct RestIntegrals {
  double end_velocity = 0.0;       // cm/s at the last sample
  double end_displacement = 0.0;   // cm at the last sample
  double peak_velocity = 0.0;      // largest |v| (cm/s)
  double peak_displacement = 0.0;  // largest |d| (cm)
};

// v(1) = d(1) = 0; v(j) = v(j−1) + DT/2·g·(A(j−1) + A(j)),
// d(j) = d(j−1) + DT/2·(v(j−1) + v(j)), j = 2..N, in double with g = 981.
// V and D receive v and d rounded to float when not null.
RestIntegrals IntegrateFromRest(const float A[], int32_t N, float DT, float V[] = nullptr,
                                float D[] = nullptr);

// Rounds A(1..N) to `digits` significant decimal digits, the digits a file
// prints, so that the samples written are the samples integrated. Each
// rounding error is carried into the next samples (second-order error
// feedback: sample j is rounded from A(j) − 2·e(j−1) + e(j−2), e the errors
// made so far), so the change to the record is the second difference of
// errors of one rounding unit: its single and double running sums, and so
// the velocity and displacement from rest, stay within a few rounding units
// instead of drifting as independent roundings would (a random walk that
// reaches 0.5 % of the peak displacement over 32768 samples).
void RoundWithErrorFeedback(float A[], int32_t N, int32_t digits);

// What one correction did.
struct BaselineResult {
  double end_velocity = 0.0;      // cm/s, from rest, before the correction
  double end_displacement = 0.0;  // cm, from rest, before the correction
  double largest_change = 0.0;    // largest |correction| of a sample (g)
};

// The correction of one record after another (the passes of a match), with
// the basis integrals formed once per record length and step.
class BaselineCorrector {
 public:
  // Number of polynomial terms of the acceleration correction (degree
  // kTerms − 1; the displacement correction has degree kTerms + 1).
  static constexpr int32_t kTerms = 5;

  // Corrects A(1..N) in place (g, step DT s). N below 3 is left as it is.
  BaselineResult Correct(float A[], int32_t N, float DT);

 private:
  void Prepare(int32_t N, float DT);

  int32_t n_ = 0;
  float dt_ = 0.0f;
  std::vector<double> basis_;  // kTerms rows of N samples: the basis accelerations
  std::vector<double> disp_;   // kTerms rows of N samples: their displacements from rest
  double end_v_[kTerms] = {};  // their velocities from rest at the last sample
  double gram_[kTerms][kTerms] = {};
  // The record in double and its displacement, kept between calls: a
  // match corrects many trial records of one length.
  std::vector<double> a_;
  std::vector<double> d_;
};

}  // namespace rvtmatch
