// The show's side of the presenter's view (qzpresent-view.html, a second window): V or
// ?presenter opens it, a BroadcastChannel of this show alone carries the show's frames,
// its step, notes and clocks there and the view's keys and clicks back, which go to the
// host as the page's own. Nothing of it runs until the view is asked for.

mergeInto(LibraryManager.library, {
  $QzView__deps: ['qz_view_state', 'qz_view_listening', 'qz_view_text', 'qz_view_next', 'qz_view_buffer',
    'qz_view_take_notes', 'qz_page_tap'],
  $QzView__postset: 'addOnPreRun(function () { QzView.start(); });',
  $QzView: {
    kTick: 250, // ms between looks at the clocks and the step
    channel: null,
    window: null,
    connected: false,
    timer: null,
    sent: null, // what the view was last told of the step, to tell it only changes
    wanted: false,

    start: function () {
      var query = new URLSearchParams(location.search);
      // Before the program says it is locked: the address says so already.
      QzView.wanted = query.has('presenter') && !query.has('locked');
      // Browsers open a window only in answer to a key or a click: try, else at the first.
      if (QzView.wanted) setTimeout(function () { QzView.open(false); }, 0);
    },

    // The window's name and the channel's are this show's, so that two shows in two
    // tabs each keep their own view.
    id: function () {
      if (!QzView.idText) QzView.idText = Math.random().toString(36).slice(2, 10);
      return QzView.idText;
    },

    open: function (asked) {
      if (QzWeb.locked) return false;
      if (QzView.window && !QzView.window.closed) {
        QzView.window.focus();
        return true;
      }
      QzView.listen();
      var url = 'qzpresent-view.html?show=' + QzView.id();
      QzView.window = window.open(url, 'qzpresent-view-' + QzView.id(), 'popup,width=1280,height=800');
      if (!QzView.window && !asked) {
        QzPage.note('qzpresent: the browser opens the presenter\'s view only at a key: press one');
      } else if (!QzView.window) {
        QzPage.note('qzpresent: the browser did not open the presenter\'s view (a blocked pop-up?)');
      }
      // Blocked without a key: the first key tries again.
      if (QzView.window || asked) QzView.wanted = false;
      return !!QzView.window;
    },

    listen: function () {
      if (QzView.channel) return;
      QzView.channel = new BroadcastChannel('qzpresent-view-' + QzView.id());
      QzView.channel.onmessage = function (e) { QzView.onMessage(e.data); };
    },

    post: function (message) {
      if (QzView.channel && QzView.connected) QzView.channel.postMessage(message);
    },

    // The page's own key: V opens the view (or brings it forward). True when taken.
    key: function (e) {
      if (QzWeb.locked || e.altKey || e.repeat) return false;
      if (QzView.wanted) {
        QzView.open(true);
        return e.key === 'v' || e.key === 'V';
      }
      if (e.key !== 'v' && e.key !== 'V') return false;
      QzView.open(true);
      return true;
    },

    onMessage: function (m) {
      if (m.type === 'hello') {
        if (!QzView.connected) _qz_view_listening(1);
        QzView.connected = true;
        QzView.sent = null;
        if (QzView.timer === null) QzView.timer = setInterval(QzView.tick, QzView.kTick);
        QzView.tick();
        QzView.frame();
      } else if (m.type === 'bye') {
        QzView.closed();
      } else if (m.type === 'key') {
        // As a key of this page: the same path to the host, the page's own keys too.
        QzWeb.onKey({ key: m.key, altKey: !!m.alt, repeat: !!m.repeat, ctrlKey: false,
          metaKey: false, preventDefault: function () {} });
      } else if (m.type === 'tap') {
        QzView.tap(m.x | 0, m.y | 0);
      } else if (m.type === 'notes') {
        // The file's bytes as they are: the program's side checks that they are UTF-8.
        var bytes = new Uint8Array(m.bytes);
        var at = _qz_view_buffer(bytes.length + 1);
        HEAPU8.set(bytes, at);
        HEAPU8[at + bytes.length] = 0;
        var steps = _qz_view_take_notes();
        QzView.post({ type: 'notes', name: m.name, steps: steps,
          error: steps < 0 ? UTF8ToString(_qz_view_text(2, 0)) : '' });
        QzView.sent = null;
        QzView.tick();
      }
    },

    // A click on the view's live picture as one on the show's: the program's where it
    // is the program's (Ready, Yes, N o), elsewhere a step forward.
    tap: function (x, y) {
      var packed = _qz_page_tap(x, y, 0);
      if (packed >> 20 === 1) {
        QzWeb.events.push({ type: 1, x: 0, y: 0, button: 0, down: 0, flags: 0, key: 'ArrowRight' });
      } else {
        x = packed & 1023;
        y = (packed >> 10) & 1023;
        QzWeb.events.push({ type: 2, x: x, y: y, button: 0, down: 0, flags: 0, key: '' });
        QzWeb.events.push({ type: 3, x: x, y: y, button: 0, down: 1, flags: 0, key: '' });
        QzWeb.events.push({ type: 3, x: x, y: y, button: 0, down: 0, flags: 0, key: '' });
      }
      if (QzWeb.wake) QzWeb.wake();
    },

    closed: function () {
      if (QzView.connected) _qz_view_listening(0);
      QzView.connected = false;
      clearInterval(QzView.timer);
      QzView.timer = null;
    },

    // The show's picture as it was presented: only while a view listens.
    frame: function () {
      if (!QzView.connected || !QzWeb.image) return;
      var image = QzWeb.image;
      QzView.post({ type: 'frame', width: image.width, height: image.height, rgba: image.data });
    },

    // The clocks every tick; the step, its notes and the next picture when they change.
    tick: function () {
      if (QzView.window && QzView.window.closed) return QzView.closed();
      if (QzWeb.state.ended !== null) return QzView.post({ type: 'ended' });
      var s = _qz_view_state() >> 3;
      var passStep = HEAPF64[s];
      var left = HEAPF64[s + 5];
      var clocks = {
        type: 'clocks', elapsed: HEAPF64[s + 2], started: !!HEAPF64[s + 3],
        running: !!HEAPF64[s + 4], left: isNaN(left) ? null : left, tone: HEAPF64[s + 6],
        notesScroll: HEAPF64[s + 8], notesSize: HEAPF64[s + 9],
      };
      var notedSteps = HEAPF64[s + 7];
      QzView.post(clocks);
      if (QzView.sent && QzView.sent.passStep === passStep && QzView.sent.notedSteps === notedSteps) return;
      QzView.sent = { passStep: passStep, notedSteps: notedSteps };
      var message = {
        type: 'step', passStep: passStep, passLength: HEAPF64[s + 1],
        slide: UTF8ToString(_qz_view_text(1, passStep)),
        notes: UTF8ToString(_qz_view_text(0, passStep)),
        next: null,
      };
      var rgb = passStep > 0 ? _qz_view_next(passStep) : 0;
      if (rgb) {
        var next = new Uint8ClampedArray(QzWeb.kWidth * QzWeb.kHeight * 4);
        for (var i = rgb, j = 0; j < next.length; i += 3, j += 4) {
          next[j] = HEAPU8[i];
          next[j + 1] = HEAPU8[i + 1];
          next[j + 2] = HEAPU8[i + 2];
          next[j + 3] = 255;
        }
        message.next = next;
      }
      QzView.post(message);
    },
  },
});
