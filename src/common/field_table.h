// Tables of the fields of a plain struct, so that a view of the struct in
// another form (the Python module's dictionaries) is made from one list that
// the compiler holds against the struct: a field added to the struct and
// left out of its table is a compile error where the table is declared.
#pragma once

#include <cstddef>
#include <tuple>

namespace rvtmatch {

// One field: its name as the view shows it, the member, and what it holds
// (with its unit), for the view's documentation.
template <typename Struct, typename T>
struct Field {
  const char* name;
  T Struct::*member;
  const char* about;
};

namespace fields_detail {

// Converts to any type: as many of them as an aggregate takes initialise it.
struct AnyValue {
  template <typename T>
  operator T() const;  // NOLINT: only named in unevaluated contexts
};

}  // namespace fields_detail

// The number of fields of an aggregate: the largest number of initialisers
// its braces take.
template <typename T, typename... Values>
constexpr std::size_t AggregateFieldCount() {
  if constexpr (requires { T{Values{}...}; }) {
    return AggregateFieldCount<T, Values..., fields_detail::AnyValue>();
  } else {
    return sizeof...(Values) - 1;
  }
}

// Calls visit(name, value, about) for every field of `table` on `object`
// (const or not), in the table's order.
template <typename Object, typename Table, typename Visit>
void VisitFields(Object& object, const Table& table, Visit&& visit) {
  std::apply(
      [&](const auto&... field) { (visit(field.name, object.*field.member, field.about), ...); },
      table);
}

}  // namespace rvtmatch
