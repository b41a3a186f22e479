// The presenter's view of the page: what the show (qz_view.js in qzpresent.html) tells
// it over their channel, drawn in HTML; its keys and clicks go back to the show, which
// takes them as its own. Closing it leaves the show running.
(function () {
  'use strict';
  var kWidth = 640;
  var kHeight = 400;
  var kQuietMs = 3000; // no word from the show for this long: it is gone

  var id = new URLSearchParams(location.search).get('show') || '';
  var channel = new BroadcastChannel('qzpresent-view-' + id);
  var $ = function (name) { return document.getElementById(name); };
  var live = $('live').getContext('2d', { alpha: false });
  var next = $('next').getContext('2d', { alpha: false });
  // What a watcher of the view (the browser test, a curious presenter) can read.
  var state = window.qzview = { passStep: 0, frames: 0, slide: '', notes: '', next: false, ended: false };
  var lastWord = 0;
  var notesFrom = '';

  function send(message) { channel.postMessage(message); }

  // "1:05:09" or "5:09", "-0:30" past the end, as the window writes its clocks.
  function clock(seconds) {
    var s = Math.floor(Math.abs(seconds));
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    var text = s >= 3600 ? Math.floor(s / 3600) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60)
      : Math.floor(s / 60) + ':' + two(s % 60);
    return (seconds < 0 ? '-' : '') + text;
  }

  // The notes' few Markdown forms: **bold**, *italic* or _italic_, "- " and "* " items,
  // numbered items, "#" headings in bold, paragraphs apart by a blank line.
  function inline(parent, text) {
    var re = /\*\*([^*]+)\*\*|\*([^*]+)\*|_([^_]+)_/g;
    var at = 0;
    for (var m; (m = re.exec(text)) !== null; at = re.lastIndex) {
      parent.appendChild(document.createTextNode(text.slice(at, m.index)));
      var el = document.createElement(m[1] !== undefined ? 'strong' : 'em');
      el.textContent = m[1] || m[2] || m[3];
      parent.appendChild(el);
    }
    parent.appendChild(document.createTextNode(text.slice(at)));
  }
  function notesInto(box, markdown) {
    box.replaceChildren();
    var list = null;
    var para = null;
    markdown.split('\n').forEach(function (raw) {
      var line = raw.trim();
      var item = /^([-*]|\d+[.)])\s+(.*)$/.exec(line);
      if (line === '') {
        list = para = null;
      } else if (item) {
        var kind = /\d/.test(item[1]) ? 'ol' : 'ul';
        if (!list || list.tagName.toLowerCase() !== kind) list = box.appendChild(document.createElement(kind));
        para = null;
        inline(list.appendChild(document.createElement('li')), item[2]);
      } else if (/^#/.test(line)) {
        list = para = null;
        var head = box.appendChild(document.createElement('p'));
        inline(head.appendChild(document.createElement('strong')), line.replace(/^#+\s*/, ''));
      } else if (para) {
        inline(para, ' ' + line);
      } else {
        list = null;
        para = box.appendChild(document.createElement('p'));
        inline(para, line);
      }
    });
  }

  // The presenter's + - and [ ]: a step of size is an eighth larger, a step of scroll
  // a box's height less a line, so that the last line read stays in sight.
  var notesShown = { size: 0, scroll: 0 };
  // Only as they change: the presenter may scroll the notes with the mouse too.
  function notesAt(size, scroll, anew) {
    var box = $('notes');
    if (size !== notesShown.size) box.style.fontSize = (1.1 * Math.pow(1.125, size)).toFixed(3) + 'em';
    var line = parseFloat(getComputedStyle(box).fontSize) * 1.4;
    if (anew || scroll !== notesShown.scroll) box.scrollTop = scroll * Math.max(box.clientHeight - line, line);
    notesShown = { size: size, scroll: scroll };
    state.notesSize = size;
  }

  function picture(context, rgba, width, height) {
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  }

  channel.onmessage = function (e) {
    var m = e.data;
    lastWord = performance.now();
    document.body.classList.remove('gone');
    if (m.type === 'frame') {
      picture(live, m.rgba, m.width, m.height);
      state.frames++;
    } else if (m.type === 'step') {
      state.passStep = m.passStep;
      state.slide = m.slide;
      state.notes = m.notes;
      state.next = !!m.next;
      var where = m.passStep > 0 ? 'step ' + m.passStep + ' of ' + m.passLength : 'starting';
      $('step').textContent = where + (m.slide ? ' · ' + m.slide : '');
      document.title = where + ' · Presenter\'s view';
      if (m.next) picture(next, m.next, kWidth, kHeight);
      $('next-box').classList.toggle('end', !m.next);
      $('next-label').textContent = m.next ? 'Next' : m.passStep > 0 ? '(the end of the pass)' : 'Next';
      notesInto($('notes-text'), m.notes);
      notesAt(notesShown.size, notesShown.scroll, true);
      $('notes-from').textContent = notesFrom;
    } else if (m.type === 'clocks') {
      var big = $('big');
      big.textContent = clock(m.left !== null ? m.left : m.elapsed);
      big.className = 'tone-' + m.tone;
      $('big-label').textContent = m.left === null ? '' : m.left < 0 ? 'over' : 'left';
      var timer = $('timer');
      timer.textContent = 'timer ' + clock(m.elapsed) +
        (!m.started ? ' (starts at the first move; T)' : !m.running ? ' paused' : '');
      timer.className = m.running ? 'running' : m.started ? 'paused' : '';
      state.clocks = m;
      notesAt(m.notesSize, m.notesScroll);
    } else if (m.type === 'notes') {
      notesFrom = m.steps < 0 ? m.name + ': ' + m.error : 'notes from ' + m.name + ' (' + m.steps + ' steps)';
      $('notes-from').textContent = notesFrom;
    } else if (m.type === 'ended') {
      state.ended = true;
      $('gone-text').textContent = 'The presentation has ended.';
      document.body.classList.add('gone');
    }
  };

  // The time of day, as the presenter's own clock shows it.
  function tick() {
    var now = new Date();
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    $('day').textContent = two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds());
    if (!state.ended && performance.now() - lastWord > kQuietMs) {
      document.body.classList.add('gone');
      send({ type: 'hello' }); // a show reloaded under the same name takes the view again
    }
  }
  setInterval(tick, 1000);
  tick();

  // The keys act on the show as its own; the view keeps the browser's shortcuts, its
  // own fullscreen, and V (the show's key that opened it).
  window.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.metaKey) return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) {
        if (document.fullscreenElement) document.exitFullscreen();
        else document.documentElement.requestFullscreen().catch(function () {});
      }
      return;
    }
    if (/^F\d+$/.test(e.key) && e.key !== 'F1') return;
    e.preventDefault();
    if (e.key === 'v' || e.key === 'V') return;
    send({ type: 'key', key: e.key, alt: e.altKey, repeat: e.repeat });
  });

  // A click on the live picture is one on the show's picture; on the next step, a move.
  $('live').addEventListener('click', function (e) {
    var r = e.target.getBoundingClientRect();
    // The picture within the element (object-fit: contain, at its top left).
    var scale = Math.min(r.width / kWidth, r.height / kHeight);
    var left = r.left;
    var top = r.top;
    var clamp = function (v, n) { return Math.min(Math.max(Math.floor(v), 0), n - 1); };
    send({ type: 'tap', x: clamp((e.clientX - left) / scale, kWidth), y: clamp((e.clientY - top) / scale, kHeight) });
  });
  $('next').addEventListener('click', function () {
    send({ type: 'key', key: 'ArrowRight', alt: false, repeat: false });
  });

  // A notes file dropped onto the view replaces the notes for the rest of the show.
  window.addEventListener('dragover', function (e) {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    document.body.classList.remove('dropping');
    var file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (bytes) { send({ type: 'notes', name: file.name, bytes: bytes }); });
  });

  window.addEventListener('pagehide', function () { send({ type: 'bye' }); });
  send({ type: 'hello' });
})();
