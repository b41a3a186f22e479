// Touch, clicks and the wheel as a presenter and a visitor use them: a swipe left or
// right and the wheel move forward and back, a tap or a click is the program's on its
// prompts' words and a step forward elsewhere, a long press or a two-finger tap opens
// the overview. The program's side says what a tap means (qz_page_tap); the moves go
// to it as the keys that make them.

mergeInto(LibraryManager.library, {
  $QzGestures__deps: ['qz_page_tap'],
  $QzGestures__postset: 'addOnPreRun(function () { QzGestures.attach(); });',
  $QzGestures: {
    kSwipe: 48, // CSS pixels across, at least, and mostly across
    kSlop: 12, // a touch that moves less is still a tap
    kLongPress: 600, // ms
    kTwoFingerTap: 500, // ms
    kDoubleClick: 500, // ms
    kFinger: 44, // CSS pixels a fingertip's tap covers
    kWheelStep: 40, // CSS pixels of wheel for a step
    kWheelQuiet: 180, // ms without wheel that end a turn of it
    touches: {},
    gesture: null,
    swallowUp: false,
    lastClick: null, // the last left press of the mouse: {t, x, y}
    touchedAt: -1e9,
    wheel: { sum: 0, spent: false, timer: null },

    attach: function () {
      window.addEventListener('wheel', QzGestures.onWheel, { passive: false });
    },

    locked: function () {
      return QzPage.locked;
    },

    // The graphics pixel under a point of the page, or null off the picture.
    pixelAt: function (clientX, clientY) {
      var r = QzWeb.canvas.getBoundingClientRect();
      var x = ((clientX - r.left) * QzWeb.kWidth) / r.width;
      var y = ((clientY - r.top) * QzWeb.kHeight) / r.height;
      if (!(x >= 0 && y >= 0 && x < QzWeb.kWidth && y < QzWeb.kHeight)) return null;
      return { x: Math.floor(x), y: Math.floor(y), finger: (QzGestures.kFinger * QzWeb.kWidth) / r.width };
    },

    key: function (name) {
      var flags = document.fullscreenElement ? 4 : 0;
      QzWeb.events.push({ type: 1, x: 0, y: 0, button: 0, down: 0, flags: flags, key: name });
      if (QzWeb.wake) QzWeb.wake();
    },

    click: function (x, y) {
      QzWeb.events.push({ type: 2, x: x, y: y, button: 0, down: 0, flags: 0, key: '' });
      QzWeb.events.push({ type: 3, x: x, y: y, button: 0, down: 1, flags: 0, key: '' });
      QzWeb.events.push({ type: 3, x: x, y: y, button: 0, down: 0, flags: 0, key: '' });
      if (QzWeb.wake) QzWeb.wake();
    },

    // What a tap at a pixel means: 0 the program's click at (x, y), 1 a step forward,
    // 2 the host's overlay's.
    meaning: function (at, finger) {
      var packed = _qz_page_tap(at.x, at.y, finger);
      return { meaning: packed >> 20, x: packed & 1023, y: (packed >> 10) & 1023 };
    },

    // A pointer event, before the page passes it on as the machine's mouse: true when
    // taken here.
    pointer: function (e) {
      if (QzWeb.state.ended !== null) return false;
      if (e.pointerType === 'touch') return QzGestures.touch(e);
      if (e.button !== 0 && e.type !== 'pointermove') return false;
      if (e.type === 'pointerup' || e.type === 'pointercancel') {
        var swallowed = QzGestures.swallowUp;
        QzGestures.swallowUp = false;
        return swallowed;
      }
      if (e.type !== 'pointerdown' || QzGestures.locked()) return false;
      var at = QzGestures.pixelAt(e.clientX, e.clientY);
      if (at === null) return false;
      QzWeb.startAudio();
      // The second click of a double click is the double click's, which is fullscreen.
      var last = QzGestures.lastClick;
      var now = performance.now();
      var second = last !== null && now - last.t < QzGestures.kDoubleClick &&
        Math.hypot(e.clientX - last.x, e.clientY - last.y) < QzGestures.kSlop;
      QzGestures.lastClick = second ? null : { t: now, x: e.clientX, y: e.clientY };
      var tap = second ? { meaning: 3 } : QzGestures.meaning(at, 0);
      if (tap.meaning === 0 || tap.meaning === 2) return false;
      if (tap.meaning === 1) QzGestures.key('ArrowRight');
      QzGestures.swallowUp = true;
      return true;
    },

    // The browser's double click made of two taps is not the mouse's.
    fromTouch: function () {
      return performance.now() - QzGestures.touchedAt < 1000;
    },

    touch: function (e) {
      e.preventDefault();
      QzGestures.touchedAt = performance.now();
      var touches = QzGestures.touches;
      var g = QzGestures.gesture;
      if (e.type === 'pointerdown') {
        QzWeb.startAudio();
        touches[e.pointerId] = { x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY };
        if (!g) {
          g = QzGestures.gesture = { t0: performance.now(), fingers: 0, moved: false, done: false, timer: null };
          g.timer = setTimeout(function () {
            if (g.moved || g.done || g.fingers > 1 || QzGestures.locked()) return;
            g.done = true;
            QzGestures.key('Tab');
          }, QzGestures.kLongPress);
        }
        g.fingers = Math.max(g.fingers, Object.keys(touches).length);
        return true;
      }
      var t = touches[e.pointerId];
      if (!t || !g) return true;
      t.x = e.clientX;
      t.y = e.clientY;
      if (Math.hypot(t.x - t.x0, t.y - t.y0) > QzGestures.kSlop) g.moved = true;
      if (e.type === 'pointermove') return true;
      delete touches[e.pointerId];
      if (Object.keys(touches).length > 0) return true;
      clearTimeout(g.timer);
      QzGestures.gesture = null;
      if (e.type === 'pointercancel' || g.done) return true;
      var dx = t.x - t.x0, dy = t.y - t.y0;
      if (QzGestures.locked()) {
        if (!g.moved && g.fingers === 1) QzGestures.tap(t);
      } else if (g.fingers > 1) {
        if (!g.moved && performance.now() - g.t0 <= QzGestures.kTwoFingerTap) QzGestures.key('Tab');
      } else if (Math.abs(dx) >= QzGestures.kSwipe && Math.abs(dx) > 1.5 * Math.abs(dy)) {
        QzGestures.key(dx < 0 ? 'ArrowRight' : 'ArrowLeft');
      } else if (!g.moved) {
        QzGestures.tap(t);
      }
      return true;
    },

    tap: function (t) {
      var at = QzGestures.pixelAt(t.x0, t.y0);
      if (at === null) return;
      var tap = QzGestures.meaning(at, at.finger);
      if (tap.meaning === 1) QzGestures.key('ArrowRight');
      else QzGestures.click(tap.x, tap.y);
    },

    // A turn of the wheel, however many events it comes as, is one step.
    onWheel: function (e) {
      e.preventDefault();
      if (QzGestures.locked() || e.ctrlKey) return;
      var w = QzGestures.wheel;
      var unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
      var delta = Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
      w.sum += delta * unit;
      clearTimeout(w.timer);
      w.timer = setTimeout(function () {
        w.sum = 0;
        w.spent = false;
      }, QzGestures.kWheelQuiet);
      if (w.spent || Math.abs(w.sum) < QzGestures.kWheelStep) return;
      w.spent = true;
      QzWeb.startAudio();
      QzGestures.key(w.sum > 0 ? 'ArrowRight' : 'ArrowLeft');
    },
  },
});
