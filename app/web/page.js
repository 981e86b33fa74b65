// The game page's script, run before the game's: the module's settings (its canvas, where reports
// go, the loading progress), the page's answers to the game's calls to the Java side, its
// notices, and window.splashkin, what tests and the curious can ask the running game.
'use strict';
(function () {
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var noticeTimer = 0;
  // The Java side's advert calls: there is no advert on the web, so they do nothing.
  var ADVERTS = ['getAd', 'adshow', 'adhide', 'showAdDialog', 'showAdDialog2'];
  // How long a notice shows, as the phone's toasts do.
  var NOTICE_MS = 4000;
  // Where the feedback report goes: the receiver that serves the page, at its root (the page is
  // at /play/), so the post needs no cross-origin answer. A page served elsewhere may set
  // window.splashkinReportUrl before this script.
  var reportUrl = new URL(window.splashkinReportUrl || '../QuorvelService.asmx', location.href).href;

  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    preRun: [function () {
      ENV.SPLASHKIN_REPORT_URL = reportUrl;
    }],
    setStatus: function (text) {
      // Emscripten's "Downloading data... (done/total)" while the pack comes, then "".
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) status.textContent = 'Loading… ' + Math.floor(100 * Number(m[1]) / Number(m[2])) + '%';
      else if (text) status.textContent = 'Loading…';
      else status.style.display = 'none';
    },
    onAbort: function (what) {
      Module.splashkinStatus('The game stopped: ' + what);
    },
    splashkinStatus: function (text) {
      status.style.display = '';
      status.textContent = text;
    },
    splashkinJava: function (kind, className, method, signature) {
      var advert = ADVERTS.indexOf(method) >= 0 ? ' (an advert: nothing on the web)' : '';
      console.log('java: ' + kind + ' ' + className + '.' + method + ' ' + signature + advert);
      return true;
    },
    splashkinNotice: function (text, title) {
      console.log('notice: ' + title + ': ' + text);
      notice.textContent = '';
      var head = document.createElement('b');
      head.textContent = title;
      notice.appendChild(head);
      notice.appendChild(document.createTextNode(text));
      notice.style.opacity = '1';
      clearTimeout(noticeTimer);
      noticeTimer = setTimeout(function () { notice.style.opacity = '0'; }, NOTICE_MS);
    },
  };

  window.splashkin = {
    reportUrl: reportUrl,
    /** The running game: scene, depth, frame, background, drawing, sound, firstFrameMs, music, effects, defaults, frameTimes, editing. */
    state: function () {
      return Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._splashkin_web_state())) : null;
    },
    /** The sound's audio context: 'suspended' until the first gesture, then 'running'; 'none'. */
    audio: function () {
      var contexts = typeof AL !== 'undefined' && AL.contexts ? Object.values(AL.contexts) : [];
      return contexts.length && contexts[0].audioCtx ? contexts[0].audioCtx.state : 'none';
    },
    /** Frames stop advancing once the frame count reaches n (0: they go on). */
    holdAt: function (n) { if (Module.calledRun) Module._splashkin_web_hold_at(n); },
  };
})();
