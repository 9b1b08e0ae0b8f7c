#include "output/family.h"

#include <string_view>

#include "common/error.h"
#include "output/pages.h"
#include "textio/format.h"
#include "textio/printable.h"

namespace rvtmatch {

std::string IterationTag(int32_t n) {
  std::string tag = FormatI(n, 2);
  // I2 sets 7 as a blank and a 7, which becomes 07. A count of 123 gives two asterisks, and these
  // stay because the first character is not a blank.
  if (tag[0] == ' ') tag[0] = '0';
  return tag;
}

namespace {

// Why base is not a plain file name of the working folder, or empty.
std::string NameFault(std::string_view base) {
  for (const char c : base) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7f) {
      return "holds a control character (code " + std::to_string(code) + ")";
    }
  }
  if (PrintableText(base) != base) return "holds bytes that are not UTF-8 text";
  // Built by appending: GCC 12 misreads "literal" + std::string&& here as an
  // overlapping copy (-Wrestrict).
  std::string shown = "'";
  shown.append(base).append("'");
  if (base.find_first_of("/\\") != std::string_view::npos) {
    return shown + " holds a folder separator: the data files are made in the working folder only";
  }
  if (base == "." || base == "..") return shown + " names a folder, not a file";
  return {};
}

}  // namespace

std::string BaseName(const std::string& TITLE2) {
  const std::string_view title = std::string_view(TITLE2).substr(0, kTextLength);
  const std::string_view base = title.substr(0, title.find(' '));
  if (base.empty()) {
    throw Failure("the common output file name (deck record 2) is empty");
  }
  if (base.size() > static_cast<std::size_t>(kMaxBaseName)) {
    throw Failure(
        "the common output file name (deck record 2) is longer than 76 characters: the file names "
        "would be cut");
  }
  const std::string fault = NameFault(base);
  if (!fault.empty()) throw Failure("the common output file name (deck record 2) " + fault);
  return std::string(base);
}

FileFamily ComposeFamily(const std::string& TITLE2, int32_t NIT1, int32_t NITT) {
  const std::string base = BaseName(TITLE2);
  const std::string tag_r = IterationTag(NIT1);
  const std::string tag_t = IterationTag(NITT);
  return FileFamily{base + ".R" + tag_r, base + ".S" + tag_t, base + ".A" + tag_t,
                    base + ".V" + tag_t, base + ".D" + tag_t};
}

namespace {

void WriteListLine(OutputFile& report, int32_t number, const std::string& name) {
  static const Format kListLine = Format::Parse(R"f((/, 20X, I1, " : ", A80))f");
  const std::string printed = Text80(name);
  report.Write(kListLine, {number, std::string_view(printed)});
}

// The list line comes first, so a refused creation leaves the name in the
// report.
void ListAndCreate(OutputFile& report, int32_t number, const std::string& name, OutputFile& file,
                   Existing existing) {
  WriteListLine(report, number, name);
  file = OutputFile::CreateNew(name, existing);
}

}  // namespace

void CreateFamily(OutputFile& report, int32_t KEY5, int32_t KEY6, const FileFamily& names,
                  FamilyFiles& files, Existing existing) {
  static const Format kSingle = Format::Parse(R"f((/, /, 29X, "*** OUTPUT FILE IS : ", A80))f");
  static const Format kListHead =
      Format::Parse(R"f((/, /, 5X, "*** KEY6 = ", I1, " : OUTPUT FILES ARE :"))f");

  // R is created before any line is written, so a refusal here leaves no list in the report.
  files.R = OutputFile::CreateNew(names.R, existing);
  if (KEY5 == 0) {
    const std::string printed = Text80(names.R);
    report.Write(kSingle, {std::string_view(printed)});
    return;
  }
  report.Write(kListHead, {KEY6});
  WriteListLine(report, 1, names.R);
  ListAndCreate(report, 2, names.S, files.S, existing);
  ListAndCreate(report, 3, names.A, files.A, existing);
  const bool velocity = KEY6 == 1 || KEY6 == 3;
  const bool displacement = KEY6 == 2 || KEY6 == 3;
  if (velocity) ListAndCreate(report, 4, names.V, files.V, existing);
  // The numbers have no gap when V is absent: KEY6 = 2 lists D as 4, KEY6 = 3 lists V as 4 and D
  // as 5.
  if (displacement) ListAndCreate(report, velocity ? 5 : 4, names.D, files.D, existing);
}

}  // namespace rvtmatch
