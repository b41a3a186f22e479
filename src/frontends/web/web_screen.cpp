/*
 * Passes the machine's frames to the page's canvas, along with the pointer's state and a pending
 * step number. It also tells the browser when the show's controls want the Escape key.
 */
#include "frontends/web/web_screen.h"

#include <emscripten.h>

#include "frontends/controls/show_controls.h"
#include "frontends/web/web_bridge.h"
#include "platform/machine/mouse_driver.h"

namespace qz::frontends {

namespace {
constexpr double kFrame = 1.0 / 60.0;
static_assert(sizeof(machine::Rgb) == 3, "the frame goes to the page as packed RGB");

// The keyboard lock keeps a short Esc in fullscreen for the page (a long one still
// leaves); browsers without it leave fullscreen on Esc as before.
EM_JS(void, qz_web_take_escape, (int take), {
  var keyboard = navigator.keyboard;
  if (!keyboard || !keyboard.lock) return;
  if (take) {
    // The lock is a promise that the browser may reject; the empty handler keeps that from
    // surfacing as an unhandled error.
    keyboard.lock(['Escape']).catch(function(){});
  } else {
    keyboard.unlock();
  }
});
}  // namespace

WebScreen::WebScreen(const HostOptions& options, const machine::MouseDriver& mouse)
    : mouse_(mouse) {
  qz_web_configure(options.aspect == Aspect::Standard, options.smooth, options.locked);
}

double WebScreen::frameInterval() const { return kFrame; }

void WebScreen::present(const machine::Image& frame, PixelRows rows) {
  qz_web_present(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), machine::kScreenWidth,
                 machine::kScreenHeight, mouse_.pointerShown(), stepToMark_, rows.top, rows.bottom);
  // A step marks one frame only; later frames carry 0 until markStep is called again.
  stepToMark_ = 0;
}

void WebScreen::controlsChanged(const ShowControls& controls) {
  const bool take = controls.takesEscape();
  // Only a change reaches the browser, not every change of the controls.
  if (take == escapeTaken_) return;
  escapeTaken_ = take;
  qz_web_take_escape(take ? 1 : 0);
}

PictureLayout WebScreen::layout() const {
  return LayoutPicture({machine::kScreenWidth, machine::kScreenHeight}, Aspect::Wide, false);
}

}  // namespace qz::frontends
