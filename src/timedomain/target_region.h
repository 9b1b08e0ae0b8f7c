// Brackets a region of code compiled for a given instruction set (such as
// "avx2" or "avx512f"), whatever the build's default, so that one program
// carries plain, AVX2 and AVX-512 kernels and picks one at run time.
//
// Under clang (the fuzzing and sanitizer builds) the brackets are empty: the
// regions are compiled for the build's default instruction set, with the
// same arithmetic lane by lane, so the results are the same, only slower.
#pragma once

#define RVTMATCH_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define RVTMATCH_TARGET_PUSH(isa)
#define RVTMATCH_TARGET_POP
#else
#define RVTMATCH_TARGET_PUSH(isa) RVTMATCH_PRAGMA(GCC push_options) RVTMATCH_PRAGMA(GCC target(isa))
#define RVTMATCH_TARGET_POP RVTMATCH_PRAGMA(GCC pop_options)
#endif
