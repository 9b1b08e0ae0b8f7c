// A free-format read statement taken one item at a time, for records whose
// length depends on a value they hold (a count followed by that many pairs).
// The items follow exactly the rules of ReadList; Finish() ends the statement
// so that the next read starts on the next line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch {

class ListStatement {
 public:
  ListStatement(LineReader& in, std::string_view context);
  ~ListStatement();
  ListStatement(const ListStatement&) = delete;
  ListStatement& operator=(const ListStatement&) = delete;

  // Reads the next item into target (a null or an earlier slash leaves it
  // unchanged). Throws Failure at an end of file or an unreadable value.
  void Read(ListTarget target);
  void Finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rvtmatch
