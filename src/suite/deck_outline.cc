#include "suite/deck_outline.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/error.h"
#include "textio/lines.h"
#include "textio/liststmt.h"

namespace rvtmatch {
namespace {

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

void SkipLines(LineReader& in, int n, const char* what) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (!in.NextLine(line)) in.Fail("end of file", what);
  }
}

// Records 7 to 9 as the keys ask: the values are the run's business, the
// suite needs only where they end.
void SkipSiteRecords(LineReader& in, const DeckOutline& d) {
  float x[5];
  if (d.KEY[0] != 0) {
    ReadList(in, std::array<ListTarget, 5>{&x[0], &x[1], &x[2], &x[3], &x[4]}, "deck record 7");
    ReadList(in, std::array<ListTarget, 2>{&x[0], &x[1]}, "deck record 8");
  }
  if (d.KEY[1] != 0) {
    ListStatement record(in, "deck record 9");
    int32_t NAMP = 0;
    record.Read(&NAMP);
    for (int32_t i = 0; i < NAMP; ++i) {
      record.Read(&x[0]);
      record.Read(&x[1]);
    }
    record.Finish();
  }
}

void ReadDesignRecord(LineReader& in, DeckOutline& d) {
  ListStatement record(in, "deck record 14");
  record.Read(&d.NTARG);
  const int32_t count = d.NTARG < 0 ? -d.NTARG : d.NTARG;
  if (count > 303) in.Fail("a design spectrum of more than 303 points", "deck record 14");
  for (int32_t i = 0; i < count; ++i) {
    float f = 0.0f, v = 0.0f;
    record.Read(&f);
    record.Read(&v);
    d.design.push_back({static_cast<double>(f), static_cast<double>(v)});
  }
  record.Finish();
}

}  // namespace

DeckOutline ReadDeckOutline(const std::string& path) {
  DeckOutline d;
  d.name = path;
  {
    LineReader file = LineReader::Open(path);
    std::string line;
    while (file.NextLine(line)) d.lines.push_back(line);
  }
  LineReader in = LineReader::FromText(path, Text(d.lines));
  std::string title;
  SkipLines(in, 1, "deck record 1");
  if (!in.NextLine(title)) in.Fail("end of file", "deck record 2");
  d.TITLE2 = title.substr(0, 80);
  float x[5];
  int32_t n = 0;
  ReadList(in, std::array<ListTarget, 5>{&x[0], &x[1], &x[2], &x[3], &x[4]}, "deck record 3");
  ReadList(in, std::array<ListTarget, 4>{&x[0], &x[1], &x[2], &x[3]}, "deck record 4");
  ReadList(in, std::array<ListTarget, 4>{&d.DAMPPCT, &x[0], &n, &x[1]}, "deck record 5");
  d.end5 = in.line_number();
  ReadList(
      in,
      std::array<ListTarget, 6>{&d.KEY[0], &d.KEY[1], &d.KEY[2], &d.KEY[3], &d.KEY[4], &d.KEY[5]},
      "deck record 6");
  d.end6 = in.line_number();
  if (d.KEY[4] == 0) {
    throw Failure("the deck " + path +
                  " asks for no synthetic record (KEY5 = 0); a suite needs one");
  }
  SkipSiteRecords(in, d);
  d.end9 = in.line_number();
  if (d.KEY[4] < 0) {
    SkipLines(in, 1, "deck record 10");
    if (!in.NextLine(d.record11)) in.Fail("end of file", "deck record 11");
  }
  d.end11 = in.line_number();
  ReadList(in, std::array<ListTarget, 3>{&x[0], &x[1], &x[2]}, "deck record 12");
  ReadList(in, std::array<ListTarget, 2>{&d.NIT1, &d.NIT2}, "deck record 13");
  d.end13 = in.line_number();
  if (d.NIT1 + d.NIT2 != 0) ReadDesignRecord(in, d);
  d.end14 = in.line_number();
  ReadList(in, std::array<ListTarget, 4>{&x[0], &n, &x[1], &n}, "deck record 15");
  d.end15 = in.line_number();
  return d;
}

std::string SeedRecord11(int32_t NPIA, int32_t NHEAD, double DT, const std::string& format) {
  if (NPIA <= 0 || NPIA > 99999) {
    throw Failure("a seed of " + std::to_string(NPIA) + " samples does not fit deck record 11");
  }
  // The shortest text that the run reads (in single precision) as the step.
  char dt[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(dt, sizeof dt, "%.*g", digits, DT);
    if (std::strtof(dt, nullptr) == static_cast<float>(DT)) break;
  }
  std::string text = dt;
  if (text.size() > 10 || text.find('e') != std::string::npos) {
    throw Failure("the seed's time step " + text + " s does not fit deck record 11");
  }
  // F10.3 reads a field without a decimal point as thousandths.
  if (text.find('.') == std::string::npos) text += ".";
  char record[128];
  std::snprintf(record, sizeof record, "%5d%5d%10s%s", NPIA, NHEAD, text.c_str(), format.c_str());
  return record;
}

std::string DeckWithSeed(const DeckOutline& d, const SeedRecords& seed,
                         const std::optional<std::vector<DesignPoint>>& design) {
  const auto copy = [&](int64_t from, int64_t to) {  // lines from+1..to
    std::string text;
    for (int64_t i = from; i < to; ++i) text += d.lines[static_cast<size_t>(i)] + "\n";
    return text;
  };
  // Record 6 on one line after record 5.
  std::string text = copy(0, d.end5);
  char keys[96];
  std::snprintf(keys, sizeof keys, "%d %d %d %d -1 %d", d.KEY[0], d.KEY[1], d.KEY[2], d.KEY[3],
                d.KEY[5]);
  text += std::string(keys) + "\n";
  text += copy(d.end6, d.end9);
  text += seed.file + "\n" + seed.record11 + "\n";
  text += copy(d.end11, d.end13);
  if (d.NIT1 + d.NIT2 != 0) {
    if (design) {
      text += std::to_string(design->size()) + "\n";
      for (const DesignPoint& p : *design) {
        char row[64];
        std::snprintf(row, sizeof row, "%.9g %.9g\n", p.freq_hz, p.sa_g);
        text += row;
      }
    } else {
      text += copy(d.end13, d.end14);
    }
  }
  text += copy(d.end14, d.end15);
  return text;
}

}  // namespace rvtmatch
