// The vector instruction sets of the lane kernels: their levels, the one
// detector, and the one way of compiling a region of code for a level.
//
// The build assumes only the base instruction set (any x86-64, or any other
// target for the portable code); each lane kernel is compiled once per level
// and the widest level the processor offers is chosen at run time. Lane
// arithmetic is IEEE single or double precision at every level, element by
// element, so the level changes the speed, never a digit.
//
// Together with common/two_part.h (the second core and the sizes below which
// it is not worth its hand-over) and common/kernel_path.h (the fast or the
// straightforward kernels), this is the program's speed layer: a new fast
// path uses these, never a detector or a region marking of its own.
#pragma once

#include <cstdint>

namespace rvtmatch {

enum class SimdLevel : int32_t {
  kPortable,  // 16-byte vectors in the base instruction set (SSE2 on x86-64)
  kAvx2,      // 32-byte vectors
  kAvx512,    // 64-byte vectors (AVX-512F)
};

// Floats in the widest vector of any level.
inline constexpr int32_t kMaxFloatLanes = 16;

// Whether this processor (and operating system) can run the level.
bool SimdLevelAvailable(SimdLevel level);

// The widest available level, detected once per process.
SimdLevel BestSimdLevel();

// Floats in one vector of the level: 4, 8 or 16 (doubles: half as many).
int32_t LaneCount(SimdLevel level);

// The level a kernel runs at when `level` is asked for: the level itself
// where this processor has it, otherwise the widest it has. Every level
// gives the same bits, so this changes the speed only; it is what every
// dispatch (RVTMATCH_AT_LEVEL) runs, and what a test or benchmark that asks
// for a level reports having run.
SimdLevel RunnableLevel(SimdLevel level);

}  // namespace rvtmatch

// RVTMATCH_X86_LEVELS is 1 where the AVX2 and AVX-512 kernels are compiled
// (x86-64 with GCC or clang); elsewhere only the portable kernels exist and
// SimdLevelAvailable answers false for the others.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RVTMATCH_X86_LEVELS 1
#else
#define RVTMATCH_X86_LEVELS 0
#endif

// Brackets a region of code compiled for an instruction set ("avx2",
// "avx512f"), whatever the build's default: every function defined between
// RVTMATCH_TARGET_PUSH(isa) and RVTMATCH_TARGET_POP carries that target,
// under GCC (target pragma) and clang (the same target attribute applied to
// each function), so the sanitizer and fuzzing builds, which use clang, run
// the same vector code as the release build. Functions defined outside the
// region and called inside it must be forced inline and take wide vectors
// by reference only (clang refuses a by-value vector across targets).
#define RVTMATCH_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define RVTMATCH_TARGET_PUSH(isa) \
  RVTMATCH_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define RVTMATCH_TARGET_POP RVTMATCH_PRAGMA(clang attribute pop)
#else
#define RVTMATCH_TARGET_PUSH(isa) RVTMATCH_PRAGMA(GCC push_options) RVTMATCH_PRAGMA(GCC target(isa))
#define RVTMATCH_TARGET_POP RVTMATCH_PRAGMA(GCC pop_options)
#endif

// The statement that runs `call` (a call of a function of a kernel body,
// without its namespace) in the copy compiled for RunnableLevel(level) by
// common/each_level.inc, the one way a kernel is instantiated per level.
#if RVTMATCH_X86_LEVELS
#define RVTMATCH_AT_LEVEL(level, call)        \
  switch (::rvtmatch::RunnableLevel(level)) { \
    case ::rvtmatch::SimdLevel::kAvx512:      \
      avx512::call;                           \
      break;                                  \
    case ::rvtmatch::SimdLevel::kAvx2:        \
      avx2::call;                             \
      break;                                  \
    default:                                  \
      portable::call;                         \
      break;                                  \
  }
#else
#define RVTMATCH_AT_LEVEL(level, call) portable::call
#endif
