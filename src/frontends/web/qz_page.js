// The page around the picture: the address that follows the step and the captions'
// choice, the screen's texts for a reader and the English caption strip, notes on the options, the notes file and
// the service worker that keeps the page for offline use.

mergeInto(LibraryManager.library, {
  $QzPage__deps: ['$FS'],
  $QzPage__postset: 'addOnPreRun(function () { QzPage.start(); });',
  $QzPage: {
    kNoteSeconds: 12,
    english: false, // the reader's texts in English
    captions: false,
    autoplay: false,
    locked: false,
    passLength: 0,
    step: 0, // the step of the pass on the screen, 0 before the first

    query: function () {
      return new URLSearchParams(location.search);
    },

    start: function () {
      var query = QzPage.query();
      var lang = query.get('lang');
      if (lang === null) lang = (navigator.languages && navigator.languages[0]) || navigator.language || '';
      QzPage.english = /^en\b/i.test(lang) || /^en\b/i.test(document.documentElement.lang);
      var reading = document.getElementById('reading');
      if (reading) reading.lang = QzPage.english ? 'en' : 'ja';
      QzPage.showCaptions(/^en$/i.test(query.get('captions') || ''));
      QzPage.fetchNotes(query.get('notes'));
      window.addEventListener('hashchange', QzPage.onHashChange);
      var ended = document.querySelector('#ended button');
      if (ended) ended.addEventListener('click', function () { QzPage.follow(1); });
      QzPage.registerWorker();
    },

    // notes=FILE, beside the page, into the same folder of the file system as MNT.DAT;
    // the program's side reads it there (or says why not).
    fetchNotes: function (name) {
      if (!name || !/^[^/\\:][^\\:]*$/.test(name) || /(^|\/)\.\.?(\/|$)/.test(name)) return;
      var folder = QzWeb.folder().replace(/\/$/, '');
      addRunDependency('notes');
      fetch(name, { cache: 'no-cache' })
        .then(function (response) {
          if (!response.ok) throw new Error('HTTP ' + response.status);
          return response.arrayBuffer();
        })
        .then(function (data) {
          var path = folder + '/' + name;
          FS.mkdirTree(path.substring(0, path.lastIndexOf('/')) || '/');
          FS.writeFile(path, new Uint8Array(data));
        })
        .catch(function (error) {
          console.warn('qzpresent: the notes ' + name + ' could not be read from beside the page: ' +
            error.message);
        })
        .finally(function () {
          removeRunDependency('notes');
        });
    },

    registerWorker: function () {
      // Browsers allow workers only on HTTPS and localhost; elsewhere the page still runs.
      if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
      // After the page's own loads, which come first.
      var register = function () {
        navigator.serviceWorker.register('qz_sw.js').catch(function (error) {
          console.warn('qzpresent: the page is not kept for offline use: ' + error.message);
        });
      };
      if (document.readyState === 'complete') register();
      else window.addEventListener('load', register);
    },

    // Without a mouse too: the button that starts again takes the keys.
    ended: function () {
      QzBar.hide();
      var button = document.querySelector('#ended button');
      if (button) button.focus();
    },

    // A few lines over the picture that go by themselves (and at a click).
    note: function (text) {
      console.warn(text);
      var box = document.getElementById('page-note');
      if (!box) return;
      var line = document.createElement('div');
      line.textContent = text;
      box.appendChild(line);
      box.hidden = false;
      clearTimeout(QzPage.noteTimer);
      QzPage.noteTimer = setTimeout(function () { box.hidden = true; }, QzPage.kNoteSeconds * 1000);
      box.onclick = function () { box.hidden = true; };
    },

    showCaptions: function (on) {
      QzPage.captions = on;
      document.body.classList.toggle('captions', on);
      if (QzWeb.scale) QzWeb.scale();
      QzBar.refresh();
    },

    // The address keeps the visitor's choice, as it keeps the step, for a reload or a
    // link passed on.
    keepCaptions: function () {
      var items = location.search.replace(/^\?/, '').split('&').filter(function (item) {
        return item !== '' && !/^captions(=|$)/.test(item);
      });
      if (QzPage.captions) items.push('captions=en');
      var url = location.pathname + (items.length ? '?' + items.join('&') : '') + location.hash;
      history.replaceState(history.state, '', url);
    },

    // The page's own keys among the typed ones: C for the captions. True when taken.
    key: function (e) {
      if (e.altKey || e.repeat || (e.key !== 'c' && e.key !== 'C')) return false;
      QzPage.showCaptions(!QzPage.captions);
      QzPage.keepCaptions();
      return true;
    },

    // The address names the step on the screen (#6), replacing its own entry, so that
    // a reload comes back to it and Back leaves the page; step 1 is the bare address.
    follow: function (passStep) {
      var search = location.search.replace(/^\?/, '').split('&').filter(function (item) {
        return item !== '' && !/^step(=|$)/.test(item);
      }).join('&');
      var url = location.pathname + (search ? '?' + search : '') + (passStep > 1 ? '#' + passStep : '');
      if (url !== location.pathname + location.search + location.hash) history.replaceState(history.state, '', url);
    },

    // A step typed into the address goes there as the step keys do.
    onHashChange: function () {
      var m = /^#(?:step=)?(\d{1,3})$/.exec(location.hash);
      if (!m || QzPage.locked || Number(m[1]) === QzPage.step) return;
      m[1].split('').concat(['Enter']).forEach(function (key) {
        QzWeb.events.push({ type: 1, x: 0, y: 0, button: 0, down: 0, flags: 0, key: key });
      });
      if (QzWeb.wake) QzWeb.wake();
    },

    // At once as a prompt's step begins, before its picture is out.
    stepBegun: function (passStep, kind) {
      if (kind !== 'pause' && kind !== 'quit') return;
      QzPage.step = passStep;
      QzPage.follow(passStep);
    },

    stepShown: function (passStep, kind, slide, texts) {
      var items = texts === '' ? [] : texts.split('\x1e').map(function (t) {
        var parts = t.split('\x1f');
        return { ja: parts[0], en: parts[1] };
      });
      window.qzpresent.reading = { step: passStep, texts: items };
      var reading = document.getElementById('reading');
      if (reading) {
        var where = document.createElement('p');
        where.className = 'where';
        if (kind === 'pause' || kind === 'quit') {
          where.textContent = QzPage.english
            ? 'Step ' + passStep + ' of ' + QzPage.passLength + (slide ? ': ' + slide : '')
            : 'ステップ ' + passStep + ' / ' + QzPage.passLength;
        }
        var nodes = [where];
        items.forEach(function (t) {
          var p = document.createElement('p');
          p.className = 'text';
          var english = QzPage.english && t.en !== '';
          p.lang = english ? 'en' : 'ja';
          p.textContent = english ? t.en : t.ja;
          nodes.push(p);
        });
        reading.replaceChildren.apply(reading, nodes);
      }
    },

    // The strip's cue, kept in order for whoever watches the page with its moment on
    // the program's timeline.
    caption: function (text, start) {
      window.qzpresent.captions.push({ text: text, start: start });
      var strip = document.getElementById('captions');
      if (strip) strip.textContent = text;
    },
  },

  qz_page_note__deps: ['$QzPage'],
  qz_page_note: function (text) {
    QzPage.note(UTF8ToString(text));
  },

  qz_page_fragment__deps: ['$QzPage'],
  qz_page_fragment: function (buffer, size) {
    stringToUTF8(location.hash, buffer, size);
    return lengthBytesUTF8(location.hash);
  },

  qz_page_options__deps: ['$QzPage'],
  qz_page_options: function (autoplay, locked, passLength, duration, notedSteps) {
    QzPage.autoplay = !!autoplay;
    QzPage.locked = !!locked;
    QzPage.passLength = passLength;
    window.qzpresent.options = {
      autoplay: !!autoplay, locked: !!locked, duration: duration > 0 ? duration : null,
      notedSteps: notedSteps,
    };
  },

  qz_page_caption__deps: ['$QzPage'],
  qz_page_caption: function (text, start) {
    QzPage.caption(UTF8ToString(text), start);
  },

  qz_page_captions_shown__deps: ['$QzPage'],
  qz_page_captions_shown: function () {
    return QzPage.captions ? 1 : 0;
  },

  qz_page_step__deps: ['$QzPage'],
  qz_page_step: function (passStep, kind, slide, texts) {
    QzPage.stepShown(passStep, UTF8ToString(kind), UTF8ToString(slide), UTF8ToString(texts));
  },
});
