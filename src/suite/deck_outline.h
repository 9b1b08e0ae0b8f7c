// Where each record of an input deck begins and ends, and the deck of one
// run of a suite made from it: the same records with the seed and the
// design spectrum replaced. The deck is read with the run's own readers
// (free-format records may run over several lines), so the records found
// are those the run reads; its lines are copied as they are, except the
// records replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "target/design_target.h"

namespace rvtmatch {

struct DeckOutline {
  std::string name;                // the deck file, for messages
  std::vector<std::string> lines;  // every line of the deck, line ends removed
  std::string TITLE2;
  float DAMPPCT = 0.0f;  // spectral damping, percent
  int32_t KEY[6] = {};   // KEY1..KEY6
  int32_t NIT1 = 0, NIT2 = 0;
  // Lines (1-based, inclusive) at which records end: records 5 and 6, the last of
  // records 7-9 that applies (or 6), 11 (or that of 9 when KEY5 is not
  // negative), 13, 14 (or 13 when it is not read) and 15.
  int64_t end5 = 0, end6 = 0, end9 = 0, end11 = 0, end13 = 0, end14 = 0, end15 = 0;
  std::string record11;             // the deck's record 11 as written (KEY5 negative)
  int32_t NTARG = 0;                // record 14's count (0 when not read)
  std::vector<DesignPoint> design;  // record 14's points as read
};

// Reads the deck. Throws Failure with the run's messages for a deck the
// run could not read, and for one without synthesis (KEY5 = 0), which a
// suite has nothing to do with.
DeckOutline ReadDeckOutline(const std::string& path);

struct SeedRecords {
  std::string file;      // record 10: the seed file's name, at most 80 characters
  std::string record11;  // record 11 as it is to be written
};

// The text of the deck of one run: records 1 to 5 and 7 to 9 and 12, 13
// and 15 as in the deck; record 6 with KEY5 = -1 (a named seed); records 10
// and 11 as given; record 14 from `design` (SA points) when given, as in
// the deck otherwise.
std::string DeckWithSeed(const DeckOutline& deck, const SeedRecords& seed,
                         const std::optional<std::vector<DesignPoint>>& design);

// Record 11 for NPIA samples at DT s, NHEAD header lines and a format text
// (2I5, F10.3, A40), DT in the fewest digits that read back as the same
// single-precision step. Throws Failure when NPIA does not fit I5 or DT does
// not fit ten columns.
std::string SeedRecord11(int32_t NPIA, int32_t NHEAD, double DT, const std::string& format);

}  // namespace rvtmatch
