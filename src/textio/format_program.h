// The parsed form of a format text, shared by the writer and the two
// fixed-column readers, and the walk that carries out a format's items in
// order with repeat counts, nested groups and reversion. Internal to textio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {

enum class FormatOp : uint8_t { kLiteral, kSkip, kSlash, kData, kGroupBegin, kGroupEnd };

// One item of a parsed format. `count` is the repeat count (for kSkip the
// number of columns).
struct FormatItem {
  FormatOp op = FormatOp::kLiteral;
  char kind = 0;      // data descriptor letter: 'I', 'F', 'E' or 'A'
  int32_t count = 1;  // repeat count, or the column count of nX
  int32_t w = 0;      // field width; 0 for A without a width
  int32_t d = 0;      // decimals of Fw.d and Ew.d
  std::string text;   // literal text
};

struct Format::Impl {
  std::string text;                 // the format text as given
  std::vector<FormatItem> items;    // top-level items, groups flattened
  int32_t reversion_start = 0;      // first item taken again when values remain
  bool reversion_has_data = false;  // the reversion part holds a data descriptor
  bool ends_with_dollar = false;
};

// Name of a data descriptor as written, e.g. "F10.4", "A80", "A".
std::string DescriptorName(const FormatItem& item);

// The format text for messages, without the blanks that pad a fixed-length
// text field.
std::string_view ShownFormatText(const Format::Impl& format);

// Carries out the items of `format` in order, calling the handler for each
// action. The handler provides:
//   bool HasMore()                   values (targets) remain
//   void Literal(const FormatItem&)  literal text, repeated item.count times
//   void Skip(int32_t n)             nX
//   void Slash(int32_t n)            n slashes in a row
//   void Data(const FormatItem&)     one data descriptor, for the next value
//   void Revert()                    end of format with values left: new line
//   [[noreturn]] void NoDataForRemaining()
// The walk ends when a data descriptor is reached with no value left, or at
// the end of the format with no value left.
template <class Handler>
void WalkFormat(const Format::Impl& format, Handler& handler) {
  struct Frame {
    int32_t begin;
    int32_t left;
  };
  std::vector<Frame> groups;
  const auto& items = format.items;
  const auto end = static_cast<int32_t>(items.size());
  int32_t i = 0;
  for (;;) {
    if (i == end) {
      if (!handler.HasMore()) return;
      if (!format.reversion_has_data) handler.NoDataForRemaining();
      handler.Revert();
      groups.clear();
      i = format.reversion_start;
      continue;
    }
    const FormatItem& item = items[static_cast<size_t>(i)];
    switch (item.op) {
      case FormatOp::kLiteral:
        handler.Literal(item);
        break;
      case FormatOp::kSkip:
        handler.Skip(item.count);
        break;
      case FormatOp::kSlash:
        handler.Slash(item.count);
        break;
      case FormatOp::kData:
        for (int32_t r = 0; r < item.count; ++r) {
          if (!handler.HasMore()) return;
          handler.Data(item);
        }
        break;
      case FormatOp::kGroupBegin:
        groups.push_back({i, item.count});
        break;
      case FormatOp::kGroupEnd:
        if (--groups.back().left > 0) {
          i = groups.back().begin + 1;
          continue;
        }
        groups.pop_back();
        break;
    }
    ++i;
  }
}

}  // namespace rvtmatch
