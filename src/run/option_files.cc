#include "run/option_files.h"

#include "output/peer.h"

namespace rvtmatch {

std::vector<std::string> OptionFileNames::All() const {
  std::vector<std::string> names;
  for (const std::string* name :
       {&spectra_csv, &histories_csv, &check_csv, &AT2, &VT2, &DT2, &svg}) {
    if (!name->empty()) names.push_back(*name);
  }
  return names;
}

OptionFileNames NameOptionFiles(const OptionFiles& asked, const std::string& base, int32_t KEY5,
                                int32_t KEY6) {
  const bool records = KEY5 != 0;
  const bool velocity = records && (KEY6 == 1 || KEY6 == 3);
  const bool displacement = records && (KEY6 == 2 || KEY6 == 3);
  const auto peer = [&](HistoryKind kind) { return base + std::string(PeerExtension(kind)); };
  OptionFileNames n;
  if (asked.csv) {
    n.spectra_csv = base + ".spectra.csv";
    if (records) n.histories_csv = base + ".histories.csv";
    if (records && asked.check) n.check_csv = base + ".check.csv";
  }
  if (asked.at2 && records) n.AT2 = peer(HistoryKind::kAcceleration);
  if (asked.at2 && velocity) n.VT2 = peer(HistoryKind::kVelocity);
  if (asked.at2 && displacement) n.DT2 = peer(HistoryKind::kDisplacement);
  if (asked.plot) n.svg = base + ".svg";
  return n;
}

}  // namespace rvtmatch
