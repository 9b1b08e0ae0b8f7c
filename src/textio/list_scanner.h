// The free-format reader, one item at a time: shared by ReadList and
// ListStatement. Internal to textio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch {

class ListScanner {
 public:
  // Begins the statement on the next line of in (end of file: Failure).
  ListScanner(LineReader& in, std::string_view context);

  // Reads the next item into target; a null value, or any item after a
  // slash, leaves it unchanged.
  void Next(ListTarget target);

 private:
  void NewLine();
  void Store(std::string_view text, std::string_view shown, ListTarget target);
  void Repeat(std::string_view token, ListTarget target);

  LineReader& in_;
  std::string context_;
  std::string line_;
  size_t pos_ = 0;
  bool after_value_ = false;  // a comma now would only separate
  bool ended_ = false;        // a slash ended the statement
  int64_t copies_left_ = 0;   // of the last r*c or r*
  std::string copy_text_;     // c of that r*c, empty for r*
  std::string copy_token_;    // r*c as written, for messages
  std::string scratch_;
};

}  // namespace rvtmatch
