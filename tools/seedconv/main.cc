// seedconv RECORD OUTDIR: writes the built-in seed file of the record's cell
// into OUTDIR (which must not already hold it).
#include <cstdio>
#include <exception>

#include "convert.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seedconv RECORD OUTDIR\n");
    return 2;
  }
  try {
    const std::string path = rvtmatch::seedconv::ConvertRecord(argv[1], argv[2]);
    std::printf("%s\n", path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seedconv: %s\n", e.what());
    return 1;
  }
  return 0;
}
