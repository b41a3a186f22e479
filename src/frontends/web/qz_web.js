// The page's side of the browser front end: the canvas, the keyboard and the mouse, the
// beeper through Web Audio, fullscreen, and the font file fetched from beside the page.
// The C++ side pulls the events when it runs; nothing here calls into the program, which
// may be asleep in the middle of a wait, except that a key or a click ends that sleep.

mergeInto(LibraryManager.library, {
  $QzWeb__deps: ['$FS', '$QzPage', '$QzGestures', '$QzView', '$QzBar'],
  $QzWeb__postset: 'addOnPreRun(function () { QzWeb.start(); });',
  $QzWeb: {
    kWidth: 640,
    kHeight: 400,
    kEventBytes: 6 * 4 + 32,
    kKeyBytes: 32,
    kLead: 0.01, // how far ahead of the audio clock a note is placed
    kLate: 0.05, // a note this far behind or ...
    kEarly: 0.25, // ... this far ahead of the audio clock ties the clocks again
    events: [],
    wake: null, // ends the program's sleep early, while it sleeps
    canvas: null,
    context: null,
    frame: null, // the 640 x 400 picture, scaled onto the canvas
    frameContext: null,
    image: null,
    audio: null,
    audioAnchor: null,
    voice: null,
    // What a watcher of the page (the end-to-end test, a curious presenter) can read.
    state: { steps: [], captions: [], frames: 0, shownStep: 0, notes: 0, firstFrameAt: null, ended: null },
    locked: false,

    // The page's folder: MNT.DAT is fetched from there into the same folder of the
    // program's file system, and DAT names it.
    folder: function () {
      var path = decodeURIComponent(location.pathname);
      var folder = path.substring(0, path.lastIndexOf('/'));
      return folder === '' ? '/' : folder;
    },

    start: function () {
      window.qzpresent = QzWeb.state;
      QzWeb.canvas = document.getElementById('screen');
      QzWeb.context = QzWeb.canvas.getContext('2d', { alpha: false });
      QzWeb.frame = document.createElement('canvas');
      QzWeb.frame.width = QzWeb.kWidth;
      QzWeb.frame.height = QzWeb.kHeight;
      QzWeb.frameContext = QzWeb.frame.getContext('2d', { alpha: false });
      QzWeb.listen();
      var folder = QzWeb.folder();
      if (folder !== '/') FS.mkdirTree(folder);
      addRunDependency('MNT.DAT');
      ((window.qzEarlyFetches || {})['MNT.DAT'] || fetch('MNT.DAT', { cache: 'no-cache' }))
        .then(function (response) {
          if (!response.ok) throw new Error('HTTP ' + response.status);
          return response.arrayBuffer();
        })
        .then(function (data) {
          FS.writeFile(folder.replace(/\/$/, '') + '/MNT.DAT', new Uint8Array(data));
        })
        .catch(function (error) {
          // The program reports the missing file itself, as it would on the machine.
          console.warn('qzpresent: MNT.DAT could not be read from beside the page: ' + error.message);
        })
        .finally(function () {
          removeRunDependency('MNT.DAT');
        });
    },

    listen: function () {
      window.addEventListener('keydown', QzWeb.onKey);
      window.addEventListener('resize', QzWeb.scale);
      window.addEventListener('pointermove', QzWeb.onPointer);
      window.addEventListener('pointerdown', QzWeb.onPointer);
      window.addEventListener('pointerup', QzWeb.onPointer);
      window.addEventListener('pointercancel', QzWeb.onPointer);
      window.addEventListener('dblclick', function (e) {
        e.preventDefault();
        if (!QzWeb.locked && !QzGestures.fromTouch()) QzWeb.toggleFullscreen();
      });
      // The right button belongs to the machine's mouse.
      window.addEventListener('contextmenu', function (e) {
        e.preventDefault();
      });
    },

    onKey: function (e) {
      // The browser's shortcuts, and the ended page's button.
      if (e.ctrlKey || e.metaKey || QzWeb.state.ended !== null) return;
      if (QzBar.key(e)) return;
      if (QzPage.key(e) || QzView.key(e)) return e.preventDefault();
      QzWeb.startAudio();
      // Fullscreen is granted only within the key's own event, so the page takes its
      // keys here; the other function keys stay the browser's (F5, F12).
      if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
        e.preventDefault();
        if (!e.repeat && !QzWeb.locked) QzWeb.toggleFullscreen();
        return;
      }
      // F1 is the presenter's list of keys, not the browser's help.
      if (/^F\d+$/.test(e.key) && e.key !== 'F1') return;
      e.preventDefault(); // no scrolling on space, no focus moves on Tab
      var flags = (e.altKey ? 1 : 0) | (e.repeat ? 2 : 0) | (document.fullscreenElement ? 4 : 0);
      QzWeb.events.push({ type: 1, x: 0, y: 0, button: 0, down: 0, flags: flags, key: e.key });
      if (QzWeb.wake) QzWeb.wake();
    },

    onPointer: function (e) {
      if (QzGestures.pointer(e)) return;
      var r = QzWeb.canvas.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) return;
      // The graphics pixel under the pointer; the borders map onto the nearest edge.
      var clamp = function (v, n) {
        return Math.min(Math.max(Math.floor(v), 0), n - 1);
      };
      var x = clamp(((e.clientX - r.left) * QzWeb.kWidth) / r.width, QzWeb.kWidth);
      var y = clamp(((e.clientY - r.top) * QzWeb.kHeight) / r.height, QzWeb.kHeight);
      if (e.type === 'pointermove') {
        QzWeb.events.push({ type: 2, x: x, y: y, button: 0, down: 0, flags: 0, key: '' });
        return;
      }
      if (e.type === 'pointerdown') QzWeb.startAudio();
      var down = e.type === 'pointerdown' ? 1 : 0;
      QzWeb.events.push({ type: 3, x: x, y: y, button: e.button, down: down, flags: 0, key: '' });
      if (QzWeb.wake) QzWeb.wake();
    },

    // Sharp at any size, as the window's fullscreen: the picture nearest-neighbour onto
    // a canvas of the next whole factor above the size shown, which the browser then
    // scales down smoothly (1728 x 1080 on a 1920 x 1080 screen: from 1920 x 1200).
    // Only the rows [top, bottom) changed, when given.
    scale: function (top, bottom) {
      var c = QzWeb.canvas;
      if (!c || !QzWeb.image) return;
      var r = c.getBoundingClientRect();
      var dpr = window.devicePixelRatio || 1;
      var k = Math.max(1, Math.ceil(Math.max((r.width * dpr) / QzWeb.kWidth,
        (r.height * dpr) / QzWeb.kHeight) - 1e-6));
      var whole = typeof top !== 'number';
      if (c.width !== QzWeb.kWidth * k || c.height !== QzWeb.kHeight * k) {
        c.width = QzWeb.kWidth * k;
        c.height = QzWeb.kHeight * k;
        whole = true;
      }
      QzWeb.context.imageSmoothingEnabled = false;
      if (whole) {
        QzWeb.context.drawImage(QzWeb.frame, 0, 0, c.width, c.height);
      } else {
        QzWeb.context.drawImage(QzWeb.frame, 0, top, QzWeb.kWidth, bottom - top,
          0, top * k, c.width, (bottom - top) * k);
      }
    },

    toggleFullscreen: function () {
      var done = document.fullscreenElement
        ? document.exitFullscreen()
        : document.documentElement.requestFullscreen();
      if (done && done.catch) {
        done.catch(function (error) {
          console.warn('qzpresent: fullscreen: ' + error.message);
        });
      }
    },

    // Browsers start sound only after a key or a click: the first of either does.
    startAudio: function () {
      if (QzWeb.audio === null) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
          QzWeb.audio = false;
          return;
        }
        QzWeb.audio = new Context();
      }
      if (QzWeb.audio && QzWeb.audio.state === 'suspended') QzWeb.audio.resume();
    },

    // The program's timeline and the audio clock are tied at the first note: later
    // notes keep their distance from it, so a tone that waited for the previous one
    // follows it without gap or overlap; after clocks drift apart, they are tied again.
    // The samples are the program's own beeper wave, at this context's rate.
    note: function (start, duration, samples, count, rate, cutFade, cutCount) {
      var ctx = QzWeb.audio;
      if (!ctx || ctx.state !== 'running' || !(duration > 0)) return;
      var soonest = ctx.currentTime + QzWeb.kLead;
      var at = QzWeb.audioAnchor ? QzWeb.audioAnchor.time + (start - QzWeb.audioAnchor.start) : -1;
      if (!QzWeb.audioAnchor || at < soonest - QzWeb.kLate || at > soonest + QzWeb.kEarly) {
        QzWeb.audioAnchor = { start: start, time: soonest };
        at = soonest;
      }
      at = Math.max(at, soonest);
      if (count <= 0) return; // a rest, or a tone above what the device carries
      var buffer = ctx.createBuffer(1, count, rate);
      buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      var gain = ctx.createGain();
      source.connect(gain);
      gain.connect(ctx.destination);
      source.start(at);
      var voice = { source: source, gain: gain, start: at, end: at + count / rate };
      // Where notes overlap the one that starts later sounds, whichever came first: the
      // earlier fades out as the later fades in.
      var last = QzWeb.voice;
      if (last && last.end > at && voice.end > last.start && cutCount > 1) {
        var earlier = last.start <= at ? last : voice;
        var later = earlier === last ? voice : last;
        var fade = new Float32Array(HEAPF32.subarray(cutFade >> 2, (cutFade >> 2) + cutCount));
        earlier.gain.gain.cancelScheduledValues(later.start);
        earlier.gain.gain.setValueCurveAtTime(fade, later.start, cutCount / rate);
        earlier.source.stop(later.start + cutCount / rate);
        voice = later;
      }
      QzWeb.voice = voice;
      var peak = 0;
      for (var i = 0; i < count; ++i) peak = Math.max(peak, Math.abs(HEAPF32[(samples >> 2) + i]));
      QzWeb.state.notes++;
      QzWeb.state.lastNote = { rate: rate, seconds: count / rate, peak: peak };
    },

    // The rows [top, bottom) changed since the last frame: only those are converted
    // and drawn, a few rows of the picture for most frames.
    present: function (rgb, width, height, hidePointer, step, top, bottom) {
      if (QzWeb.image === null || QzWeb.image.width !== width || QzWeb.image.height !== height) {
        QzWeb.image = QzWeb.frameContext.createImageData(width, height);
        QzWeb.image.data.fill(255);
        top = 0;
        bottom = height;
      }
      top = Math.max(0, top);
      bottom = Math.min(height, bottom);
      if (top < bottom) {
        var src = HEAPU8.subarray(rgb + top * width * 3, rgb + bottom * width * 3);
        var dst = QzWeb.image.data;
        for (var i = 0, j = top * width * 4; i < src.length; i += 3, j += 4) {
          dst[j] = src[i];
          dst[j + 1] = src[i + 1];
          dst[j + 2] = src[i + 2];
        }
        QzWeb.frameContext.putImageData(QzWeb.image, 0, 0, 0, top, width, bottom - top);
        QzWeb.scale(top, bottom);
      }
      QzWeb.canvas.style.cursor = hidePointer ? 'none' : '';
      if (QzWeb.state.frames++ === 0) {
        QzWeb.state.firstFrameAt = performance.now(); // ms since the page was asked for
        document.body.classList.add('running');
      }
      if (step) QzWeb.state.shownStep = step;
      QzView.frame();
    },
  },

  // Moves do not wake the program: it draws the pointer at its next frame anyway.
  qz_web_sleep__deps: ['$QzWeb'],
  qz_web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = function () {
        clearTimeout(timer);
        QzWeb.wake = null;
        wakeUp();
      };
      var timer = setTimeout(done, ms);
      QzWeb.wake = done;
    });
  },

  qz_web_next_event__deps: ['$QzWeb'],
  qz_web_next_event: function (out) {
    var e = QzWeb.events.shift();
    if (!e) return 0;
    var words = [e.type, e.x, e.y, e.button, e.down, e.flags];
    for (var i = 0; i < words.length; ++i) HEAP32[(out >> 2) + i] = words[i];
    stringToUTF8(e.key, out + words.length * 4, QzWeb.kKeyBytes);
    return 1;
  },

  qz_web_present__deps: ['$QzWeb'],
  qz_web_present: function (rgb, width, height, hidePointer, step, top, bottom) {
    QzWeb.present(rgb, width, height, hidePointer, step, top, bottom);
  },

  qz_web_audio_rate__deps: ['$QzWeb'],
  qz_web_audio_rate: function () {
    var ctx = QzWeb.audio;
    return ctx && ctx.state === 'running' ? ctx.sampleRate : 0;
  },

  qz_web_note__deps: ['$QzWeb'],
  qz_web_note: function (start, duration, samples, count, rate, cutFade, cutCount) {
    QzWeb.note(start, duration, samples, count, rate, cutFade, cutCount);
  },

  qz_web_page_string__deps: ['$QzWeb'],
  qz_web_page_string: function (which, buffer, size) {
    var text = which === 0 ? location.search : QzWeb.folder();
    stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
  },

  qz_web_configure__deps: ['$QzWeb'],
  qz_web_configure: function (standardAspect, smooth, locked) {
    QzWeb.locked = !!locked;
    if (standardAspect) document.body.classList.add('aspect-4-3');
    if (smooth) document.body.classList.add('smooth');
  },

  qz_web_step_begun__deps: ['$QzWeb'],
  qz_web_step_begun: function (step, kind, passStep, busyWaited) {
    var name = UTF8ToString(kind);
    QzWeb.state.steps.push({ step: step, kind: name, passStep: passStep, busyWaited: busyWaited });
    QzPage.stepBegun(passStep, name);
  },

  qz_web_ended__deps: ['$QzWeb'],
  qz_web_ended: function (status) {
    QzWeb.state.ended = status;
    document.body.classList.add('ended');
    QzPage.ended();
  },
});
