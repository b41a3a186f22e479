// Run-time errors of the language run-time, carried as exceptions to the top level,
// which runs the run-time error report.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qz::runtime {

enum class Err : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  FileNotFound = 53,
  DeviceIoError = 57,
  InputPastEnd = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, std::string where, std::string path = {});
  int number() const { return number_; }
  // The routine or service where the error arose, for the location line.
  const std::string& where() const { return where_; }
  // For file errors, the path tried; empty otherwise.
  const std::string& path() const { return path_; }

 private:
  int number_;
  std::string where_;
  std::string path_;
};

[[noreturn]] void Raise(Err err, std::string_view where, std::string path = {});

// The report's message for an error number, in UTF-8 (the run-time's own table).
std::string_view ErrorMessage(int number);

}  // namespace qz::runtime
