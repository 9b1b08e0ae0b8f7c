#include "run/program.h"

namespace rvtmatch {

int ProgramMain(int, char**) { return 0; }

}  // namespace rvtmatch
