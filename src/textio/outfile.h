// Output text files. Every output file is created new: creating one whose
// name is already present fails and nothing is overwritten.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace rvtmatch {

class OutputFile {
 public:
  OutputFile() = default;
  // Creates path, which must not exist yet (exclusive create). Throws
  // Failure "output file <path> already exists" or "cannot create ...".
  static OutputFile CreateNew(const std::string& path);
  // Standard output or standard error, for the console dialogue.
  static OutputFile Console(std::FILE* stream);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // flushes and closes

  void Write(const Format& format, std::span<const Value> values);
  void Write(const Format& format, std::initializer_list<Value> values);
  void WriteText(std::string_view text);
  void Flush();
  void Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string path_;
};

}  // namespace rvtmatch
