// The page's entry: its settings from the address, the machine and the browser front
// end, then the program.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/local_time.h"
#include "frontends/common/step_album.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "frontends/web/web_bridge.h"
#include "frontends/web/web_host.h"
#include "frontends/web/web_input.h"

namespace {

using namespace qz::platform;

std::string PageText(web::PageString which) {
  std::vector<char> buffer(256);
  for (;;) {
    const int length =
        qz_web_page_string(static_cast<int>(which), buffer.data(), static_cast<int>(buffer.size()));
    if (length < static_cast<int>(buffer.size())) return std::string(buffer.data(), length);
    buffer.resize(static_cast<std::size_t>(length) + 1);
  }
}

}  // namespace

int main() {
  const web::PageSettings page = web::ReadPageQuery(PageText(web::PageString::Query));
  for (const std::string& warning : page.warnings) std::cerr << "qzpresent: ?" << warning << '\n';
  // MNT.DAT was fetched from beside the page into the same folder of the file system.
  // DAT names that folder as the machine would, so that the file is \qz\MNT.DAT for a
  // page in /qz/ and \MNT.DAT for one at the server's root.
  std::string dat = PageText(web::PageString::Folder);
  std::replace(dat.begin(), dat.end(), '/', '\\');

  RunSettings settings;
  const LocalTime local = LocalNow();
  settings.startDate = page.host.date.value_or(local.date);
  settings.startClock = page.host.time.value_or(local.secondsOfDay);
  settings.commandLine = page.commandLine;
  settings.environment =
      [dat, nec = page.necColour](std::string_view name) -> std::optional<std::string> {
    if (name == "DAT") return dat;
    if (name == "NECCOLOR") return nec;
    return std::nullopt;
  };

  const ColourOrder order = page.necColour ? ColourOrder::Nec : ColourOrder::Default;
  StepAlbum album(settings, order, !page.host.noMouse);
  NavigationSource navigation([&album] { return album.passLength(); });
  Machine machine(order, !page.host.noMouse);
  WebHost host(machine, page.host);
  StepCallback marks([&host](const StepInfo& info, const Machine&) {
    host.stepBegun(info.step);
    qz_web_step_begun(info.step, std::string(StepKindName(info.kind)).c_str(), info.passStep,
                      Runtime::current().busyWaited());
  });
  Runtime runtime(machine, host, std::move(settings));
  runtime.addSource(navigation);
  runtime.addObserver(marks);
  host.presenter().attach(&navigation, nullptr, &album, &runtime);
  const int status = runtime.run(qz::driver::Start);
  qz_web_ended(status);
  return status;
}
