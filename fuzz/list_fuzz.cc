// The free-format reader on arbitrary lines, with integer and real
// receiving variables, through ReadList and through ListStatement.
//
// Input layout:
//   line 1   the plan: statements separated by ';', each a string of 'i'
//            (an integer variable) and 'r' (a real variable); other
//            characters are ignored. An empty plan reads "rrrrr;rrrr;rrrr;
//            iiiiii" (deck records 3 to 6).
//   rest     the lines the statements read, one statement after the other
//
// The plan is carried out twice: every statement with ReadList, then every
// statement item by item with ListStatement. Property checked: both give
// the same values, stop at the same line, and refuse with the same message.
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "support.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/liststmt.h"

namespace rvtmatch::fuzz {
namespace {

constexpr size_t kMaxStatements = 50;
constexpr size_t kMaxItems = 64;
constexpr std::string_view kDefaultPlan = "rrrrr;rrrr;rrrr;iiiiii";

using Plan = std::vector<std::string>;

Plan ParsePlan(std::string_view line) {
  if (line.empty()) line = kDefaultPlan;
  Plan plan(1);
  for (char c : line) {
    if (c == ';') {
      if (plan.size() == kMaxStatements) break;
      plan.emplace_back();
    } else if ((c == 'i' || c == 'r') && plan.back().size() < kMaxItems) {
      plan.back() += c;
    }
  }
  return plan;
}

// What one way of reading left behind.
struct Outcome {
  std::vector<uint32_t> bits;  // every variable, integers and reals as bits
  std::string failure;         // empty when every statement was read
  int64_t line = 0;            // line number where the reader stopped
};

class Variables {
 public:
  explicit Variables(const std::string& items)
      : ints_(items.size(), -999), reals_(items.size(), -999.0f) {
    for (size_t k = 0; k < items.size(); ++k) {
      if (items[k] == 'i') {
        targets_.emplace_back(&ints_[k]);
      } else {
        targets_.emplace_back(&reals_[k]);
      }
    }
  }
  const std::vector<ListTarget>& targets() const { return targets_; }
  void AppendBits(std::vector<uint32_t>& bits) const {
    for (size_t k = 0; k < ints_.size(); ++k) {
      uint32_t r = 0;
      std::memcpy(&r, &reals_[k], sizeof r);
      bits.push_back(static_cast<uint32_t>(ints_[k]));
      bits.push_back(r);
    }
  }

 private:
  std::vector<int32_t> ints_;
  std::vector<float> reals_;
  std::vector<ListTarget> targets_;
};

template <class ReadOne>
Outcome ReadAll(const Plan& plan, const std::string& text, ReadOne read_one) {
  LineReader in = LineReader::FromText("deck.dat", text);
  Outcome out;
  for (size_t s = 0; s < plan.size(); ++s) {
    Variables vars(plan[s]);
    try {
      read_one(in, vars.targets(), "statement " + std::to_string(s + 1));
    } catch (const Failure& failure) {
      out.failure = failure.what();
    }
    vars.AppendBits(out.bits);
    if (!out.failure.empty()) break;
  }
  out.line = in.line_number();
  return out;
}

void Run(std::string_view input) {
  std::string_view plan_line, rest;
  SplitFirstLine(input, plan_line, rest);
  const Plan plan = ParsePlan(plan_line);
  const std::string text(rest);

  const Outcome whole = ReadAll(
      plan, text, [](LineReader& in, const std::vector<ListTarget>& t, const std::string& context) {
        ReadList(in, t, context);
      });
  const Outcome items = ReadAll(
      plan, text, [](LineReader& in, const std::vector<ListTarget>& t, const std::string& context) {
        ListStatement statement(in, context);
        for (const ListTarget& target : t) statement.Read(target);
        statement.Finish();
      });
  if (whole.bits != items.bits || whole.failure != items.failure || whole.line != items.line) {
    Finding("ReadList and ListStatement differ: [" + whole.failure + "] line " +
            std::to_string(whole.line) + " against [" + items.failure + "] line " +
            std::to_string(items.line));
  }
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
