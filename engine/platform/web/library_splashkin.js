// The browser's side of the web platform (linked with --js-library): what the engine asks of the
// page (language, storage, fetch, notices, the Java side's answers) and the page events html5.h
// does not give (the back button, the text field behind edit boxes, the first gesture).
//
// The page may answer the Java side's calls and show notices itself: Module.splashkinJava(kind,
// className, method, signature) returning whether the method exists, Module.splashkinNotice(text,
// title), Module.splashkinStatus(text). Without them calls are logged and found, notices logged.

mergeInto(LibraryManager.library, {
  $SplashkinPage: {
    // Fetches under way, by id: their AbortControllers.
    transfers: {},
    field: null,
    gestured: false,

    // The bytes of a base64 text, or null when it is not one.
    fromBase64: function(text) {
      try {
        var binary = atob(text);
        var bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        return bytes;
      } catch (e) {
        return null;
      }
    },
    toBase64: function(bytes) {
      var binary = '';
      for (var i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    },
  },

  splashkin_web_language: function() {
    var query = new URLSearchParams(location.search).get('lang');
    var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    return allocateUTF8(String(query || list[0] || 'en'));
  },

  // A page setting from the query (only the names the platform asks for): "" when absent.
  splashkin_web_query: function(name) {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return allocateUTF8(value === null ? '' : value);
  },

  // The page's viewport in CSS pixels.
  splashkin_web_viewport: function(width, height) {
    HEAPF64[width >> 3] = window.innerWidth;
    HEAPF64[height >> 3] = window.innerHeight;
  },

  // Puts the canvas at that rectangle of the viewport (CSS pixels); the page's black shows around.
  splashkin_web_place_canvas: function(selector, x, y, width, height) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  },

  splashkin_web_log: function(line) {
    console.log(UTF8ToString(line));
  },

  // The Java side's static (kind 0) and instance (kind 1) calls; 1 when the method exists.
  splashkin_web_java: function(kind, className, method, signature) {
    var k = kind ? 'instance' : 'static', c = UTF8ToString(className), m = UTF8ToString(method);
    var s = UTF8ToString(signature);
    if (typeof Module['splashkinJava'] === 'function') return Module['splashkinJava'](k, c, m, s) ? 1 : 0;
    console.log('java: ' + k + ' ' + c + '.' + m + ' ' + s);
    return 1;
  },

  splashkin_web_notice: function(text, title) {
    var t = UTF8ToString(text), h = UTF8ToString(title);
    if (typeof Module['splashkinNotice'] === 'function') Module['splashkinNotice'](t, h);
    else console.log('notice: ' + h + ': ' + t);
  },

  // What stops the game, said on the page itself (no WebGL, say): Module.splashkinStatus(text).
  splashkin_web_status: function(text) {
    var t = UTF8ToString(text);
    if (typeof Module['splashkinStatus'] === 'function') Module['splashkinStatus'](t);
    console.log('status: ' + t);
  },

  // Opens an http or https link in a new tab (the caller checked the scheme); 1 when the browser
  // let it (a popup blocker may not).
  splashkin_web_open: function(url) {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return w ? 1 : 0;
  },

  // The bytes stored under the key (malloc'd, *size set), or 0 when there are none or storage
  // cannot be read (disabled, private browsing).
  splashkin_web_storage_read__deps: ['malloc'],
  splashkin_web_storage_read: function(key, size) {
    var text = null;
    try {
      text = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
      console.log('storage: cannot read ' + UTF8ToString(key) + ': ' + e.message);
    }
    if (text === null) return 0;
    var bytes = SplashkinPage.fromBase64(text);
    if (!bytes) {
      console.log('storage: ' + UTF8ToString(key) + ' is damaged; not read');
      return 0;
    }
    var ptr = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, ptr);
    HEAP32[size >> 2] = bytes.length;
    return ptr;
  },

  // Stores the bytes under the key (a null pointer removes it); 1 when storage took them.
  splashkin_web_storage_write: function(key, data, size) {
    var name = UTF8ToString(key);
    try {
      if (!data) window.localStorage.removeItem(name);
      else window.localStorage.setItem(name, SplashkinPage.toBase64(HEAPU8.subarray(data, data + size)));
      return 1;
    } catch (e) {
      console.log('storage: cannot keep ' + name + ': ' + e.message);
      return 0;
    }
  },

  // One transfer with fetch: the reply's headers must come within connectMs, the whole reply
  // within transferMs, and the body may not pass maxBytes. The outcome goes to
  // splashkin_web_fetch_done(id, replied, status, body, size, error) once, in a later task,
  // unless the transfer is abandoned first.
  splashkin_web_fetch_start__deps: ['$SplashkinPage', 'malloc', 'free', 'splashkin_web_fetch_done'],
  splashkin_web_fetch_start: function(id, url, method, headers, body, bodySize, connectMs, transferMs, maxBytes) {
    var transfers = SplashkinPage.transfers;
    var controller = new AbortController();
    var why = '';
    var timers = [];
    var finish = function(replied, status, bytes, error) {
      if (transfers[id] !== controller) return;  // abandoned, or over already
      delete transfers[id];
      timers.forEach(clearTimeout);
      var n = bytes ? bytes.length : 0;
      var bodyPtr = n ? _malloc(n) : 0;
      if (n) HEAPU8.set(bytes, bodyPtr);
      var errorPtr = allocateUTF8(error || '');
      _splashkin_web_fetch_done(id, replied ? 1 : 0, status, bodyPtr, n, errorPtr);
      if (bodyPtr) _free(bodyPtr);
      _free(errorPtr);
    };
    var abort = function(reason) {
      if (!why) why = reason;
      controller.abort();
    };
    transfers[id] = controller;
    var init = { method: UTF8ToString(method), signal: controller.signal, cache: 'no-store',
                 credentials: 'same-origin', redirect: 'follow' };
    try {
      var list = new Headers();
      UTF8ToString(headers).split('\n').forEach(function(line) {
        var colon = line.indexOf(':');
        if (colon > 0) list.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
      });
      init.headers = list;
      if (bodySize > 0 && init.method !== 'GET') init.body = HEAPU8.slice(body, body + bodySize);
    } catch (e) {
      Promise.resolve().then(function() { finish(false, 0, null, 'the request cannot be made: ' + e.message); });
      return;
    }
    timers.push(setTimeout(function() { abort('no reply within ' + connectMs + ' ms'); }, connectMs));
    timers.push(setTimeout(function() { abort('the transfer took longer than ' + transferMs + ' ms'); }, transferMs));
    fetch(UTF8ToString(url), init).then(function(response) {
      clearTimeout(timers[0]);
      if (!response.body) return finish(true, response.status, new Uint8Array(0), '');
      var reader = response.body.getReader();
      var chunks = [], total = 0;
      var next = function() {
        return reader.read().then(function(part) {
          if (part.done) {
            var all = new Uint8Array(total), at = 0;
            chunks.forEach(function(c) { all.set(c, at); at += c.length; });
            return finish(true, response.status, all, '');
          }
          total += part.value.length;
          if (total > maxBytes) {
            abort('the reply body is larger than ' + maxBytes + ' bytes');
            return finish(false, 0, null, why);
          }
          chunks.push(part.value);
          return next();
        });
      };
      return next();
    }).catch(function(e) {
      finish(false, 0, null, why || ('the request failed: ' + (e && e.message ? e.message : e)));
    });
  },

  // Every transfer under way stops; none of them reports.
  splashkin_web_fetch_abandon_all__deps: ['$SplashkinPage'],
  splashkin_web_fetch_abandon_all: function() {
    var transfers = SplashkinPage.transfers;
    SplashkinPage.transfers = {};
    for (var id in transfers) transfers[id].abort();
  },

  // The browser's back button as the back key: the page keeps one entry of its own on top of
  // the history, put back each time the button takes it.
  splashkin_web_watch_history__deps: ['splashkin_web_back'],
  splashkin_web_watch_history: function() {
    if (!window.history || !history.pushState) return;
    history.pushState({ splashkin: true }, '');
    window.addEventListener('popstate', function() {
      history.pushState({ splashkin: true }, '');
      _splashkin_web_back();
    });
  },

  // The first touch, click or key lets the page make sound (browsers start audio contexts
  // suspended) and ask for the motion sensor where the browser wants a gesture for it.
  splashkin_web_watch_gestures__deps: ['$SplashkinPage'],
  splashkin_web_watch_gestures: function() {
    var once = function() {
      if (SplashkinPage.gestured) return;
      SplashkinPage.gestured = true;
      // The sound device's audio contexts (Emscripten's OpenAL keeps them in AL.contexts).
      if (typeof AL !== 'undefined' && AL.contexts) {
        for (var id in AL.contexts) {
          var context = AL.contexts[id];
          if (context && context.audioCtx && context.audioCtx.state === 'suspended') context.audioCtx.resume();
        }
      }
      if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
        DeviceMotionEvent.requestPermission().catch(function() {});
      }
      ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
        window.removeEventListener(type, once, true);
      });
    };
    // touchend, not touchstart: browsers count only a finished touch as a gesture.
    ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, once, true);
    });
  },

  // The hidden text field behind the edit box that has the focus: focused (mode 1 an e-mail
  // address, 2 any text) so that a phone shows its keyboard, or blurred (0). What is typed there
  // goes to splashkin_web_typed, a backspace to splashkin_web_erased, Return to
  // splashkin_web_returned.
  splashkin_web_text_field__deps: ['$SplashkinPage', 'splashkin_web_typed', 'splashkin_web_erased',
                                   'splashkin_web_returned', 'free'],
  splashkin_web_text_field: function(mode) {
    var field = SplashkinPage.field;
    if (!field) {
      field = SplashkinPage.field = document.createElement('textarea');
      field.id = 'splashkin-text';
      field.setAttribute('autocapitalize', 'off');
      field.setAttribute('autocomplete', 'off');
      field.setAttribute('spellcheck', 'false');
      field.setAttribute('aria-hidden', 'true');
      // Out of sight but focusable; 16 px so that no phone zooms in on it.
      field.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;' +
                            'border:0;padding:0;font-size:16px;resize:none;';
      field.addEventListener('input', function() {
        if (!field.value) return;
        var ptr = allocateUTF8(field.value);
        field.value = '';
        _splashkin_web_typed(ptr);
        _free(ptr);
      });
      var erase = function(e) {
        e.preventDefault();
        _splashkin_web_erased();
      };
      field.addEventListener('beforeinput', function(e) {
        if (e.inputType === 'deleteContentBackward') erase(e);
        else if (e.inputType === 'insertLineBreak') { e.preventDefault(); _splashkin_web_returned(); }
      });
      field.addEventListener('keydown', function(e) {
        if (e.key === 'Backspace') erase(e);
        else if (e.key === 'Enter') { e.preventDefault(); _splashkin_web_returned(); }
      });
      document.body.appendChild(field);
    }
    if (mode) {
      field.inputMode = mode === 1 ? 'email' : 'text';
      field.value = '';
      field.focus({ preventScroll: true });
    } else {
      field.blur();
    }
  },
});
