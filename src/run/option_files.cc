#include "run/option_files.h"

#include "output/peer.h"

namespace rvtmatch {

std::vector<std::string> OptionFileNames(const OptionFiles& asked, const std::string& base,
                                         int32_t KEY5, int32_t KEY6) {
  const bool records = KEY5 != 0;
  std::vector<std::string> names;
  if (asked.csv) {
    names.push_back(base + ".spectra.csv");
    if (records) names.push_back(base + ".histories.csv");
  }
  if (asked.at2 && records) {
    names.push_back(base + std::string(PeerExtension(PeerKind::kAcceleration)));
    if (KEY6 == 1 || KEY6 == 3) {
      names.push_back(base + std::string(PeerExtension(PeerKind::kVelocity)));
    }
    if (KEY6 == 2 || KEY6 == 3) {
      names.push_back(base + std::string(PeerExtension(PeerKind::kDisplacement)));
    }
  }
  if (asked.plot) names.push_back(base + ".svg");
  return names;
}

}  // namespace rvtmatch
