/*
 * Turns a run-time error into one line of advice. The error's number, service, path and routine go
 * into an ErrorCause, and a chain of tests looks at them from the narrow cases to the wide: a
 * failed OPEN by its number, a delay factor out of range, damage in the font file, then a general
 * line for whatever is left. The first test that fits returns its text, so their order decides
 * which advice is given. Paths are split into folder and name, so that the text can name each by
 * itself.
 */
#include "frontends/common/host_messages.h"

#include <cctype>

#include "platform/runtime/console.h"
#include "platform/runtime/printable.h"

namespace qz::frontends {
namespace {

constexpr std::string_view kFontFile = "MNT.DAT";
constexpr std::string_view kSetDat =
    "set DAT to the folder that holds it (e.g. DAT=/usr/share/qzpresent)";

// A path of thousands of characters would bury the advice.
std::string Shown(std::string_view raw) {
  // Made printable before it is measured, so the limit below counts what is really shown.
  const std::string printable = runtime::Printable(raw, 100000);
  const std::string_view path = printable;
  // A longer path keeps its first 57 bytes and its last 40 with three dots between, 100 in all;
  // the end matters because the file name stands there.
  constexpr std::size_t kMax = 100, kEnd = 40;
  if (path.size() <= kMax) return std::string(path);
  return std::string(path.substr(0, kMax - kEnd - 3)) + "..." +
         std::string(path.substr(path.size() - kEnd));
}

struct SplitPath {
  std::string folder;  // without the trailing separators; empty for the current folder
  std::string name;
};

SplitPath Split(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  std::string_view folder = path.substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // Only a slash at the very start leaves nothing before it, as in "/MNT.DAT". The folder is then
  // the root and must not stay empty, since InFolder reads empty as the current folder.
  if (folder.empty()) folder = "/";
  return {std::string(folder), std::string(path.substr(slash + 1))};
}

std::string InFolder(const SplitPath& p) {
  return p.folder.empty() ? "the current folder" : Shown(p.folder);
}

// The file's own words: the font file when it is MNT.DAT.
std::string Named(const SplitPath& p) {
  return p.name == kFontFile ? "the font file " + p.name : "the file " + Shown(p.name);
}

// What follows "/W" on the command line (either case), up to the next blank.
std::string DelayText(std::string_view commandLine) {
  // Comparing i + 1 with the size, rather than i with the size less one, keeps an empty command
  // line from wrapping round to a huge unsigned bound.
  for (std::size_t i = 0; i + 1 < commandLine.size(); ++i) {
    if (commandLine[i] != '/' ||
        std::toupper(static_cast<unsigned char>(commandLine[i + 1])) != 'W')
      continue;
    std::size_t from = i + 2;
    while (from < commandLine.size() && commandLine[from] == ' ') ++from;
    std::size_t to = from;
    while (to < commandLine.size() && commandLine[to] != ' ') ++to;
    return std::string(commandLine.substr(from, to - from));
  }
  return {};
}

// One of the three signs is enough, since the routine may be unknown and an error while reading
// may come without a path.
bool FromFontFile(const ErrorCause& c) {
  return c.routine == "LoadFontFile" || c.where == "INPUT #" || Split(c.path).name == kFontFile;
}

}  // namespace

std::string ErrorReportLine(const ErrorCause& c, const HostOptions& options) {
  const std::string head = "qzpresent: ";
  const SplitPath p = Split(c.path);
  // These sentences name a file or folder, so an OPEN error without a path goes on to the tests
  // below, as does a number the switch does not list.
  if (c.where == "OPEN" && !c.path.empty()) {
    switch (c.number) {
      case 53:
        return head + Named(p) + " was not found in " + InFolder(p) + "; " + std::string(kSetDat);
      case 76:
        return head + "the folder " + InFolder(p) +
               " (from DAT) does not exist or is not a folder; " + std::string(kSetDat);
      case 75:
        return head + Named(p) + " in " + InFolder(p) +
               " cannot be read: it is not a plain file, or it may not be read; " +
               std::string(kSetDat);
      case 64:
        return head + "the path " + Shown(c.path) + " is too long or not a valid file name; " +
               std::string(kSetDat);
      case 57:
        return head + Named(p) + " in " + InFolder(p) + " could not be read (input/output error)";
      default:
        break;
    }
  }
  if (c.number == 6 && c.where == "/W") {
    return head + "/W " + DelayText(options.commandLine) +
           " is out of range: the delay factor must lie between -32768 and 32767";
  }
  // Other numbers from the font file fall through to the general line.
  if (FromFontFile(c)) {
    if (c.number == 62)
      return head + "the font file " + std::string(kFontFile) +
             " ends in the middle of a record (a code without its pattern); use the " +
             std::string(kFontFile) + " that comes with qzpresent";
    if (c.number == 6 || c.number == 5)
      return head + "the font file " + std::string(kFontFile) +
             " holds a character code out of range; use the " + std::string(kFontFile) +
             " that comes with qzpresent";
  }
  std::string line = head + "the program stopped at run-time error " + std::to_string(c.number);
  if (!c.where.empty()) line += " in " + std::string(c.where);
  if (!c.path.empty()) line += " " + Shown(c.path);
  return line + "; its report is on the screen";
}

std::string ErrorReportLine(const runtime::RuntimeError& error, std::string_view routine,
                            const HostOptions& options) {
  // The ErrorCause holds only views and lives for this one call; the line returned owns its text.
  return ErrorReportLine({error.number(), error.where(), error.path(), routine}, options);
}

std::string NoMouseDriverLine(const HostOptions& options) {
  if (options.noMouse)
    return "qzpresent: no mouse driver, because of --no-mouse; the presentation needs one: run "
           "without --no-mouse";
  return "qzpresent: the presentation found no mouse driver and ended";
}

void HostMessages::errorReported(const runtime::RuntimeError& error, std::string_view routine) {
  runtime::WriteConsole(ErrorReportLine(error, routine, options_) + "\n");
}

}  // namespace qz::frontends
