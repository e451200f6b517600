// The browser host: the page's half (an emscripten JS library). The canvas shows the device
// framebuffer; pointer events become the stylus, keys become the desktop host's key codes; sounds
// play through Web Audio; the settings text lives in localStorage; Web Locks keep one copy running.
// SGF files dropped on the page or chosen with its file button are handed to the program in its
// memory and opened as the collection, which IndexedDB keeps for the next visit.
// Input is only queued here: the program takes it when it waits, so it is handled in order.
// The device screen is the page's viewport below its bar, in CSS pixels, drawn at the device
// pixel ratio (rounded) so that it stays sharp; ?screen=WxH (and ?scale=N) fix it instead.

mergeInto(LibraryManager.library, {
  $ZandrelWeb: {
    canvas: null,
    context: null,
    image: null,   // the canvas's pixels presented, copied from the program's (web_host.cpp)
    width: 0,
    height: 0,
    scale: 1,       // canvas pixels per device pixel
    fit: true,      // the device screen follows the viewport
    barHeight: 36,  // CSS pixels above the screen for the page's own controls
    back: null,     // a canvas of the device's size, when scale > 1: drawn up from there
    backContext: null,
    // Until the first board is shown the canvas is the device screen's own size and the page
    // scales it up (its pixels repeated, as image-rendering: pixelated does at a whole ratio):
    // a canvas scale x scale times as large cost that first frame most of its drawing. It is
    // drawn up to the full ratio once that board is on the page (fullResolution).
    lowResolution: false,
    asked: null,    // the screen size last given to the program: {w, h}
    resizeTimer: 0,
    entry: null,    // the focused dialog entry: {left, top, right, bottom} in device pixels
    entrySent: '',  // the entry's text as the keys sent so far make it

    events: [],    // [kind, x, y, key]
    waiter: null,  // ends the program's wait for input
    stroke: null,  // the pointer that holds the stylus
    hover: null,   // the last device point a hovering mouse was reported at

    audio: null,
    clips: null,  // Map: clip id -> Promise of its decoded AudioBuffer
    playing: null,
    soundSerial: 0,

    locks: null,  // Map: lock name -> function that gives it back
    // The single instance is claimed as the page starts (shell.html), under the name the
    // program claims (its window class, the same in both languages), so that the answer is there
    // when the program asks for it; a claim under another name asks then.
    instanceName: 'ZANDREL',
    earlyClaim: null,   // the early claim's answer, a promise, until the program takes it
    earlyAnswer: null,  // and that answer, once it has come

    settingsKey: 'zandrel.settings',
    longPressMs: 600,
    // How far (CSS pixels) a press may wander and still be a long press: a finger never keeps
    // perfectly still.
    pressSlop: 8,

    // What the page and its tests can see: window.zandrelWeb.
    status: {
      phase: 'loading',  // running, waiting (for input), sleeping, ended
      pushed: 0,         // input events queued
      taken: 0,          // input events the program has taken
      presents: 0,
      sleeps: [],        // milliseconds of the latest sleeps
      sounds: [],        // the latest sounds asked for: clip ids, 'beep', 'beep 48'
      soundsStarted: [], // the latest sounds that began to play
      soundErrors: 0,    // clips that could not be decoded
      exitCode: null,
      onSleep: null,     // called with the milliseconds as a sleep begins (tests)
      collection: null,  // the latest collection opened: {opened, skipped, messages}
      words: null,       // the latest words around the screen: {title, collection, ...}
      opens: 0,          // collections the program has tried to open
      screen: null,      // the device screen: {width, height, scale}
      turns: [],         // per layout for a new screen size: whether the position was kept
      entry: null,       // the focused dialog entry's text, or null
      startMs: null,     // performance.now() when the program opened its screen
      firstIdleMs: null, // and when it first waited for input
      firstBoardMs: null, // and at the frame after that, which shows its first screen
    },
    // What the program presented since the canvas was last drawn: {left, top, right, bottom} in
    // device pixels, or null. The canvas is drawn once before the page runs again, however many
    // parts the program presented meanwhile.
    dirty: null,
    afterFirstBoard: [],  // what waits until the first screen is on the page
    boardShown: false,    // and whether that is done
    wordsWaiting: false,  // words are kept until then (showWords)

    // The paths the files of a collection are given under while the program opens them, each
    // in a folder of its own so that two files of the same name stay apart.
    folder: '/collection',
    pending: null,  // the files being opened: [{name, bytes}], and whether to keep them
    maxFileBytes: 16 << 20,  // collection::maxFileBytes
    database: 'zandrel',
    store: 'collection',
    // Set in localStorage while IndexedDB keeps a collection: without it the program starts at
    // once, instead of waiting for IndexedDB to open (which takes long on a first visit).
    keptKey: 'zandrel.kept',
    setUp: false,  // the page's bar (file button, drop, words, library) is set up

    // The page's own words, in the program's language (as zandrel_web_language picks it).
    words: {
      en: {
        open: 'Open SGF files',
        opened: function(n) { return n === 1 ? '1 problem opened.' : n + ' problems opened.'; },
        skipped: function(n, all) {
          return n + ' of ' + all + ' problems opened; these could not be:';
        },
        none: 'No problem could be opened from these files; the problems stay as they were:',
        foreign: 'Only a collection from this site can be opened: ',
        fetchFailed: 'The collection could not be fetched: ',
        libraryLabel: 'Classical problems',
        close: 'Close',
        ended: 'Zandrel has ended.',
        again: 'Start again',
        turned: 'The stones no longer fit on the turned screen: the problem starts again.',
        words: 'About this problem',
        nextUnsolved: 'Next unsolved',
      },
      zh: {
        open: '打开 SGF 文件',
        opened: function(n) { return '已打开 ' + n + ' 道题。'; },
        skipped: function(n, all) { return '共 ' + all + ' 道题，已打开 ' + n + ' 道；以下无法打开：'; },
        none: '这些文件中没有可以打开的题目，题目保持不变：',
        foreign: '只能打开本网站的题集：',
        fetchFailed: '无法取得题集：',
        libraryLabel: '古谱',
        close: '关闭',
        ended: 'Zandrel 已退出。',
        again: '重新开始',
        turned: '屏幕旋转后棋子放不下，本题重新开始。',
        words: '本题说明',
        nextUnsolved: '下一道未解',
      },
    },
    // The interface language, as zandrel_web_language chooses it: 'zh' or 'en'.
    language: function() {
      var language = (typeof navigator === 'object' && navigator.language) || '';
      return language.toLowerCase().startsWith('zh') ? 'zh' : 'en';
    },
    say: function() {
      return ZandrelWeb.words[ZandrelWeb.language()];
    },

    // Claims a Web Lock for as long as the program runs: a promise of an InstanceClaim.
    claim: function(lockName) {
      // Without Web Locks (an old browser, a page opened from a file) nothing can be shared:
      // this tab runs on its own.
      if (typeof navigator !== 'object' || !navigator.locks) return Promise.resolve(0);
      return new Promise(function(resolve) {
        navigator.locks.request(lockName, {ifAvailable: true}, function(lock) {
          if (!lock) {
            resolve(1);
            return null;
          }
          resolve(0);
          // Held until the program ends or the page goes.
          return new Promise(function(release) { ZandrelWeb.locks.set(lockName, release); });
        }).catch(function() { resolve(0); });
      });
    },

    // The claim shell.html made as the page started, its lock's release kept with the others';
    // made now where the page made none.
    takeEarlyClaim: function() {
      var answered = function(held) {
        ZandrelWeb.earlyAnswer = held;
        return held;
      };
      if (typeof zandrelInstanceClaim !== 'object' || !zandrelInstanceClaim)
        return ZandrelWeb.claim(ZandrelWeb.instanceName).then(answered);
      return zandrelInstanceClaim.then(function(answer) {
        if (answer.release) ZandrelWeb.locks.set(ZandrelWeb.instanceName, answer.release);
        return answered(answer.held);
      });
    },

    // ---- the device screen ----

    // A size within what the program accepts (platform/core/system.h).
    clampScreen: function(w, h) {
      var clamp = function(v, low, high) { return v < low ? low : v > high ? high : v; };
      return {w: clamp(Math.floor(w), 234, 2048), h: clamp(Math.floor(h), 274, 2048)};
    },
    // Where the screen goes: the viewport below the bar; all of it for a fixed screen, which is
    // centred there as the page always did.
    screenArea: function() {
      var top = ZandrelWeb.fit ? ZandrelWeb.barHeight : 0;
      return {left: 0, top: top, w: window.innerWidth, h: Math.max(1, window.innerHeight - top)};
    },
    viewportScreen: function() {
      var area = ZandrelWeb.screenArea();
      return ZandrelWeb.clampScreen(area.w, area.h);
    },
    // Runs before the program: its screen size is read while its static objects are built.
    chooseScreen: function() {
      var params = new URLSearchParams(location.search);
      var asked = /^(\d{1,4})x(\d{1,4})$/.exec(params.get('screen') || '');
      ZandrelWeb.fit = !asked;
      var size = asked ? ZandrelWeb.clampScreen(+asked[1], +asked[2]) : ZandrelWeb.viewportScreen();
      var scale = parseInt(params.get('scale') || '', 10);
      if (!(scale >= 1 && scale <= 4))
        scale = ZandrelWeb.fit ? Math.max(1, Math.round(window.devicePixelRatio || 1)) : 1;
      // A canvas side beyond 4096 costs memory without showing more.
      while (scale > 1 && Math.max(size.w, size.h) * scale > 4096) --scale;
      ZandrelWeb.scale = scale;
      ZandrelWeb.asked = size;
      ENV['ZANDREL_SCREEN'] = size.w + 'x' + size.h;
      document.documentElement.lang = ZandrelWeb.language() === 'zh' ? 'zh-Hans' : 'en';
    },
    // Places the canvas: the largest size that fits the area with square pixels, centred; a
    // screen that follows the viewport fills its area exactly.
    layout: function() {
      var canvas = ZandrelWeb.canvas;
      if (!canvas || !ZandrelWeb.width) return;
      var area = ZandrelWeb.screenArea();
      var k = Math.min(area.w / ZandrelWeb.width, area.h / ZandrelWeb.height);
      var w = ZandrelWeb.width * k, h = ZandrelWeb.height * k;
      canvas.style.left = (area.left + (area.w - w) / 2) + 'px';
      canvas.style.top = (area.top + (area.h - h) / 2) + 'px';
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
      ZandrelWeb.placeEntry();
    },
    // The canvas and its pixels for a screen of this size (at the start, and when it changes).
    setScreen: function(width, height) {
      var canvas = ZandrelWeb.canvas, scale = ZandrelWeb.scale;
      ZandrelWeb.width = width;
      ZandrelWeb.height = height;
      // Only where a CSS pixel is exactly `scale` device pixels: there the two show the same.
      ZandrelWeb.lowResolution = scale > 1 && !ZandrelWeb.boardShown && ZandrelWeb.fit &&
                                 window.devicePixelRatio === scale;
      var ratio = ZandrelWeb.lowResolution ? 1 : scale;
      canvas.width = width * ratio;
      canvas.height = height * ratio;
      // An opaque canvas starts black, as the program's screen does before it draws.
      ZandrelWeb.context = canvas.getContext('2d', {alpha: false});
      ZandrelWeb.context.imageSmoothingEnabled = false;
      ZandrelWeb.dirty = null;
      if (scale > 1) {
        ZandrelWeb.back = ZandrelWeb.back || document.createElement('canvas');
        ZandrelWeb.back.width = width;
        ZandrelWeb.back.height = height;
        ZandrelWeb.backContext = ZandrelWeb.back.getContext('2d', {alpha: false});
      }
      ZandrelWeb.image = (ZandrelWeb.backContext || ZandrelWeb.context).createImageData(width,
                                                                                      height);
      ZandrelWeb.status.screen = {width: width, height: height, scale: scale};
      ZandrelWeb.layout();
    },
    // Draws what the program presented into the canvas: called before the page runs again (the
    // program waits, sleeps or ends), so what it shows is what the program drew.
    flush: function() {
      var d = ZandrelWeb.dirty;
      if (!d) return;
      ZandrelWeb.dirty = null;
      var w = d.right - d.left, h = d.bottom - d.top, scale = ZandrelWeb.scale;
      // The changed rows are copied out of the program's memory: the canvas took an image of
      // the program's memory itself twice as long to draw as the copy and the drawing.
      var image = ZandrelWeb.image, stride = ZandrelWeb.width * 4;
      var from = d.source + d.top * stride + d.left * 4, to = d.top * stride + d.left * 4;
      if (w === ZandrelWeb.width) {
        image.data.set(HEAPU8.subarray(from, from + h * stride), to);
      } else {
        for (var y = 0; y < h; ++y, from += stride, to += stride)
          image.data.set(HEAPU8.subarray(from, from + w * 4), to);
      }
      if (scale === 1 || ZandrelWeb.lowResolution) {
        ZandrelWeb.context.putImageData(image, 0, 0, d.left, d.top, w, h);
      } else {
        // Each device pixel becomes a square of scale x scale canvas pixels.
        ZandrelWeb.backContext.putImageData(image, 0, 0, d.left, d.top, w, h);
        ZandrelWeb.context.drawImage(ZandrelWeb.back, d.left, d.top, w, h, d.left * scale,
                                     d.top * scale, w * scale, h * scale);
      }
    },
    // The canvas at the full ratio, drawn from everything presented so far (after the first board).
    fullResolution: function() {
      if (!ZandrelWeb.lowResolution) return;
      ZandrelWeb.flush();
      ZandrelWeb.lowResolution = false;
      var canvas = ZandrelWeb.canvas, scale = ZandrelWeb.scale;
      var w = ZandrelWeb.width, h = ZandrelWeb.height;
      canvas.width = w * scale;
      canvas.height = h * scale;
      // A canvas's size set again resets its context's state.
      ZandrelWeb.context.imageSmoothingEnabled = false;
      ZandrelWeb.backContext.putImageData(ZandrelWeb.image, 0, 0);
      ZandrelWeb.context.drawImage(ZandrelWeb.back, 0, 0, w, h, 0, 0, w * scale, h * scale);
    },
    // A turned phone or a resized window: the canvas is placed again at once; the program lays
    // its screen out again once the size has settled (and once its boxes are closed).
    onResize: function() {
      ZandrelWeb.layout();
      if (!ZandrelWeb.fit || ZandrelWeb.status.phase === 'ended') return;
      clearTimeout(ZandrelWeb.resizeTimer);
      ZandrelWeb.resizeTimer = setTimeout(function() {
        // A phone's keyboard shown for the entry may shrink the viewport for a while.
        if (ZandrelWeb.entry) return;
        var size = ZandrelWeb.viewportScreen(), asked = ZandrelWeb.asked;
        if (asked && size.w === asked.w && size.h === asked.h) return;
        ZandrelWeb.asked = size;
        ZandrelWeb.push(10, size.w, size.h, 0);
      }, 150);
    },

    // ---- the dialog entry, mirrored by an input element (a phone's keyboard opens for it) ----

    // The input lies, transparent, over the entry, so that a tap there focuses it directly.
    placeEntry: function() {
      var input = document.getElementById('entry'), entry = ZandrelWeb.entry;
      if (!input || !entry || !ZandrelWeb.canvas) return;
      var r = ZandrelWeb.canvas.getBoundingClientRect();
      var kx = r.width / ZandrelWeb.width, ky = r.height / ZandrelWeb.height;
      input.style.left = (r.left + entry.left * kx) + 'px';
      input.style.top = (r.top + entry.top * ky) + 'px';
      input.style.width = ((entry.right - entry.left) * kx) + 'px';
      input.style.height = ((entry.bottom - entry.top) * ky) + 'px';
    },
    // What is typed there goes to the program as the keys that make the same text.
    onEntryInput: function() {
      var input = document.getElementById('entry');
      var value = input.value, sent = ZandrelWeb.entrySent;
      var same = 0;
      while (same < sent.length && same < value.length && sent[same] === value[same]) ++same;
      for (var i = same; i < sent.length; ++i) ZandrelWeb.push(5, 0, 0, 8);
      Array.from(value.slice(same)).forEach(function(c) {
        var code = c.codePointAt(0);
        if (code >= 0x20 && code < 0x7f) ZandrelWeb.push(5, 0, 0, code);
      });
      ZandrelWeb.entrySent = value;
    },
    setUpEntry: function() {
      var input = document.getElementById('entry');
      if (!input) return;
      input.addEventListener('input', ZandrelWeb.onEntryInput);
      // Gone from the entry (the keyboard closed): a turn put off meanwhile is looked at again.
      input.addEventListener('blur', function() {
        if (!ZandrelWeb.entry) ZandrelWeb.onResize();
      });
    },

    // Shows a line, and a list under it, beside the screen; the list goes to the console too.
    report: function(line, list) {
      var box = document.getElementById('report');
      if (!box) return;
      box.querySelector('p').textContent = line;
      var items = box.querySelector('ul');
      items.textContent = '';
      (list || []).forEach(function(text) {
        var item = document.createElement('li');
        item.textContent = text;
        items.appendChild(item);
        console.warn('zandrel: ' + text);
      });
      box.hidden = false;
    },

    // Hands the files' bytes to the program (it has no file system) and then their paths.
    // files: [{name, bytes: Uint8Array}]; kept: whether they come from IndexedDB, which
    // otherwise takes them once they open.
    openFiles: function(files, kept) {
      ZandrelWeb.removeFiles();
      var paths = files.map(function(file, i) {
        // A name is one path component without line breaks, whatever the browser gave.
        var name = String(file.name).replace(/[\/\x00-\x1f]/g, '_');
        if (name === '' || name === '.' || name === '..') name = 'file.sgf';
        var path = ZandrelWeb.folder + '/' + i + '/' + name;
        var size = file.bytes.length, data = _malloc(size || 1);
        HEAPU8.set(file.bytes, data);
        ccall('zandrel_web_give_file', null, ['string', 'number', 'number'], [path, data, size]);
        _free(data);
        return path;
      });
      ZandrelWeb.pending = {files: files, kept: kept};
      ccall('zandrel_web_open_files', null, ['string'], [paths.join('\n')]);
    },

    removeFiles: function() {
      _zandrel_web_forget_files();
    },

    // Files from a drop or the file button, read into memory.
    openChosen: function(fileList) {
      var chosen = Array.prototype.slice.call(fileList || []);
      Promise.all(chosen.map(function(file) {
        // The program refuses a file over its bound; a byte more than that is enough to tell.
        return file.slice(0, ZandrelWeb.maxFileBytes + 1).arrayBuffer().then(function(buffer) {
          return {name: file.name, bytes: new Uint8Array(buffer)};
        });
      })).then(function(files) {
        if (files.length === 0 || ZandrelWeb.status.phase === 'ended') return;
        ZandrelWeb.openFiles(files, false);
        ZandrelWeb.push(9, 0, 0, 0);
      }, function(e) {
        ZandrelWeb.report(ZandrelWeb.say().none, [String(e)]);
      });
    },

    // IndexedDB: the one collection kept, as {files: [{name, bytes}]}. Every failure (storage
    // refused, no IndexedDB) reads as no collection kept.
    withStore: function(mode, use) {
      return new Promise(function(resolve) {
        try {
          var request = indexedDB.open(ZandrelWeb.database, 1);
          request.onupgradeneeded = function() {
            request.result.createObjectStore(ZandrelWeb.store);
          };
          request.onerror = function() { resolve(null); };
          request.onsuccess = function() {
            var db = request.result;
            var transaction = db.transaction(ZandrelWeb.store, mode);
            var answer = use(transaction.objectStore(ZandrelWeb.store));
            transaction.oncomplete = function() {
              db.close();
              resolve(answer.result);
            };
            transaction.onerror = transaction.onabort = function() {
              db.close();
              resolve(null);
            };
          };
        } catch (e) {
          resolve(null);
        }
      });
    },
    loadKept: function() {
      return ZandrelWeb.withStore('readonly', function(store) { return store.get('current'); })
          .then(function(kept) { return kept && Array.isArray(kept.files) ? kept.files : null; });
    },
    keep: function(files) {
      return ZandrelWeb.withStore('readwrite', function(store) {
        return store.put({files: files.map(function(f) { return {name: f.name, bytes: f.bytes}; })},
                         'current');
      }).then(function(key) {
        if (key !== null) ZandrelWeb.markKept();
      });
    },
    // Whether a collection may be kept; where localStorage is refused, it may.
    keptMarked: function() {
      try {
        return window.localStorage.getItem(ZandrelWeb.keptKey) !== null;
      } catch (e) {
        return true;
      }
    },
    markKept: function() {
      try {
        window.localStorage.setItem(ZandrelWeb.keptKey, '1');
      } catch (e) {
        // Then keptMarked says so anyway.
      }
    },
    // A collection kept without the mark (by an earlier page, or with the mark cleared) is looked
    // for after the first screen, and opens then as the kept one does.
    findUnmarked: function() {
      if (ZandrelWeb.starting) return;
      ZandrelWeb.loadKept().then(function(kept) {
        if (!kept || kept.length === 0) return;
        ZandrelWeb.markKept();
        var status = ZandrelWeb.status;
        if (status.opens > 0 || ZandrelWeb.pending || status.phase === 'ended') return;
        ZandrelWeb.openFiles(kept, true);
        ZandrelWeb.push(9, 0, 0, 0);
      });
    },

    // ?collection=URL, from this page's own site only; null (after saying why) otherwise.
    fetchAsked: function() {
      var asked = new URLSearchParams(location.search).get('collection');
      if (!asked) return Promise.resolve(null);
      var url;
      try {
        url = new URL(asked, location.href);
      } catch (e) {
        url = null;
      }
      if (!url || url.origin !== location.origin || location.origin === 'null') {
        ZandrelWeb.report(ZandrelWeb.say().foreign + asked);
        return Promise.resolve(null);
      }
      return ZandrelWeb.fetchFiles(url, asked);
    },
    // A file of this site as the files to open ([{name, bytes}]); null, after saying so on the
    // page, when it cannot be fetched. `shown` names it there.
    fetchFiles: function(url, shown) {
      return fetch(url.href).then(function(response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function(buffer) {
        var name = decodeURIComponent(url.pathname.split('/').pop() || '') || 'collection.sgf';
        return [{name: name, bytes: new Uint8Array(buffer)}];
      }).catch(function(e) {
        ZandrelWeb.report(ZandrelWeb.say().fetchFailed + shown + ' (' + e.message + ')');
        return null;
      });
    },

    // The collection the program opens at start: a promise of {files, kept} or null; null itself
    // when there is nothing to wait for. The address's collection comes before the one kept; the
    // kept one stays when it fails. Begun as the page loads, so that IndexedDB answers while the
    // program is unpacked and compiled.
    startingCollection: function() {
      if (!new URLSearchParams(location.search).get('collection') && !ZandrelWeb.keptMarked())
        return null;
      return ZandrelWeb.fetchAsked().then(function(fetched) {
        if (fetched) return {files: fetched, kept: false};
        return ZandrelWeb.loadKept().then(function(kept) {
          return kept && {files: kept, kept: true};
        });
      });
    },
    starting: null,

    // The page's bar: its buttons set up and shown once the first board is on the page (or the
    // program has ended); shell.html keeps it hidden until then, since its words' first layout
    // and the library's list fetched would hold that board back.
    setUpBar: function() {
      if (ZandrelWeb.setUp) return;
      ZandrelWeb.setUp = true;
      ZandrelWeb.setUpFiles();
      ZandrelWeb.setUpWords();
      ZandrelWeb.setUpLibrary();
      var bar = document.getElementById('bar');
      if (bar) bar.hidden = false;
    },

    // The words around the screen: the place and the task in the bar, the rest in a section the
    // bar's button opens over the page (real text, in the page's language); and the button to the
    // next problem not yet solved, which is the program's key "u".
    setUpWords: function() {
      var words = ZandrelWeb.say();
      var toggle = document.getElementById('words-toggle');
      var section = document.getElementById('words');
      if (toggle && section) {
        toggle.title = words.words;
        toggle.setAttribute('aria-label', words.words);
        toggle.onclick = function() {
          section.hidden = !section.hidden;
          toggle.setAttribute('aria-expanded', section.hidden ? 'false' : 'true');
        };
        toggle.hidden = false;
      }
      var next = document.getElementById('next-unsolved');
      if (next) {
        next.title = words.nextUnsolved;
        next.setAttribute('aria-label', words.nextUnsolved);
        next.onclick = function() { ZandrelWeb.push(5, 0, 0, 117); };
        next.hidden = false;
      }
    },
    // The words are put on the page once the first board is there (their elements are hidden
    // until then, and setting them would hold that board back); the latest are kept meanwhile.
    showWords: function(w) {
      ZandrelWeb.status.words = w;
      if (ZandrelWeb.boardShown) {
        ZandrelWeb.putWords(w);
      } else if (!ZandrelWeb.wordsWaiting) {
        ZandrelWeb.wordsWaiting = true;
        ZandrelWeb.afterFirstBoard.push(function() {
          ZandrelWeb.putWords(ZandrelWeb.status.words);
        });
      }
    },
    putWords: function(w) {
      document.title = w.title;
      var place = document.getElementById('place');
      if (place) {
        var dash = w.title.indexOf(' — ');
        place.textContent = (dash >= 0 ? w.title.slice(dash + 3) : '') +
                            (w.progress ? ' · ' + w.progress : '');
      }
      ['collection', 'problem', 'task', 'comment', 'progress', 'state'].forEach(function(name) {
        var field = document.getElementById('words-' + name);
        if (field) field.textContent = w[name];
      });
    },

    // The file button and the drop on the page.
    setUpFiles: function() {
      var button = document.getElementById('open-files');
      var input = document.getElementById('file-input');
      var words = ZandrelWeb.say();
      if (button && input) {
        button.textContent = words.open;
        button.onclick = function() { input.click(); };
        input.onchange = function() {
          ZandrelWeb.openChosen(input.files);
          input.value = '';
        };
        button.hidden = false;
      }
      var close = document.querySelector('#report button');
      if (close) {
        close.setAttribute('aria-label', words.close);
        close.onclick = function() { document.getElementById('report').hidden = true; };
      }
      var dragging = function(e) {
        if (!e.dataTransfer || Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') < 0)
          return;
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
      };
      window.addEventListener('dragenter', dragging);
      window.addEventListener('dragover', dragging);
      window.addEventListener('drop', function(e) {
        if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
        e.preventDefault();
        ZandrelWeb.openChosen(e.dataTransfer.files);
      });
    },

    // The library's books, listed in library/books.json beside the page: a chooser in the bar
    // that fetches a book only when it is chosen (the service worker keeps it after that). A page
    // opened from a file, or a site without the library, shows no chooser.
    libraryFolder: 'library/',
    setUpLibrary: function() {
      var select = document.getElementById('library');
      if (!select || !/^https?:$/.test(location.protocol)) return Promise.resolve();
      var words = ZandrelWeb.say();
      return fetch(ZandrelWeb.libraryFolder + 'books.json').then(function(response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.json();
      }).then(function(books) {
        if (!books.length) return;
        // Closed, the chooser shows a list's sign; open, the books and their problem counts.
        var heading = new Option('\u2630', '');
        heading.disabled = true;
        select.add(heading);
        books.forEach(function(book) {
          select.add(new Option(book.title + ' (' + book.problems + ')', book.name));
        });
        select.value = '';
        select.title = words.libraryLabel;
        select.setAttribute('aria-label', words.libraryLabel);
        select.onchange = function() {
          var name = select.value;
          select.value = '';
          ZandrelWeb.openBook(name);
        };
        select.hidden = ZandrelWeb.status.phase === 'ended';
      }, function(e) {
        console.warn('zandrel: no library: ' + e);
      });
    },
    openBook: function(name) {
      var url = new URL(ZandrelWeb.libraryFolder + encodeURIComponent(name) + '.sgf', location.href);
      return ZandrelWeb.fetchFiles(url, name + '.sgf').then(function(files) {
        if (!files || ZandrelWeb.status.phase === 'ended') return;
        ZandrelWeb.openFiles(files, false);
        ZandrelWeb.push(9, 0, 0, 0);
      });
    },

    remember: function(list, item) {
      list.push(item);
      if (list.length > 64) list.shift();
    },

    push: function(kind, x, y, key) {
      ZandrelWeb.events.push([kind, x, y, key]);
      ZandrelWeb.status.pushed++;
      var wake = ZandrelWeb.waiter;
      ZandrelWeb.waiter = null;
      if (wake) wake();
    },

    // The device pixel under a pointer event, from the canvas's size on the page.
    devicePoint: function(e) {
      var r = ZandrelWeb.canvas.getBoundingClientRect();
      var clamp = function(v, limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; };
      return {
        x: clamp(Math.floor((e.clientX - r.left) * ZandrelWeb.width / r.width), ZandrelWeb.width),
        y: clamp(Math.floor((e.clientY - r.top) * ZandrelWeb.height / r.height),
                 ZandrelWeb.height),
      };
    },

    // Sounds may start only after a gesture: the first press creates (or resumes) the context.
    wakeAudio: function() {
      try {
        if (!ZandrelWeb.audio) {
          var Context = window.AudioContext || window.webkitAudioContext;
          if (!Context) return;
          ZandrelWeb.audio = new Context();
        }
        if (ZandrelWeb.audio.state === 'suspended')
          ZandrelWeb.audio.resume().catch(function() {});
      } catch (e) {
        ZandrelWeb.audio = null;
      }
    },

    stopSound: function() {
      var playing = ZandrelWeb.playing;
      ZandrelWeb.playing = null;
      if (!playing) return;
      try {
        playing.stop();
      } catch (e) {
        // It had ended already.
      }
    },

    // Starts an audio node (until `end`, a context time, when given), replacing what plays.
    startSound: function(node, name, end) {
      ZandrelWeb.stopSound();
      ZandrelWeb.playing = node;
      node.onended = function() {
        if (ZandrelWeb.playing === node) ZandrelWeb.playing = null;
      };
      node.start();
      if (end !== undefined) node.stop(end);
      ZandrelWeb.remember(ZandrelWeb.status.soundsStarted, name);
    },

    // Stylus: a finger's or a pen's press is held back until it moves, lifts or stays still for
    // longPressMs, which makes it the secondary button instead of a tap. A mouse has its right
    // button for that, so its presses go through at once.
    onPointerDown: function(e) {
      ZandrelWeb.wakeAudio();
      if (!e.isPrimary || (e.button !== 0 && e.button !== 2)) return;
      // A new primary press while a stroke is held means that stroke's end was lost.
      if (ZandrelWeb.stroke) {
        if (ZandrelWeb.stroke.id === e.pointerId) return;
        ZandrelWeb.onPointerCancel({pointerId: ZandrelWeb.stroke.id});
      }
      e.preventDefault();
      try {
        ZandrelWeb.canvas.setPointerCapture(e.pointerId);
      } catch (error) {
        // The pointer is gone already; its up or cancel follows.
      }
      var p = ZandrelWeb.devicePoint(e);
      var stroke = {id: e.pointerId, x: p.x, y: p.y, clientX: e.clientX, clientY: e.clientY,
                    secondary: e.button === 2, delivered: false, done: false, timer: 0};
      ZandrelWeb.stroke = stroke;
      if (stroke.secondary) return;
      if (e.pointerType === 'mouse') {
        stroke.delivered = true;
        ZandrelWeb.push(1, p.x, p.y, 0);
        return;
      }
      stroke.timer = setTimeout(function() {
        if (ZandrelWeb.stroke !== stroke || stroke.delivered) return;
        stroke.done = true;
        ZandrelWeb.push(4, stroke.x, stroke.y, 0);
      }, ZandrelWeb.longPressMs);
    },

    onPointerMove: function(e) {
      var stroke = ZandrelWeb.stroke;
      if (!stroke) {
        // A hovering mouse moves the pointer over the board (the hand over playable points).
        if (e.pointerType !== 'mouse' || e.buttons !== 0) return;
        var h = ZandrelWeb.devicePoint(e);
        if (ZandrelWeb.hover && ZandrelWeb.hover.x === h.x && ZandrelWeb.hover.y === h.y) return;
        ZandrelWeb.hover = h;
        ZandrelWeb.push(2, h.x, h.y, 0);
        return;
      }
      if (e.pointerId !== stroke.id || stroke.secondary || stroke.done) return;
      e.preventDefault();
      var p = ZandrelWeb.devicePoint(e);
      if (!stroke.delivered) {
        var dx = e.clientX - stroke.clientX, dy = e.clientY - stroke.clientY;
        if (dx * dx + dy * dy <= ZandrelWeb.pressSlop * ZandrelWeb.pressSlop) return;
        clearTimeout(stroke.timer);
        stroke.delivered = true;
        ZandrelWeb.push(1, stroke.x, stroke.y, 0);
      }
      if (p.x === stroke.x && p.y === stroke.y) return;
      stroke.x = p.x;
      stroke.y = p.y;
      ZandrelWeb.push(2, p.x, p.y, 0);
    },

    onPointerUp: function(e) {
      var stroke = ZandrelWeb.stroke;
      if (!stroke || e.pointerId !== stroke.id) return;
      if (stroke.secondary && e.button !== 2) return;
      e.preventDefault();
      ZandrelWeb.stroke = null;
      clearTimeout(stroke.timer);
      var p = ZandrelWeb.devicePoint(e);
      if (stroke.secondary) {
        ZandrelWeb.push(4, p.x, p.y, 0);
        return;
      }
      if (stroke.done) return;
      if (!stroke.delivered) ZandrelWeb.push(1, stroke.x, stroke.y, 0);
      ZandrelWeb.push(3, p.x, p.y, 0);
    },

    // The browser took the pointer (a system gesture): the stroke ends without a tap.
    onPointerCancel: function(e) {
      var stroke = ZandrelWeb.stroke;
      if (!stroke || e.pointerId !== stroke.id) return;
      clearTimeout(stroke.timer);
      ZandrelWeb.stroke = null;
    },

    // The SDL key symbols of the keys without a character.
    namedKeys: {
      Enter: 13, Escape: 27, Backspace: 8, Tab: 9, Delete: 127,
      F1: 0x4000003A, F2: 0x4000003B, F3: 0x4000003C, F4: 0x4000003D, F5: 0x4000003E,
      F6: 0x4000003F, F7: 0x40000040, F8: 0x40000041, F9: 0x40000042, F10: 0x40000043,
      F11: 0x40000044, F12: 0x40000045, Insert: 0x40000049, Home: 0x4000004A,
      PageUp: 0x4000004B, End: 0x4000004D, PageDown: 0x4000004E, ArrowRight: 0x4000004F,
      ArrowLeft: 0x40000050, ArrowDown: 0x40000051, ArrowUp: 0x40000052,
    },
    keypadKeys: {
      NumpadEnter: 0x40000058, Numpad1: 0x40000059, Numpad2: 0x4000005A, Numpad3: 0x4000005B,
      Numpad4: 0x4000005C, Numpad5: 0x4000005D, Numpad6: 0x4000005E, Numpad7: 0x4000005F,
      Numpad8: 0x40000060, Numpad9: 0x40000061, Numpad0: 0x40000062,
    },

    // The desktop host's code for a key press, or 0 for keys the program does not take.
    keyCode: function(e) {
      if (ZandrelWeb.keypadKeys.hasOwnProperty(e.code) &&
          (e.code === 'NumpadEnter' || /^[0-9]$/.test(e.key)))
        return ZandrelWeb.keypadKeys[e.code];
      if (ZandrelWeb.namedKeys.hasOwnProperty(e.key)) return ZandrelWeb.namedKeys[e.key];
      var chars = Array.from(e.key);
      if (chars.length !== 1) return 0;
      var c = chars[0].codePointAt(0);
      if (c < 0x20 || c === 0x7f) return 0;
      // Letters as their key's symbol, which is the small letter (Shift does not change it).
      if (c >= 0x41 && c <= 0x5a) c += 0x20;
      return c;
    },

    onKeyDown: function(e) {
      if (e.isComposing || e.ctrlKey || e.metaKey) return;
      var code = ZandrelWeb.keyCode(e);
      if (code === 0) return;
      // The entry's input passes its text on itself (onEntryInput); Enter and Escape answer the
      // dialog from there as from anywhere.
      if (e.target && e.target.id === 'entry' && code !== 13 && code !== 27 &&
          code !== 0x40000058)
        return;
      // Function keys keep their browser meaning (reload, developer tools) as well.
      if (!/^F[0-9]+$/.test(e.key)) e.preventDefault();
      ZandrelWeb.wakeAudio();
      ZandrelWeb.push(5, 0, 0, e.altKey ? (code | (1 << 29)) : code);
    },
  },

  // The library object is written out as text, so its Maps are made when the page runs.
  $ZandrelWeb__deps: ['$ENV'],
  $ZandrelWeb__postset: 'ZandrelWeb.clips = new Map(); ZandrelWeb.locks = new Map(); ' +
                        'addOnPreRun(ZandrelWeb.chooseScreen); ' +
                        'ZandrelWeb.earlyClaim = ZandrelWeb.takeEarlyClaim(); ' +
                        'ZandrelWeb.starting = ZandrelWeb.startingCollection(); ' +
                        'ZandrelWeb.afterFirstBoard.push(ZandrelWeb.setUpBar, ' +
                        'ZandrelWeb.findUnmarked);',

  zandrel_web_start__deps: ['$ZandrelWeb'],
  zandrel_web_start: function(width, height) {
    var canvas = document.getElementById('screen');
    var context = canvas && canvas.getContext('2d', {alpha: false});
    if (!context) {
      err('zandrel: the page has no canvas with id "screen"');
      return 0;
    }
    ZandrelWeb.status.startMs = performance.now();
    ZandrelWeb.canvas = canvas;
    ZandrelWeb.setScreen(width, height);
    window.addEventListener('resize', ZandrelWeb.onResize);
    ZandrelWeb.setUpEntry();

    canvas.addEventListener('pointerdown', ZandrelWeb.onPointerDown);
    canvas.addEventListener('pointermove', ZandrelWeb.onPointerMove);
    canvas.addEventListener('pointerup', ZandrelWeb.onPointerUp);
    canvas.addEventListener('pointercancel', ZandrelWeb.onPointerCancel);
    canvas.addEventListener('lostpointercapture', ZandrelWeb.onPointerCancel);
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    canvas.addEventListener('pointerleave', function() { ZandrelWeb.hover = null; });
    window.addEventListener('keydown', ZandrelWeb.onKeyDown);
    window.addEventListener('focus', function() { ZandrelWeb.push(8, 0, 0, 1); });
    window.addEventListener('blur', function() { ZandrelWeb.push(8, 0, 0, 0); });
    // A tab is closed or reloaded without the quit command: the program keeps its settings then.
    var hidden = function() {
      if (ZandrelWeb.status.phase === 'ended') return;
      try {
        Module['_zandrel_web_page_hidden']();
      } catch (e) {
        err('zandrel: settings not saved: ' + e);
      }
    };
    window.addEventListener('pagehide', hidden);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') hidden();
    });
    window['zandrelWeb'] = ZandrelWeb.status;
    ZandrelWeb.status.phase = 'running';
    return 1;
  },

  zandrel_web_poll_event__deps: ['$ZandrelWeb'],
  zandrel_web_poll_event: function(fields) {
    var e = ZandrelWeb.events.shift();
    if (!e) return 0;
    ZandrelWeb.status.taken++;
    HEAP32.set(e, fields >> 2);
    return 1;
  },

  zandrel_web_wait_event__deps: ['$ZandrelWeb', '$Asyncify'],
  zandrel_web_wait_event: function() {
    ZandrelWeb.flush();
    return Asyncify.handleAsync(function() {
      return new Promise(function(resolve) {
        if (ZandrelWeb.events.length > 0) {
          resolve();
          return;
        }
        ZandrelWeb.status.phase = 'waiting';
        ZandrelWeb.waiter = function() {
          ZandrelWeb.status.phase = 'running';
          resolve();
        };
      });
    });
  },

  // The first screen is drawn once the program first waits: the frame after it shows it. The
  // program goes on once that frame is painted, and so does what the page put off until then.
  zandrel_web_first_frame__deps: ['$ZandrelWeb', '$Asyncify'],
  zandrel_web_first_frame: function() {
    ZandrelWeb.flush();
    return Asyncify.handleAsync(function() {
      return new Promise(function(resolve) {
        var status = ZandrelWeb.status, done = false;
        var goOn = function() {
          if (done) return;
          done = true;
          ZandrelWeb.boardShown = true;
          ZandrelWeb.fullResolution();
          ZandrelWeb.afterFirstBoard.splice(0).forEach(function(work) { work(); });
          if (Module['onFirstBoard']) Module['onFirstBoard']();
          resolve();
        };
        status.firstIdleMs = performance.now();
        requestAnimationFrame(function() {
          status.firstBoardMs = performance.now();
          // A task after the frame's own work, so that the frame is painted first.
          setTimeout(goOn, 0);
        });
        // A hidden page paints no frames.
        setTimeout(goOn, 1000);
      });
    });
  },

  zandrel_web_present__deps: ['$ZandrelWeb'],
  zandrel_web_present: function(source, width, height, left, top, right, bottom) {
    if (width !== ZandrelWeb.width || height !== ZandrelWeb.height) ZandrelWeb.setScreen(width,
                                                                                         height);
    // The pixels are the canvas's bytes already; they are drawn when the page runs again.
    var d = ZandrelWeb.dirty;
    ZandrelWeb.dirty = d ? {left: Math.min(d.left, left), top: Math.min(d.top, top),
                            right: Math.max(d.right, right), bottom: Math.max(d.bottom, bottom),
                            source: source}
                         : {left: left, top: top, right: right, bottom: bottom, source: source};
    ZandrelWeb.status.presents++;
  },

  zandrel_web_sleeping__deps: ['$ZandrelWeb'],
  zandrel_web_sleeping: function(milliseconds) {
    ZandrelWeb.flush();
    var status = ZandrelWeb.status;
    ZandrelWeb.remember(status.sleeps, milliseconds);
    status.phase = 'sleeping';
    if (status.onSleep) status.onSleep(milliseconds);
  },

  zandrel_web_awake__deps: ['$ZandrelWeb'],
  zandrel_web_awake: function() {
    ZandrelWeb.status.phase = 'running';
  },

  zandrel_web_set_cursor__deps: ['$ZandrelWeb'],
  zandrel_web_set_cursor: function(cursor, visible) {
    if (!ZandrelWeb.canvas) return;
    ZandrelWeb.canvas.style.cursor = !visible ? 'none' : ['default', 'pointer', 'wait'][cursor] ||
                                                         'default';
  },

  zandrel_web_play_wave__deps: ['$ZandrelWeb'],
  zandrel_web_play_wave: function(clipId, data, size) {
    var audio = ZandrelWeb.audio;
    if (!audio) return 0;
    var serial = ++ZandrelWeb.soundSerial;
    ZandrelWeb.stopSound();
    ZandrelWeb.remember(ZandrelWeb.status.sounds, String(clipId));
    var clip = ZandrelWeb.clips.get(clipId);
    if (!clip) {
      // decodeAudioData takes the buffer over, so it gets a copy of the clip's bytes.
      var bytes = HEAPU8.slice(data, data + size);
      clip = new Promise(function(resolve, reject) {
        var decoding = audio.decodeAudioData(bytes.buffer, resolve, reject);
        if (decoding && decoding.catch) decoding.catch(function() {});
      });
      ZandrelWeb.clips.set(clipId, clip);
      clip.catch(function() {
        ZandrelWeb.clips.delete(clipId);
        ZandrelWeb.status.soundErrors++;
      });
    }
    clip.then(function(buffer) {
      // A later sound replaced this one while it was being decoded.
      if (serial !== ZandrelWeb.soundSerial) return;
      var node = audio.createBufferSource();
      node.buffer = buffer;
      node.connect(audio.destination);
      ZandrelWeb.startSound(node, String(clipId));
    }, function() {});
    return 1;
  },

  zandrel_web_beep__deps: ['$ZandrelWeb'],
  zandrel_web_beep: function(kind) {
    var audio = ZandrelWeb.audio;
    if (!audio) return;
    ++ZandrelWeb.soundSerial;
    var name = kind === 0 ? 'beep' : 'beep ' + kind;
    ZandrelWeb.remember(ZandrelWeb.status.sounds, name);
    // The exclamation beep is lower and longer, as on the desktop.
    var exclamation = kind === 0x30;
    var seconds = exclamation ? 0.18 : 0.1;
    var now = audio.currentTime;
    var tone = audio.createOscillator();
    tone.frequency.value = exclamation ? 660 : 880;
    var gain = audio.createGain();
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(0.25, now + 0.005);
    gain.gain.setValueAtTime(0.25, now + seconds - 0.005);
    gain.gain.linearRampToValueAtTime(0, now + seconds);
    tone.connect(gain);
    gain.connect(audio.destination);
    ZandrelWeb.startSound(tone, name, now + seconds);
  },

  zandrel_web_language: function() {
    var language = (typeof navigator === 'object' && navigator.language) || '';
    return language.toLowerCase().startsWith('zh') ? 4 : 9;
  },

  zandrel_web_load_settings__deps: ['$ZandrelWeb'],
  zandrel_web_load_settings: function(buffer, capacity) {
    var text;
    try {
      text = window.localStorage.getItem(ZandrelWeb.settingsKey);
    } catch (e) {
      return -1;  // storage refused (privacy settings): as on a first run
    }
    if (text === null) return -1;
    var bytes = new TextEncoder().encode(text);
    if (capacity <= 0 || bytes.length > capacity - 1) return -2;
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },

  zandrel_web_save_settings__deps: ['$ZandrelWeb'],
  zandrel_web_save_settings: function(text, length) {
    try {
      var decoded = new TextDecoder('utf-8', {fatal: true}).decode(HEAPU8.subarray(text, text +
                                                                                   length));
      window.localStorage.setItem(ZandrelWeb.settingsKey, decoded);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zandrel_web_claim_instance__deps: ['$ZandrelWeb', '$Asyncify'],
  zandrel_web_claim_instance: function(name) {
    ZandrelWeb.flush();
    var lockName = UTF16ToString(name);
    // The answer to the claim made as the page started has mostly come by now: the program goes
    // on at once, without the wait's unwinding and rewinding of its stack.
    if (Asyncify.state === Asyncify.State.Normal && ZandrelWeb.earlyClaim &&
        ZandrelWeb.earlyAnswer !== null && lockName === ZandrelWeb.instanceName) {
      ZandrelWeb.earlyClaim = null;
      return ZandrelWeb.earlyAnswer;
    }
    return Asyncify.handleAsync(function() {
      var early = ZandrelWeb.earlyClaim;
      ZandrelWeb.earlyClaim = null;
      if (ZandrelWeb.locks.has(lockName)) return Promise.resolve(0);
      if (early && lockName === ZandrelWeb.instanceName) return early;
      return ZandrelWeb.claim(lockName);
    });
  },

  zandrel_web_release_instance__deps: ['$ZandrelWeb'],
  zandrel_web_release_instance: function() {
    ZandrelWeb.locks.forEach(function(release) { release(); });
    ZandrelWeb.locks.clear();
  },

  zandrel_web_instance_held_elsewhere__deps: ['$ZandrelWeb', '$Asyncify'],
  zandrel_web_instance_held_elsewhere: function(name) {
    ZandrelWeb.flush();
    var lockName = UTF16ToString(name);
    // This tab's own lock, or no locks at all: the answer is known, and the program goes on
    // without the wait's unwinding and rewinding of its stack (it asks twice as it starts).
    var known = ZandrelWeb.locks.has(lockName) || typeof navigator !== 'object' ||
                !navigator.locks;
    if (Asyncify.state === Asyncify.State.Normal && known) return 0;
    return Asyncify.handleAsync(function() {
      if (known) return Promise.resolve(0);
      return navigator.locks.query().then(function(state) {
        return state.held.some(function(lock) { return lock.name === lockName; }) ? 1 : 0;
      }, function() { return 0; });
    });
  },

  zandrel_web_start_collection__deps: ['$ZandrelWeb', '$Asyncify'],
  zandrel_web_start_collection: function() {
    // Nothing to read: the program starts at once.
    if (!ZandrelWeb.starting) return;
    ZandrelWeb.flush();
    return Asyncify.handleAsync(function() {
      return ZandrelWeb.starting.then(function(start) {
        // The program opens them itself before it starts, without an open event.
        if (start && start.files.length > 0) ZandrelWeb.openFiles(start.files, start.kept);
      });
    });
  },

  zandrel_web_collection_opened__deps: ['$ZandrelWeb'],
  zandrel_web_collection_opened: function(opened, skipped, text) {
    var say = ZandrelWeb.say();
    // The folders the files were given under mean nothing to the person.
    var messages = UTF8ToString(text).split('\n').filter(function(line) { return line; })
        .map(function(line) { return line.replace(/^\/collection\/\d+\//, ''); });
    var status = ZandrelWeb.status;
    status.collection = {opened: opened, skipped: skipped, messages: messages};
    status.opens++;
    var pending = ZandrelWeb.pending;
    ZandrelWeb.pending = null;
    ZandrelWeb.removeFiles();
    if (opened === 0) {
      ZandrelWeb.report(say.none, messages);
      return;
    }
    // The kept collection reopens quietly on each visit; what it skipped was told when it came.
    if (pending && pending.kept) return;
    ZandrelWeb.report(skipped > 0 ? say.skipped(opened, opened + skipped) : say.opened(opened),
                      messages);
    if (pending) ZandrelWeb.keep(pending.files);
  },

  zandrel_web_program_ended__deps: ['$ZandrelWeb', 'zandrel_web_release_instance'],
  zandrel_web_program_ended: function(code) {
    ZandrelWeb.flush();
    _zandrel_web_release_instance();
    ZandrelWeb.status.exitCode = code;
    ZandrelWeb.status.phase = 'ended';
    ZandrelWeb.setUpBar();
    var button = document.getElementById('open-files');
    if (button) button.hidden = true;
    var books = document.getElementById('library');
    if (books) books.hidden = true;
    var entry = document.getElementById('entry');
    if (entry) entry.hidden = true;
    // A tab cannot close itself: say that the program has ended rather than look frozen, and
    // offer to start it again (a new page load: the program runs once per page).
    var say = ZandrelWeb.say();
    var note = document.getElementById('note');
    if (note) {
      note.textContent = say.ended;
      note.hidden = false;
    }
    var again = document.getElementById('again');
    if (again) {
      again.textContent = say.again;
      again.onclick = function() { location.reload(); };
      again.hidden = false;
    }
  },

  zandrel_web_entry_focus__deps: ['$ZandrelWeb'],
  zandrel_web_entry_focus: function(left, top, right, bottom, text, digitsOnly) {
    var input = document.getElementById('entry');
    if (!input) return;
    if (left < 0) {
      ZandrelWeb.entry = null;
      ZandrelWeb.status.entry = null;
      input.hidden = true;
      input.blur();
      return;
    }
    var value = UTF16ToString(text);
    ZandrelWeb.entry = {left: left, top: top, right: right, bottom: bottom};
    ZandrelWeb.status.entry = value;
    input.inputMode = digitsOnly ? 'numeric' : 'text';
    input.pattern = digitsOnly ? '[0-9]*' : '';
    // The program's text wins once it has taken every key sent (it refuses some).
    if (ZandrelWeb.events.length === 0 && value !== ZandrelWeb.entrySent) {
      input.value = value;
      ZandrelWeb.entrySent = value;
    }
    input.hidden = false;
    ZandrelWeb.placeEntry();
    if (document.activeElement !== input) {
      input.value = value;
      ZandrelWeb.entrySent = value;
      input.focus({preventScroll: true});
    }
  },

  zandrel_web_show_words__deps: ['$ZandrelWeb'],
  zandrel_web_show_words: function(title, collection, problem, task, comment, progress, state) {
    ZandrelWeb.showWords({
      title: UTF8ToString(title), collection: UTF8ToString(collection),
      problem: UTF8ToString(problem), task: UTF8ToString(task), comment: UTF8ToString(comment),
      progress: UTF8ToString(progress), state: UTF8ToString(state),
    });
  },

  zandrel_web_screen_changed__deps: ['$ZandrelWeb'],
  zandrel_web_screen_changed: function(kept) {
    ZandrelWeb.remember(ZandrelWeb.status.turns, !!kept);
    if (!kept) ZandrelWeb.report(ZandrelWeb.say().turned);
  },
});
