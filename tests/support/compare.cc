#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rvtmatch::testing {
namespace {

struct Token {
  bool number = false;
  std::string text;
  size_t end = 0;  // column after the token
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number: optional sign, digits with an optional point, then an optional
// exponent written with E or as a bare sign and three digits.
size_t NumberLength(const std::string& s, size_t i) {
  size_t j = i;
  if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
  const size_t digits_start = j;
  while (j < s.size() && IsDigit(s[j])) ++j;
  if (j < s.size() && s[j] == '.') ++j;
  while (j < s.size() && IsDigit(s[j])) ++j;
  const std::string mantissa = s.substr(digits_start, j - digits_start);
  if (mantissa.empty() || mantissa == ".") return 0;
  if (j < s.size() && (s[j] == 'E' || s[j] == 'e') && j + 1 < s.size() &&
      (s[j + 1] == '+' || s[j + 1] == '-') && j + 2 < s.size() && IsDigit(s[j + 2])) {
    j += 2;
    while (j < s.size() && IsDigit(s[j])) ++j;
  } else if (mantissa.find('.') != std::string::npos && j + 3 < s.size() &&
             (s[j] == '+' || s[j] == '-') && IsDigit(s[j + 1]) && IsDigit(s[j + 2]) &&
             IsDigit(s[j + 3])) {
    j += 4;
  }
  return j - i;
}

bool IsSign(char c) { return c == '-' || c == '+'; }

// Splits a line into numbers and the text between them. A sign starts a
// number when a digit or point follows (values in E12.5 rows touch, so a
// sign may follow the previous number directly). An unsigned number takes
// the blank before it as its sign position, so that a value whose sign
// differs from the reference still lines up with it.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  std::string text;
  size_t i = 0;
  while (i < line.size()) {
    const bool inside_word = i > 0 && std::isalpha(static_cast<unsigned char>(line[i - 1]));
    const bool next_digit = i + 1 < line.size() && (IsDigit(line[i + 1]) || line[i + 1] == '.');
    const bool starts = IsDigit(line[i]) || line[i] == '.' || (IsSign(line[i]) && next_digit);
    const size_t n = starts && !inside_word ? NumberLength(line, i) : 0;
    if (n == 0) {
      text.push_back(line[i++]);
      continue;
    }
    std::string number = line.substr(i, n);
    if (!IsSign(number[0]) && !text.empty() && text.back() == ' ') {
      text.pop_back();
      number.insert(0, 1, ' ');
    }
    if (!text.empty()) tokens.push_back({false, text, i - (number.size() - n)});
    text.clear();
    tokens.push_back({true, number, i + n});
    i += n;
  }
  if (!text.empty()) tokens.push_back({false, text, line.size()});
  return tokens;
}

double ParseNumber(const std::string& t) {
  std::string s = t;
  // 0.12345+100: the exponent letter is left out for three digits.
  const size_t sign = s.find_last_of("+-");
  if (sign != std::string::npos && sign > 0 && s[sign - 1] != 'E' && s[sign - 1] != 'e') {
    s.insert(sign, "E");
  }
  return std::strtod(s.c_str(), nullptr);
}

// One unit in the last printed digit of a fixed-point text, or of the
// mantissa of an exponent-form text.
double LastDigitUnit(const std::string& t) {
  const size_t point = t.find('.');
  if (point == std::string::npos) return 1.0;
  size_t end = point + 1;
  while (end < t.size() && IsDigit(t[end])) ++end;
  double unit = std::pow(10.0, -static_cast<double>(end - point - 1));
  if (end < t.size()) unit *= ParseNumber("1" + t.substr(end));  // scale by the exponent
  return unit;
}

bool IsInteger(const std::string& t) {
  return t.find('.') == std::string::npos && t.find_first_of("Ee") == std::string::npos;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

double LargestAbs(const std::vector<std::string>& lines) {
  double m = 0.0;
  for (const std::string& line : lines) {
    for (const Token& t : Tokenize(line)) {
      if (t.number && !IsInteger(t.text)) m = std::max(m, std::fabs(ParseNumber(t.text)));
    }
  }
  return m;
}

// Largest absolute value of each number column of the table rows (lines
// from rules.columns_from holding rules.columns_count numbers).
std::vector<double> ColumnMaxima(const std::vector<std::string>& lines, const CompareRules& rules) {
  std::vector<double> maxima(static_cast<size_t>(rules.columns_count), 0.0);
  for (size_t i = rules.columns_from; i < lines.size(); ++i) {
    std::vector<std::string> numbers;
    for (const Token& t : Tokenize(lines[i])) {
      if (t.number) numbers.push_back(t.text);
    }
    if (static_cast<int>(numbers.size()) != rules.columns_count) continue;
    for (size_t k = 0; k < numbers.size(); ++k) {
      maxima[k] = std::max(maxima[k], std::fabs(ParseNumber(numbers[k])));
    }
  }
  return maxima;
}

bool NumbersAgree(const std::string& a, const std::string& e, size_t line,
                  const CompareRules& rules, double history_abs) {
  if (a.find('*') != std::string::npos || e.find('*') != std::string::npos) return a == e;
  if (IsInteger(e) || IsInteger(a)) return a == e;
  const double va = ParseNumber(a);
  const double ve = ParseNumber(e);
  const double diff = std::fabs(va - ve);
  const double unit = LastDigitUnit(e);
  if (line < rules.first_computed_line) return diff <= unit * (1.0 + 1e-9);
  if (diff <= history_abs) return true;
  // Printing rounds to the last digit, so a value within the relative
  // tolerance may still print one unit apart.
  return diff <= std::max(rules.relative * std::fabs(ve), unit * (1.0 + 1e-9));
}

}  // namespace

std::vector<std::string> CompareText(const std::string& actual, const std::string& expected,
                                     const CompareRules& rules) {
  std::vector<std::string> faults;
  const auto a_lines = SplitLines(actual);
  const auto e_lines = SplitLines(expected);
  if (a_lines.size() != e_lines.size()) {
    faults.push_back("line count " + std::to_string(a_lines.size()) + " instead of " +
                     std::to_string(e_lines.size()));
  }
  const double history_abs = rules.history ? rules.history_fraction * LargestAbs(e_lines) : 0.0;
  const std::vector<double> column_max =
      rules.columns_count > 0 ? ColumnMaxima(e_lines, rules) : std::vector<double>();
  const size_t n = std::min(a_lines.size(), e_lines.size());
  for (size_t i = 0; i < n && faults.size() < 20; ++i) {
    if (a_lines[i] == e_lines[i]) continue;
    const auto ta = Tokenize(a_lines[i]);
    const auto te = Tokenize(e_lines[i]);
    const size_t numbers = static_cast<size_t>(
        std::count_if(te.begin(), te.end(), [](const Token& t) { return t.number; }));
    const bool table_row = rules.columns_count > 0 && i >= rules.columns_from &&
                           numbers == static_cast<size_t>(rules.columns_count);
    bool same = ta.size() == te.size();
    int column = -1;
    for (size_t k = 0; same && k < ta.size(); ++k) {
      if (te[k].number) ++column;
      double abs_tol = history_abs;
      if (table_row && std::find(rules.abs_columns.begin(), rules.abs_columns.end(), column) !=
                           rules.abs_columns.end()) {
        abs_tol = rules.history_fraction * column_max[static_cast<size_t>(column)];
      }
      same = ta[k].number == te[k].number && ta[k].end == te[k].end &&
             (ta[k].number ? NumbersAgree(ta[k].text, te[k].text, i, rules, abs_tol)
                           : ta[k].text == te[k].text);
    }
    if (!same) {
      faults.push_back("line " + std::to_string(i + 1) + ":\n  got      |" + a_lines[i] +
                       "|\n  expected |" + e_lines[i] + "|");
    }
  }
  return faults;
}

namespace {

// The line of text that holds byte `at` (without its line end).
std::string LineAt(const std::string& text, size_t at) {
  const size_t begin = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
  const size_t end = text.find('\n', begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

std::string FirstDifference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return {};
  size_t k = 0, line = 1, column = 1;
  for (; k < actual.size() && k < expected.size() && actual[k] == expected[k]; ++k) {
    if (actual[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ":\n  expected |" +
         LineAt(expected, k) + "|\n  got      |" + LineAt(actual, k) + "|";
}

}  // namespace rvtmatch::testing
