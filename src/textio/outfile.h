// Output text files. Every output file is written under a temporary name in
// the folder of its final name ("NAME.partial-PID-N") and takes its final
// name only when it is complete, so that a file cut short (a kill, a full
// disk) is never mistaken for a whole one. By default the final name must
// not exist, neither when the file is created nor when it is named: nothing
// is overwritten, and no name or link already on disk is followed. A file
// never stays under its temporary name: one that cannot take its final name
// is removed.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {

// Whether a file may take the place of one that already bears its name.
enum class ExistingFile {
  kRefuse,   // the name must be free, at creation and when the file is named
  kReplace,  // the complete file replaces a regular file or a link that bears
             // the name (atomically; a link is replaced, never followed)
};

// What becomes of a file dropped while a failure unwinds the run, before
// Close() has named it.
enum class Unfinished {
  kDiscard,  // a data file: its temporary is removed, no part of it stays
  kKeep,     // the report: named with what was written up to the failure
             // when its name is free; a file already bearing the name (a
             // previous report) is kept whole and the cut one removed
};

// A value that is not a finite number reached a writer. The run's stages
// stop with their own message before that can happen; this is the last
// guard, so that no NaN or Infinity is ever written.
// The message reads "a number that is not finite was to be written to
// <where>".
class NonFiniteOutput : public Failure {
 public:
  explicit NonFiniteOutput(const std::string& where)
      : Failure("a number that is not finite was to be written to " + where) {}
};

// What bears path (looked at, never followed) when it is neither absent, a
// regular file nor a link: "a folder", "a device", "a FIFO" or "a socket";
// null otherwise. Only regular files and links are ever replaced.
const char* NonFileKind(const std::string& path);

// A number too wide for its field (which would print as asterisks, and
// could not be read back) was to be written to a data file. The deck's values are refused
// where they would lead to one; this is the last guard. The message reads
// "a number too large for its field was to be written to <where>".
class FieldOverflow : public Failure {
 public:
  explicit FieldOverflow(const std::string& where)
      : Failure("a number too large for its field was to be written to " + where) {}
};

// The name the run's options use for it.
using Existing = ExistingFile;

class OutputFile {
 public:
  OutputFile() = default;
  // Creates the file under a temporary name beside path. Throws Failure
  // "output file '<path>' already exists" (kRefuse and the name is taken,
  // by a file, a folder or a link), "output file name '<path>' holds a NUL
  // character" or "cannot create output file '<path>': <reason>".
  static OutputFile CreateNew(const std::string& path,
                              ExistingFile existing = ExistingFile::kRefuse,
                              Unfinished unfinished = Unfinished::kDiscard);
  // Standard output or standard error, for the console. The stream is not
  // owned (never closed) and is flushed after every write, so that a
  // prompt shows before the answer is read.
  static OutputFile Console(std::FILE* stream);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Without a Close(): while an exception unwinds, the file is discarded or
  // kept as its Unfinished says; otherwise it is closed and named as by
  // Close(), a failure then going unreported (the program always closes).
  ~OutputFile();

  // One write statement (WriteStatement) or a text as it is. A failed
  // write throws Failure "cannot write output file '<path>': <reason>"
  // ("cannot write standard output: ..." for the console); a real value
  // that is not finite throws NonFiniteOutput, and in a data file
  // (Unfinished::kDiscard) one too wide for its field throws FieldOverflow;
  // neither writes anything. The report shows such a value as asterisks.
  void Write(const Format& format, std::span<const Value> values);
  void Write(const Format& format, std::initializer_list<Value> values);
  void WriteText(std::string_view text);
  void Flush();
  // Writes what is buffered, closes the file and gives it its final name
  // (the console is only flushed). Throws as a write does, or Failure
  // "output file '<path>' appeared while it was written (another run with
  // the same name?); this run's copy was removed" when kRefuse finds the
  // name taken, or "... is now a folder, a device, a FIFO or a socket"
  // when kReplace finds one there: nothing but a regular file or a link is
  // ever replaced.
  void Close();
  // Ends a file that a failure cut short, as the destructor does while a
  // failure unwinds: Unfinished::kKeep names it with what was written when
  // its name is free and removes it otherwise; kDiscard removes it. Returns
  // whether the file now bears its final name. Never throws.
  bool EndCut() noexcept;
  // Closes and removes the file; nothing of it stays. Never throws.
  void Discard() noexcept;
  bool is_open() const { return fd_ >= 0 || console_ != nullptr; }
  // Whether this object gave the file its final name: a file it created.
  bool named() const { return named_; }
  const std::string& path() const { return path_; }
  // The name the file bears until it is complete (empty for the console).
  const std::string& temporary_path() const { return temp_; }

 private:
  void FlushBuffer();
  void CloseDescriptor();
  void GiveFinalName();
  void KeepQuietly() noexcept;
  [[noreturn]] void FailWrite(int error) const;

  int fd_ = -1;
  std::FILE* console_ = nullptr;
  std::string path_;
  std::string temp_;  // present on disk until named or removed
  ExistingFile existing_ = ExistingFile::kRefuse;
  Unfinished unfinished_ = Unfinished::kDiscard;
  bool named_ = false;
  int exceptions_at_creation_ = 0;  // std::uncaught_exceptions() then
  std::string buffer_;              // written, not yet handed to the system
  std::string line_;                // reused text of one statement
};

}  // namespace rvtmatch
