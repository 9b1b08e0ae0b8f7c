#include "suite/suite_seed.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "common/error.h"
#include "spectrum/spectrum_record.h"
#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch {
namespace {

struct DeckSeedLayout {
  int32_t NPIA = 0, NHEAD = 0;
  float DT = 0.0f;
  std::string format;
};

DeckSeedLayout LayoutOf(const DeckOutline& deck) {
  static const Format kRecord = Format::Parse("(2I5, F10.3, A40)");
  DeckSeedLayout l;
  LineReader in = LineReader::FromText(deck.name + " (record 11)", deck.record11 + "\n");
  ReadFormatted(in, kRecord,
                std::array<Target, 4>{&l.NPIA, &l.NHEAD, &l.DT, TextTarget{&l.format, 40}},
                "deck record 11");
  if (l.format.find_first_not_of(' ') == std::string::npos) l.format = "(8F9.6)";
  return l;
}

SuiteRecord ReadInDeckLayout(const std::string& path, const DeckOutline& deck) {
  const DeckSeedLayout l = LayoutOf(deck);
  if (l.NPIA <= 0 || !(l.DT > 0.0f)) {
    throw Failure("the deck's record 11 gives no seed layout (NPIA and DT positive) for " + path);
  }
  LineReader in = LineReader::Open(path);
  std::string line;
  for (int32_t i = 0; i < l.NHEAD; ++i) {
    if (!in.NextLine(line)) in.Fail("end of file", "seed header lines");
  }
  std::vector<float> samples(static_cast<size_t>(l.NPIA));
  ReadFormatted(in, Format::Parse(l.format), std::span<float>(samples),
                "the samples of the seed in the deck's layout");
  SuiteRecord r{path, std::vector<double>(samples.begin(), samples.end()),
                static_cast<double>(l.DT), true};
  return r;
}

}  // namespace

SuiteRecord ReadSuiteSeed(const std::string& path, const DeckOutline& deck) {
  RecordOptions options;
  try {
    const GroundRecord g = ReadGroundRecord(path, options);
    if (g.layout != RecordLayout::kSamples) return {path, g.acc_g, g.dt, false};
  } catch (const Failure& e) {
    if (deck.KEY[4] >= 0) throw;
  }
  if (deck.KEY[4] >= 0) {
    throw Failure("the seed " + path +
                  " is plain samples without a time step; give a PEER or time and acceleration "
                  "file, or a deck that names its seed (its record 11 gives the layout)");
  }
  return ReadInDeckLayout(path, deck);
}

std::string SeedFileText(const SuiteRecord& seed, std::string& record11) {
  record11 = SeedRecord11(static_cast<int32_t>(seed.acc_g.size()), 1, seed.dt, "(4E25.16)");
  std::string text = "SEED " + RecordStem(seed.path) + " FOR A RUN OF A SUITE\n";
  char field[40];
  for (size_t i = 0; i < seed.acc_g.size(); ++i) {
    std::snprintf(field, sizeof field, "%25.16E", seed.acc_g[i]);
    text += field;
    if (i % 4 == 3 || i + 1 == seed.acc_g.size()) text += '\n';
  }
  return text;
}

SuiteRecord ReadRunRecord(const std::string& path) {
  static const Format kHead = Format::Parse("(/, /, I5, 10X, F10.4)");
  static const Format kSamples = Format::Parse("(6E12.5)");
  LineReader in = LineReader::Open(path);
  int32_t NPT = 0;
  float DT = 0.0f;
  ReadFormatted(in, kHead, std::array<Target, 2>{&NPT, &DT}, "the record's header");
  if (NPT < 2 || !(DT > 0.0f)) in.Fail("a record header without NPT and DT");
  std::vector<float> samples(static_cast<size_t>(NPT));
  ReadFormatted(in, kSamples, std::span<float>(samples), "the record's samples");
  return {path, std::vector<double>(samples.begin(), samples.end()), static_cast<double>(DT),
          false};
}

SuiteRecord ReadPeerRecord(const std::string& path) {
  const GroundRecord g = ReadGroundRecord(path, RecordOptions{});
  return {path, g.acc_g, g.dt, false};
}

std::string RecordStem(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  for (char& c : stem) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) c = '_';
  }
  if (stem.empty()) stem = "record";
  return stem.substr(0, 40);
}

}  // namespace rvtmatch
