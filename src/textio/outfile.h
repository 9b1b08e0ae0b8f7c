// Output text files. Every output file is created new: creating one whose
// name is already present fails and nothing is overwritten.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace rvtmatch {

// What creating an output file does with a name already on disk: refuse
// (the rule), or remove that name first and create the file anew (asked for
// explicitly by --overwrite; a symbolic link is removed, not followed).
enum class Existing { kRefuse, kReplace };

class OutputFile {
 public:
  OutputFile() = default;
  // Creates path, which must not exist yet (exclusive create). Throws
  // Failure "output file '<path>' already exists", "output file name
  // '<path>' holds a NUL character" or "cannot create output file '<path>':
  // <reason>". With Existing::kReplace an existing file of that name is
  // removed first ("cannot replace output file '<path>': <reason>").
  static OutputFile CreateNew(const std::string& path, Existing existing = Existing::kRefuse);
  // Standard output or standard error, for the console dialogue. The stream
  // is not owned (never closed) and is flushed after every write, so that a
  // prompt shows before the answer is read.
  static OutputFile Console(std::FILE* stream);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // flushes and closes

  // One write statement (WriteStatement) or a text as it is. A failed
  // write throws Failure "cannot write output file '<path>': <reason>".
  void Write(const Format& format, std::span<const Value> values);
  void Write(const Format& format, std::initializer_list<Value> values);
  void WriteText(std::string_view text);
  void Flush();
  // Flushes and closes (the console is only flushed); throws as a write.
  // The destructor closes too but cannot report a failure.
  void Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  void CloseQuietly() noexcept;
  [[noreturn]] void FailWrite() const;

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string path_;
  std::unique_ptr<char[]> buffer_;  // the stream's buffer, freed after fclose
  std::string line_;                // reused text of one statement
};

}  // namespace rvtmatch
