#include "output/peer.h"

#include <cstdio>

#include "textio/outfile.h"

namespace rvtmatch {

namespace {

std::string_view UnitsLine(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::kAcceleration:
      return "ACCELERATION TIME SERIES IN UNITS OF G";
    case HistoryKind::kVelocity:
      return "VELOCITY TIME SERIES IN UNITS OF CM/S";
    case HistoryKind::kDisplacement:
      break;
  }
  return "DISPLACEMENT TIME SERIES IN UNITS OF CM";
}

// The title on one line of printable characters (a title holding a line
// end or a control character would shift the header lines).
std::string PrintableTitle(std::string_view title) {
  std::string line;
  for (const char c : title) {
    const auto u = static_cast<unsigned char>(c);
    line += (u < 0x20 || u == 0x7f) ? ' ' : c;
  }
  return line;
}

}  // namespace

std::string_view PeerExtension(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::kAcceleration:
      return ".AT2";
    case HistoryKind::kVelocity:
      return ".VT2";
    case HistoryKind::kDisplacement:
      break;
  }
  return ".DT2";
}

std::string PeerRecordText(HistoryKind kind, std::string_view title, float DT,
                           const std::vector<float>& samples) {
  std::string text = "PEER NGA STRONG MOTION DATABASE RECORD\n";
  text += PrintableTitle(title);
  text += '\n';
  text += UnitsLine(kind);
  text += '\n';
  char field[64];
  std::snprintf(field, sizeof field, "NPTS=%7zu, DT=%10.7g SEC\n", samples.size(),
                static_cast<double>(DT));
  text += field;
  text.reserve(text.size() + samples.size() * 15 + samples.size() / 5 + 1);
  for (size_t i = 0; i < samples.size(); ++i) {
    std::snprintf(field, sizeof field, "%15.7E", static_cast<double>(samples[i]));
    text += field;
    if (i % 5 == 4 || i + 1 == samples.size()) text += '\n';
  }
  return text;
}

void WritePeerRecord(const std::string& path, HistoryKind kind, std::string_view title, float DT,
                     const std::vector<float>& samples, Existing existing) {
  OutputFile file = OutputFile::CreateNew(path, existing);
  file.WriteText(PeerRecordText(kind, title, DT, samples));
  file.Close();
}

}  // namespace rvtmatch
