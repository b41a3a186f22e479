// The host's own line in English on standard error when the program ends in its
// error report or for want of a mouse driver: what went wrong in plain words and,
// where it helps, what to do. The program's screen stays as it is.
#pragma once

#include <string>
#include <string_view>

#include "frontends/common/host_options.h"
#include "platform/runtime/observer.h"
#include "platform/runtime/runtime_error.h"

namespace qz::frontends {

// What a run-time error carries, as the report shows it.
struct ErrorCause {
  int number = 0;
  std::string_view where;    // the service that failed ("OPEN", "/W", "INPUT #")
  std::string_view path;     // for file errors, the path tried
  std::string_view routine;  // the program's routine, when known ("LoadFontFile")
};

// One line, "qzpresent: ..." without the line end.
std::string ErrorReportLine(const ErrorCause& cause, const HostOptions& options);
std::string ErrorReportLine(const runtime::RuntimeError& error, std::string_view routine,
                            const HostOptions& options);

// The start-up's end when the mouse driver reports none.
std::string NoMouseDriverLine(const HostOptions& options);

// Says the error report's cause in English on standard error, beside the report.
class HostMessages final : public runtime::Observer {
 public:
  explicit HostMessages(const HostOptions& options) : options_(options) {}
  void errorReported(const runtime::RuntimeError& error, std::string_view routine) override;

 private:
  const HostOptions& options_;
};

}  // namespace qz::frontends
