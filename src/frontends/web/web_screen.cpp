#include "frontends/web/web_screen.h"

#include "frontends/web/web_bridge.h"
#include "platform/machine/mouse_driver.h"

namespace qz::platform {

namespace {
constexpr double kFrame = 1.0 / 60.0;
static_assert(sizeof(Rgb) == 3, "the frame goes to the page as packed RGB");
}  // namespace

WebScreen::WebScreen(const HostOptions& options, const MouseDriver& mouse) : mouse_(mouse) {
  qz_web_configure(options.aspect == Aspect::Standard, options.smooth, options.locked);
}

double WebScreen::frameInterval() const { return kFrame; }

void WebScreen::present(const Image& frame, PixelRows /*rows*/) {
  qz_web_present(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), kScreenWidth,
                 kScreenHeight, mouse_.pointerShown(), stepToMark_);
  stepToMark_ = 0;
}

PictureLayout WebScreen::layout() const {
  return LayoutPicture({kScreenWidth, kScreenHeight}, Aspect::Wide, false);
}

}  // namespace qz::platform
