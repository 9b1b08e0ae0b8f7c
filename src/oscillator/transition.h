// The exact step of a damped oscillator under a ground acceleration linear
// over the step, written as the transition of the state (x, ẋ) over one step
// of length h, for the double-precision response spectrum of a record:
//
//   x' = A11·x + A12·ẋ − (I1·a0 + K·Δa)
//   ẋ' = A21·x + A22·ẋ − (A12·a0 + L·Δa)
//
// with g(t) = e^{−ξωt}·sin(ωd·t)/ωd the displacement after a unit impulse:
// A12 = g(h), A22 = g'(h), A11 = g'(h) + 2ξω·g(h), A21 = −ω²·g(h),
// I1 = ∫₀ʰ g, K = (1/h)∫₀ʰ g(u)·(h − u) du, L = I1/h. This is the solution
// of the Nigam–Jennings recurrence (oscillator/step.h), but its constants
// hold no terms such as a0/ω² and 2ξΔa/(ω³h) that cancel: every term of the
// step is of the size of the state, so a period of a million seconds keeps
// its digits (x tends to minus the ground displacement as ω → 0).
//
// The constants are summed from the Taylor series of g, term by term in
// double: exact to rounding for ω·h ≤ 1, which the sub-step rule keeps
// (ω·h ≤ 2π/9.9 for every oscillator the response spectrum takes).
// Not checked: h > 0, 0 ≤ ξ < 1, ω ≥ 0, ω·h ≤ 1.
#pragma once

namespace rvtmatch {

template <typename T>
struct TransitionConstants {
  T A11, A12, A21, A22;  // state to state
  T I1, K, L;            // ground acceleration to state: a0 → x, Δa → x, Δa → ẋ
};

// The constants for circular frequency W (rad/s), damping D (fraction of
// critical) and step h (s).
TransitionConstants<double> TransitionConstantsOf(double W, double D, double h);

// One step from ground acceleration a0 changing by da over the step. The
// order of operations is fixed, so scalar and vector instantiations round
// alike lane by lane.
template <typename T>
[[gnu::always_inline]] inline void AdvanceTransition(const TransitionConstants<T>& k, const T& a0,
                                                     const T& da, T& x, T& v) {
  const T x0 = x;
  x = k.A11 * x0 + k.A12 * v - (k.I1 * a0 + k.K * da);
  v = k.A21 * x0 + k.A22 * v - (k.A12 * a0 + k.L * da);
}

}  // namespace rvtmatch
