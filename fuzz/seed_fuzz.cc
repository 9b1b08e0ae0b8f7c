// A seed file named in the deck, read with an arbitrary format text and
// header count.
//
// Input layout:
//   line 1   deck record 11 as the deck gives it: NPIA in columns 1-5, the
//            header count in 6-10, DT in 11-20, the format text in 21-60
//   rest     the seed file
//
// The deck holds record 10 ("seed.dat") and that record 11; the run is at
// the seed step with KEY5 = -1 and a frequency list of ten entries.
// Properties checked: an accepted seed leaves a transform grid the later
// stages can use (NPIA samples within MAXT, NPT = 2^NP2 above NPIA or equal
// to MAXT, NF = NPT / 2 + 1, a finite positive DF), and the frequency list
// is only ever shortened.
#include <cmath>
#include <cstdint>
#include <string>

#include "common/blocks.h"
#include "run/seed.h"
#include "support.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch::fuzz {
namespace {

constexpr float kFrequencies[] = {0.02f, 0.05f, 0.1f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 33.0f, 50.0f};
constexpr int32_t kNFREQ = 10;

void CheckGrid(const RunContext& ctx) {
  const TMDATA& tm = ctx.tmdata;
  const MAINVARS& mv = ctx.main;
  const bool ok = tm.NPIA >= 1 && tm.NPIA <= MAXT && tm.NP2 >= 1 && tm.NP2 <= 16 &&
                  tm.NPT == (1 << tm.NP2) && (tm.NPT > tm.NPIA || tm.NPT == MAXT) &&
                  tm.NPT2 == tm.NPT + 2 && tm.NF == tm.NPT / 2 + 1 && std::isfinite(mv.DF) &&
                  mv.DF > 0.0f && mv.F1 == mv.DF && ctx.spdata.NFREQ >= 0 &&
                  ctx.spdata.NFREQ <= kNFREQ;
  if (!ok) {
    Finding("seed left NPIA " + std::to_string(tm.NPIA) + ", NP2 " + std::to_string(tm.NP2) +
            ", NPT " + std::to_string(tm.NPT) + ", NF " + std::to_string(tm.NF) + ", DT " +
            std::to_string(tm.DT) + ", DF " + std::to_string(mv.DF) + ", NFREQ " +
            std::to_string(ctx.spdata.NFREQ));
  }
}

void Run(std::string_view input) {
  std::string_view record11, seed;
  SplitFirstLine(input, record11, seed);
  EnterScratchFolder();
  PutFile("seed.dat", seed);
  ContextLease ctx;
  MAINVARS& mv = ctx->main;
  mv.KEY5 = -1;
  mv.MW = 6.0f;
  mv.R = 20.0f;
  for (int32_t i = 0; i < kNFREQ; ++i) ctx->list.FREQ[i] = kFrequencies[i];
  ctx->spdata.NFREQ = kNFREQ;
  LineReader deck = LineReader::FromText("deck.dat", "seed.dat\n" + std::string(record11) + "\n");
  const bool read = AcceptRefusal([&] {
    OutputFile report = OutputFile::CreateNew("report.txt");
    SetSeedDefaults(mv, ctx->tmdata, ctx->list, ctx->spdata);
    ReadSeed(deck, report, {}, mv, ctx->list, ctx->tmdata, ctx->spdata);
  });
  if (read) CheckGrid(*ctx);
  if (GetFile("seed.dat") != seed) Finding("the seed file was changed");
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
