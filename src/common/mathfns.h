// Single precision is part of the output: only the std:: overloads of the
// elementary functions are used, so a float argument stays float. The C
// library's double-only names are deleted here so that a bare call to them
// in our namespace fails to compile instead of silently widening.
#pragma once

#include <cmath>

namespace rvtmatch {

template <typename T>
T cos(T) = delete;
template <typename T>
T sin(T) = delete;
template <typename T>
T exp(T) = delete;
template <typename T>
T log(T) = delete;
template <typename T>
T log10(T) = delete;
template <typename T>
T sqrt(T) = delete;
template <typename T>
T pow(T, T) = delete;

}  // namespace rvtmatch
