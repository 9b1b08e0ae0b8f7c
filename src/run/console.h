// The console dialogue: three prompts, three file names.
#pragma once

#include <cstdio>

#include "run/sequence.h"

namespace rvtmatch {

// Writes each prompt (two empty lines, then the prompt, which stays on its
// line) and reads one answer line. An answer is used whole, without its
// surrounding blanks. An end of input or an empty answer throws Failure.
RunFiles AskFileNames(std::FILE* in, std::FILE* out);

}  // namespace rvtmatch
