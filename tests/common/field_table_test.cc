#include "common/field_table.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace rvtmatch {
namespace {

struct Sample {
  std::string name;
  float a = 0.0f, b = 0.0f;
  std::vector<double> values;
  bool on = false;
};

TEST(FieldTable, CountsTheFieldsOfAnAggregate) {
  EXPECT_EQ(AggregateFieldCount<Sample>(), 5u);
  struct One {
    int x;
  };
  EXPECT_EQ(AggregateFieldCount<One>(), 1u);
}

TEST(FieldTable, VisitsEveryFieldOfItsTableInOrder) {
  constexpr std::tuple table{Field<Sample, std::string>{"name", &Sample::name, "n"},
                             Field<Sample, float>{"a", &Sample::a, "first"},
                             Field<Sample, bool>{"on", &Sample::on, "switch"}};
  Sample s{"x", 1.5f, 2.5f, {}, true};
  std::string seen;
  VisitFields(s, table, [&](const char* name, const auto& value, const char* about) {
    seen += std::string(name) + "(" + about + ")";
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>) {
      EXPECT_EQ(value, 1.5f);
    }
  });
  EXPECT_EQ(seen, "name(n)a(first)on(switch)");
}

}  // namespace
}  // namespace rvtmatch
