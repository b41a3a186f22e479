// The page's own controls for visitors without a keyboard: a few buttons (captions, the
// overview, fullscreen, help) shown while the pointer moves or the screen is touched,
// and gone again once the show runs on its own. They are HTML beside the canvas, so the
// program's picture stays as it is; nothing done on them reaches the program.

mergeInto(LibraryManager.library, {
  $QzBar__deps: ['$QzPage', '$QzGestures'],
  $QzBar__postset: 'addOnPreRun(function () { QzBar.attach(); });',
  $QzBar: {
    idle: 3,  // seconds without input before the bar goes (controls=S)
    kGap: 8,  // CSS pixels between the bar and the picture's edge
    bar: null,
    help: null,
    timer: null,
    hovered: false,
    last: {x: NaN, y: NaN},
    pressed: {},  // pointers that went down on the bar or the help

    attach: function() {
      var bar = QzBar.bar = document.getElementById('bar');
      QzBar.help = document.getElementById('help');
      if (!bar) return;
      var idle = Number(QzPage.query().get('controls'));
      if (QzPage.query().has('controls') && idle >= 0) QzBar.idle = idle;
      if (!document.fullscreenEnabled) bar.querySelector('[data-do=fullscreen]').hidden = true;
      [bar, QzBar.help].forEach(QzBar.keepToItself);
      bar.addEventListener('click', function (e) {
        var button = e.target.closest('button');
        if (button) QzBar.act(button.dataset.do);
      });
      bar.addEventListener('pointerenter', function () { QzBar.hovered = true; });
      bar.addEventListener('pointerleave', function () {
        QzBar.hovered = false;
        QzBar.later();
      });
      bar.addEventListener('focusout', function () { QzBar.later(); });
      QzBar.help.addEventListener('click', function (e) {
        var button = e.target.closest('button');
        QzBar.closeHelp();
        if (button && button.dataset.do === 'keys') QzGestures.key('F1');
      });
      // Seen before the page's own handlers, which may take the event.
      ['pointermove', 'pointerdown'].forEach(function (type) {
        window.addEventListener(type, QzBar.onPointer, true);
      });
      document.documentElement.addEventListener('pointerleave', function (e) {
        if (e.pointerType === 'mouse' && !QzBar.busy()) QzBar.hide();
      });
      window.addEventListener('resize', QzBar.place);
      document.addEventListener('fullscreenchange', function () {
        bar.querySelector('[data-do=fullscreen]').setAttribute('aria-pressed', String(!!document.fullscreenElement));
        QzBar.place();
      });
      QzBar.refresh();
    },

    // Presses, releases and double clicks on the bar are its own, not the program's nor
    // the page's gestures; a press does not take the focus from the canvas, so that the
    // program's space still reaches it.
    keepToItself: function(element) {
      ['pointerdown', 'pointerup', 'pointercancel', 'pointermove', 'dblclick', 'contextmenu'].forEach(function (type) {
        element.addEventListener(type, function (e) {
          if (e.type === 'pointerdown') {
            QzBar.pressed[e.pointerId] = true;
            e.preventDefault();
          } else if (e.type === 'pointerup' || e.type === 'pointercancel') {
            // A press that began on the picture ends there, whatever is under it now.
            if (!QzBar.pressed[e.pointerId]) return;
            delete QzBar.pressed[e.pointerId];
          }
          e.stopPropagation();
        });
      });
    },

    allowed: function() {
      return !QzPage.locked && !QzWeb.locked && QzBar.idle > 0 && QzWeb.state.frames > 0 &&
          QzWeb.state.ended === null;
    },

    busy: function() {
      return QzBar.hovered || QzBar.bar.contains(document.activeElement) || !QzBar.help.hidden;
    },

    onPointer: function(e) {
      // Browsers send moves of a pointer that stands still when the page's layout changes.
      if (e.type === 'pointermove' && e.clientX === QzBar.last.x && e.clientY === QzBar.last.y)
        return;
      QzBar.last = { x: e.clientX, y: e.clientY };
      QzBar.show();
    },

    show: function() {
      if (!QzBar.bar || !QzBar.allowed()) return;
      if (!QzBar.bar.classList.contains('shown')) {
        QzBar.bar.classList.add('shown');
        QzBar.place();
      }
      QzBar.later();
    },

    later: function() {
      clearTimeout(QzBar.timer);
      QzBar.timer = setTimeout(function() {
        if (QzBar.busy())
          QzBar.later();
        else
          QzBar.hide();
      }, QzBar.idle * 1000);
    },

    hide: function() {
      clearTimeout(QzBar.timer);
      if (QzBar.bar) QzBar.bar.classList.remove('shown');
    },

    // The captions turned on or off, by C or the address too.
    refresh: function() {
      if (!QzBar.bar) return;
      QzBar.bar.querySelector('[data-do=captions]').setAttribute('aria-pressed', String(QzPage.captions));
      QzBar.place();
    },

    // In the letterbox where it has room (under the picture, or beside it as a column),
    // else over the picture's bottom right, away from the prompts' words at its left.
    place: function() {
      var bar = QzBar.bar;
      if (!bar || !bar.classList.contains('shown')) return;
      var r = QzWeb.canvas.getBoundingClientRect();
      var strip = document.getElementById('captions');
      var floor = QzPage.captions && strip ? strip.getBoundingClientRect().top : window.innerHeight;
      var gap = QzBar.kGap;
      bar.classList.remove('column');
      var top = r.bottom - bar.offsetHeight - gap;
      var left = r.right - bar.offsetWidth - gap;
      if (floor - r.bottom >= bar.offsetHeight + 2 * gap) {
        top = r.bottom + gap;
      } else {
        bar.classList.add('column');
        if (window.innerWidth - r.right >= bar.offsetWidth + 2 * gap && r.height >= bar.offsetHeight) {
          top = r.bottom - bar.offsetHeight;
          left = r.right + gap;
        } else {
          bar.classList.remove('column');
        }
      }
      bar.style.top = Math.max(0, top) + 'px';
      bar.style.left = Math.max(0, left) + 'px';
    },

    act: function(what) {
      if (what === 'captions') {
        QzPage.showCaptions(!QzPage.captions);
        QzPage.keepCaptions();
      } else if (what === 'overview') {
        QzGestures.key('Tab');
      } else if (what === 'fullscreen') {
        QzWeb.toggleFullscreen();
      } else if (what === 'help') {
        QzBar.help.hidden = false;
        QzBar.help.querySelector('button').focus({ preventScroll: true });
      }
      QzBar.show();
    },

    closeHelp: function() {
      QzBar.help.hidden = true;
      QzWeb.canvas.focus({ preventScroll: true });
      QzBar.later();
    },

    // A key, before the page's and the program's: true when it is the bar's. Enter and
    // space press a focused button; Tab goes round the buttons, Shift+Tab from outside
    // comes into them (Tab alone is the overview's); Esc leaves them.
    key: function(e) {
      var bar = QzBar.bar;
      if (!bar) return false;
      if (!QzBar.help.hidden) {
        if (e.key === 'Escape') {
          e.preventDefault();
          QzBar.closeHelp();
          return true;
        }
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Tab') return true;
        // As the key list drawn over the picture: any other key closes it, no more.
        e.preventDefault();
        QzBar.closeHelp();
        return true;
      }
      var buttons = Array.prototype.filter.call(bar.querySelectorAll('button'), function (b) { return !b.hidden; });
      var at = buttons.indexOf(document.activeElement);
      if (at < 0) {
        if (e.key === 'Tab' && e.shiftKey && !e.altKey && QzBar.allowed()) {
          e.preventDefault();
          QzBar.show();
          buttons[buttons.length - 1].focus();
          return true;
        }
        // The show is run from the keyboard: out of its way.
        if (!e.repeat) QzBar.hide();
        return false;
      }
      QzBar.show();
      if (e.key === 'Enter' || e.key === ' ') return true;
      if (e.key === 'Tab' || e.key === 'Escape') {
        e.preventDefault();
        var next = e.key === 'Tab' ? buttons[at + (e.shiftKey ? -1 : 1)] : null;
        if (next)
          next.focus();
        else
          QzWeb.canvas.focus({preventScroll: true});
        if (!next) QzBar.later();
        return true;
      }
      return false;
    },
  },
});
