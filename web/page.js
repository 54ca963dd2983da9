// The page around the program: loads velum.wasm and starts velum.js with the arguments its address asks for,
// shows the program's pictures in the canvas at a whole number of device pixels per pixel, hands it the mouse,
// touches and keys, fetches datas.pak and the soundtrack while the setup dialog waits, plays the soundtrack
// through WebAudio and gives the show its clock: the sound's own while sound plays, so that the two cannot drift.
//   index.html[?start=S]                the setup dialog, then the show (from S seconds in)
//   index.html?from=S&to=S2&fps=N       the frames' digests in <pre id="frame-hashes">, title "frames done"
//   index.html?benchmark[&fps=N][&from=S&to=S2]
//                                       the benchmark's table (of that stretch) in <pre id="benchmark">,
//                                       title "benchmark done"
//   index.html?selftest[&start=S]       clicks FULL SCREEN off and START itself, then reports the sound in
//                                       <div id="audio-state">, title "selftest done"
// What the page shows is said in document.body.dataset.state (loading, setup, playing, paused, goodbye, error)
// and VelumPage.status() ({state, demoTimeMs, audioTimeMs, offsetMs}).
'use strict';

var VelumPage = (function () {
  var params = new URLSearchParams(location.search);
  var testMode = params.has('from') || params.has('to') || params.has('benchmark') || params.has('selftest');
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen'), stage = $('stage'), context = canvas.getContext('2d');
  // The site's files with their sizes (make web writes files.json), asked for afresh: a short file is told from
  // a whole one whatever the server compressed.
  var site = { version: '', sizes: {} };
  var siteKnown = fetch('files.json', { cache: 'no-cache' }).then(function (response) {
    return response.ok ? response.json() : null;
  }).then(function (known) {
    if (known && known.sizes) site = known;
  }, function () { /* no list: sizes come from the server's headers */ });
  var image = null;
  var cursorStyle = 'default', cursorKey = '', pointerShown = true;
  var showFullScreen = false;  // what the program last asked for
  var presents = { dialog: 0, show: 0 };  // pictures of the setup dialog; frames of the show once it began
  var showBegan = false;

  // ---- what the page shows, in a word
  var hostState = 'loading';  // what the program last said: loading, setup, playing, goodbye
  var failure = null;         // the failure shown, if any
  function showState() {
    var state = failure ? 'error' : pause.reasons.size && hostState !== 'setup' && hostState !== 'goodbye'
      ? 'paused' : hostState;
    if (document.body.dataset.state !== state) document.body.dataset.state = state;
    canvas.setAttribute('aria-label', hostState === 'setup' ? 'Velum setup: sound and full screen switches, START and QUIT'
                                      : hostState === 'goodbye' ? 'Velum: goodbye' : 'Velum: the show');
    $('goodbye').hidden = hostState !== 'goodbye' || !!failure;
    return state;
  }

  // ---- test output: only in the test modes
  function testBlock(id, tag) {
    var block = $(id);
    if (block || !testMode) return block;
    block = document.createElement(tag || 'pre');
    block.id = id;
    $('test-output').appendChild(block);
    return block;
  }
  ['frame-hashes', 'benchmark', 'errors', 'log'].forEach(function (id) { testBlock(id); });
  testBlock('audio-state', 'div');
  function recordError(text) {
    var errors = testBlock('errors');
    if (errors) errors.textContent += text + '\n';
  }
  window.addEventListener('error', function (e) {
    recordError('error: ' + e.message + (e.error && e.error.stack ? '\n' + e.error.stack : ''));
    fail('The program stopped: ' + (e.message || 'an error') + '. Reload the page to play again.', null);
  });
  window.addEventListener('unhandledrejection', function (e) {
    recordError('unhandled rejection: ' + e.reason);
    fail('The program stopped: ' + e.reason + '. Reload the page to play again.', null);
  });

  // ---- messages and failures, in words, inside the stage (so that they are seen in full screen too)
  var notices = [];  // the program's messages since the last run began
  function fail(text, retry) {
    if (failure && failure.text === text) return;
    failure = { text: text, retry: retry };
    $('message-text').textContent = text;
    $('retry').hidden = !retry;
    $('message-close').hidden = !!retry || hostState !== 'setup';
    $('message').hidden = false;
    $('progress').hidden = true;
    showState();
    ($('retry').hidden ? $('message-close') : $('retry')).focus();
  }
  function clearFailure() {
    failure = null;
    $('message').hidden = true;
    showState();
    showProgress();
  }
  $('retry').addEventListener('click', function () {
    var retry = failure && failure.retry;
    clearFailure();
    if (retry) retry();
  });
  $('message-close').addEventListener('click', clearFailure);
  var noticeTimer = 0;
  function message(text, caption) {
    notices.push(text);
    var box = $('notice');
    box.textContent = caption + ': ' + text;
    box.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { box.hidden = true; }, 8000);
  }

  // ---- the picture's place: the largest whole number of device pixels per pixel at which the part that is
  // seen fits the stage (the setup dialog's shape within its 512 x 300 picture), centred on device pixels
  function visibleBox() {
    if (canvas.width === 512 && canvas.height === 300) return { x: 0, y: 22, w: 480, h: 255 };
    return { x: 0, y: 0, w: canvas.width, h: canvas.height };
  }
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = stage.clientWidth || window.innerWidth, height = stage.clientHeight || window.innerHeight;
    var box = visibleBox();
    var fits = Math.min(width * ratio / box.w, height * ratio / box.h);
    var devicePixels = fits >= 1 ? Math.floor(fits) : fits;  // a picture larger than the screen is shrunk
    var scale = devicePixels / ratio;
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
    canvas.style.left = Math.round(((width - box.w * scale) / 2 - box.x * scale) * ratio) / ratio + 'px';
    canvas.style.top = Math.round(((height - box.h * scale) / 2 - box.y * scale) * ratio) / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (window.matchMedia) {  // a page moved to a screen of another pixel ratio
    (function watchRatio() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var again = function () { fit(); watchRatio(); };
      if (query.addEventListener) query.addEventListener('change', again, { once: true });
    })();
  }

  function present(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height || !image) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    if (width !== 320) showBegan = false;  // the setup dialog again
    if (showBegan) presents.show++; else if (width !== 320) presents.dialog++;
    if (presents.dialog === 1 && width !== 320 && params.has('selftest')) setTimeout(selfTest, 50);
  }

  function fullScreen(on) {
    showFullScreen = on;
    if (on === !!document.fullscreenElement) return;
    // The browser grants full screen only inside the visitor's gesture: a later ask of the program is left.
    if (on && navigator.userActivation && !navigator.userActivation.isActive) return;
    var done = on ? (stage.requestFullscreen ? stage.requestFullscreen() : null)
                  : (document.exitFullscreen ? document.exitFullscreen() : null);
    if (done && done.catch) done.catch(function () { });  // refused outside a click: the page stays as it is
  }

  function applyCursor() { canvas.style.cursor = pointerShown ? cursorStyle : 'none'; }
  function cursor(rgba, width, height, hotX, hotY) {
    var key = width + 'x' + height + ':' + hotX + ',' + hotY + ':' + rgba.length;
    if (key !== cursorKey) {
      var picture = document.createElement('canvas');
      picture.width = width;
      picture.height = height;
      var pictureContext = picture.getContext('2d');
      var data = pictureContext.createImageData(width, height);
      data.data.set(rgba);
      pictureContext.putImageData(data, 0, 0);
      cursorStyle = 'url(' + picture.toDataURL() + ') ' + hotX + ' ' + hotY + ', default';
      cursorKey = key;
    }
    applyCursor();
  }
  function pointerVisible(visible) { pointerShown = visible; applyCursor(); }

  function offerFile(name, bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' }));
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  function report(id, text, title) {
    var block = id ? testBlock(id) : null;
    if (block) block.textContent += text;
    if (title) document.title = title;
  }

  // ---- the options the visitor left on the dialog, kept across visits
  var OPTIONS_KEY = 'velum.options';
  function savedOptions() {
    try {
      var kept = JSON.parse(localStorage.getItem(OPTIONS_KEY) || 'null');
      if (!kept || typeof kept.sound !== 'boolean' || typeof kept.fullScreen !== 'boolean') return -1;
      return (kept.sound ? 1 : 0) | (kept.fullScreen ? 2 : 0);
    } catch (e) {
      return -1;
    }
  }
  function saveOptions(sound, fullScreenOn) {
    try {
      localStorage.setItem(OPTIONS_KEY, JSON.stringify({ sound: sound, fullScreen: fullScreenOn }));
    } catch (e) { /* storage refused: the options last this visit */ }
  }

  // ---- the program's stages
  function setHostState(state) {
    var was = hostState;
    hostState = state;
    if (state === 'setup') {
      // The hidden "play again" button would otherwise keep the focus until the browser moves it, and a key
      // pressed meanwhile would go to it rather than to the dialog.
      if (document.activeElement === $('play-again')) $('play-again').blur();
      showBegan = false;
      if (document.fullscreenElement) fullScreen(false);
      pause.clear();
      hideOverlay();
      if (was === 'loading' && !downloads.started) fetchLater();
    }
    if (state === 'loading') notices = [];
    showState();
    showProgress();
  }
  function began() {
    showBegan = true;
    presents.show = 0;
    hostState = 'playing';
    showState();
    showProgress();
  }
  function runFailed() {
    var text = notices.length ? notices.join('\n') : 'The show stopped with an error.';
    hostState = 'setup';
    fail(text + '\nThe setup dialog is back: press START to try again.', null);
  }

  function goodbye() {
    showBegan = false;
    hostState = 'goodbye';
    canvas.width = 320;
    canvas.height = 240;
    image = null;
    fit();
    context.fillStyle = '#000';
    context.fillRect(0, 0, 320, 240);
    context.fillStyle = '#fff';
    context.font = '20px sans-serif';
    context.textAlign = 'center';
    context.fillText('Goodbye', 160, 100);
    canvas.style.cursor = 'default';
    if (document.fullscreenElement) fullScreen(false);
    showState();
    $('play-again').focus();
  }
  $('play-again').addEventListener('click', function () {
    if (window.Module && Module._velum_web_play_again) Module._velum_web_play_again();
  });

  // ---- the show's clock, in milliseconds. While the soundtrack plays it is the sound's own: the time heard
  // at the speaker; otherwise the page's clock. It stops while the show is paused and never goes back.
  var clockState = {
    last: 0,
    freeBase: 0, freeFrom: performance.now(),  // the page's clock: freeBase at the moment freeFrom
    lock: null,     // the sound's clock: { base, at (context time), demo }: base when the context heard `at`
    held: null,     // while paused: the value it stopped at
    offsetDemo: 0,  // demo time minus clock, from the last frame
    haveFrame: false,
  };
  function clock() {
    var c = clockState, value;
    if (c.held !== null) value = c.held;
    else if (c.lock) value = c.lock.base + Math.max(0, audio.heard() - c.lock.at) * 1000;
    else value = c.freeBase + (performance.now() - c.freeFrom);
    if (value < c.last) value = c.last;
    c.last = value;
    return value;
  }
  function freeClock(from) {
    clockState.lock = null;
    clockState.freeBase = from;
    clockState.freeFrom = performance.now();
  }
  function demoAt(clockValue) { return clockValue + clockState.offsetDemo; }

  // ---- the soundtrack: decoded as soon as it arrives (an offline context decodes without a click), played
  // through a context made inside the visitor's click on START
  var audio = {
    context: null,
    decoded: null,
    decoding: false,
    failed: false,
    print: '',      // the fingerprint of the bytes decoded
    source: null,
    wanted: false,  // the program plays the soundtrack
    decodeBegan: 0,
    decodeTook: 0,
    fingerprint: function (bytes) {
      var h = 2166136261 >>> 0, step = Math.max(1, bytes.length >> 14);
      for (var i = 0; i < bytes.length; i += step) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
      for (var j = Math.max(0, bytes.length - 4096); j < bytes.length; j++) h = Math.imul(h ^ bytes[j], 16777619) >>> 0;
      return bytes.length + ':' + h;
    },
    decode: function (bytes) {
      var self = this, print = this.fingerprint(bytes);
      if (print === this.print) return;
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      this.print = print;
      this.decoded = null;
      this.failed = false;
      if (!Offline) { this.failed = true; return; }
      this.decoding = true;
      this.decodeBegan = performance.now();
      var copy = bytes.slice().buffer;  // decoding takes the buffer over
      new Offline(2, 1, 44100).decodeAudioData(copy).then(function (buffer) {
        if (print !== self.print) return;
        self.decoded = buffer;
        self.decoding = false;
        self.decodeTook = performance.now() - self.decodeBegan;
        showProgress();
      }, function () {
        if (print !== self.print) return;
        self.failed = true;
        self.decoding = false;
        message('the soundtrack could not be decoded; the show goes on silently', 'Velum');
      });
    },
    ready: function () { return !this.context || !!this.decoded || this.failed; },
    open: function () {
      if (!this.context) {
        var AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return false;
        try {
          this.context = new AudioContextClass({ latencyHint: 'playback' });
        } catch (e) {
          return false;
        }
        var self = this;
        this.context.addEventListener('statechange', function () {
          // a context the browser let run only now (or again): the sound joins the picture where it is
          if (self.context.state === 'running' && self.wanted && !self.source && clockState.held === null) self.sync();
        });
      }
      return true;
    },
    load: function (bytes) { this.decode(bytes); },
    resume: function () {
      if (this.context && this.context.state !== 'running') this.context.resume().catch(function () { });
    },
    // The program starts the soundtrack `seconds` in: the show's first frame waits for it.
    play: function (seconds) {
      this.wanted = true;
      clockState.offsetDemo = seconds * 1000 - clock();
      this.sync();
    },
    // The soundtrack from where the show is now, heard a moment from now; the clock holds until then.
    sync: function () {
      this.stop();
      var now = clock(), ctx = this.context;
      if (!this.wanted || !this.decoded || !ctx || ctx.state !== 'running') {
        freeClock(now);
        if (this.wanted && ctx && ctx.state !== 'running') this.resume();
        return;
      }
      var demo = demoAt(now), offset = demo / 1000;
      if (offset >= this.decoded.duration) { freeClock(now); return; }
      var at = ctx.currentTime + 0.05;
      this.source = ctx.createBufferSource();
      this.source.buffer = this.decoded;
      this.source.connect(ctx.destination);
      this.source.start(at, offset);
      clockState.lock = { base: now, at: at, demo: demo };
      offsets.length = 0;
    },
    stop: function () {
      if (this.source) {
        try { this.source.stop(); } catch (e) { /* never started */ }
        this.source.disconnect();
      }
      this.source = null;
      if (clockState.lock) freeClock(clock());
    },
    close: function () {
      this.wanted = false;
      this.stop();
      offsets.length = 0;
      if (this.context && this.context.state === 'running') this.context.suspend().catch(function () { });
    },
    // The context's time heard at the speaker now.
    heard: function () {
      var ctx = this.context;
      if (!ctx) return 0;
      var stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
      if (stamp && stamp.performanceTime > 0 && stamp.contextTime > 0)
        return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      return ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
    },
    // The soundtrack's millisecond heard now; null while none plays.
    position: function () {
      var lock = clockState.lock;
      if (!lock || !this.source) return null;
      return lock.demo + Math.max(0, this.heard() - lock.at) * 1000;
    },
    // Made inside the viewer's click on START, so that the browser lets it play.
    allow: function () {
      if (this.open()) this.resume();
    },
  };

  // ---- sound against picture: for each frame shown, the soundtrack's millisecond heard as it reaches the
  // screen minus the frame's own
  var offsets = [];
  var lastFrame = null;  // { demo, measured }
  function frame(demoTime) {
    clockState.offsetDemo = demoTime - clockState.last;
    lastFrame = { demo: demoTime, measured: false };
  }
  function measure() {
    if (lastFrame && !lastFrame.measured && hostState === 'playing' && clockState.held === null) {
      lastFrame.measured = true;
      var heard = audio.position();
      if (heard !== null) {
        offsets.push(heard - lastFrame.demo);
        if (offsets.length > 30) offsets.shift();
      }
    }
    requestAnimationFrame(measure);
  }
  requestAnimationFrame(measure);
  function median(values) {
    if (!values.length) return null;
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    return sorted[sorted.length >> 1];
  }
  function status() {
    var heard = audio.position();
    return {
      state: showState(),
      demoTimeMs: lastFrame && hostState === 'playing' ? lastFrame.demo : null,
      audioTimeMs: heard === null ? null : Math.round(heard),
      offsetMs: heard === null || !offsets.length ? null : Math.round(median(offsets)),
    };
  }

  // ---- pausing: the visitor's, a hidden or frozen page, a page kept in the back/forward cache. Picture and
  // sound stop together and go on together from the same moment.
  var pause = {
    reasons: new Set(),
    set: function (reason, on) {
      var was = this.reasons.size > 0;
      if (on) this.reasons.add(reason); else this.reasons.delete(reason);
      var now = this.reasons.size > 0;
      if (now && !was) this.begin();
      if (!now && was) this.end();
      showState();
      updateOverlay();
    },
    clear: function () {
      if (!this.reasons.size) return;
      this.reasons.clear();
      this.end();
    },
    begin: function () {
      clockState.held = clock();
      audio.stop();
      if (audio.context && audio.context.state === 'running') audio.context.suspend().catch(function () { });
      if (window.Module && Module.pauseMainLoop) Module.pauseMainLoop();
    },
    end: function () {
      var held = clockState.held;
      if (window.Module && Module.resumeMainLoop) Module.resumeMainLoop();
      var go = function () {
        if (clockState.held !== held || pause.reasons.size) return;
        clockState.held = null;
        freeClock(held);
        audio.sync();
      };
      if (audio.wanted && audio.context && audio.context.state !== 'running') {
        audio.context.resume().then(go, go);
        setTimeout(go, 1500);  // a context that does not come back: the picture goes on silently
      } else {
        go();
      }
    },
  };
  function pausable() { return hostState === 'playing' || (hostState === 'loading' && window.Module && Module.calledRun); }
  document.addEventListener('visibilitychange', function () {
    pause.set('hidden', document.visibilityState === 'hidden' && pausable());
  });
  document.addEventListener('freeze', function () { if (pausable()) pause.set('frozen', true); });
  document.addEventListener('resume', function () { pause.set('frozen', false); });
  window.addEventListener('pagehide', function () { if (pausable()) pause.set('away', true); });
  window.addEventListener('pageshow', function (e) {
    pause.set('away', false);
    if (e.persisted) pause.set('hidden', document.visibilityState === 'hidden' && pausable());
  });

  // ---- the overlay a tap brings up during the show: pause or go on, back to setup, full screen
  var overlayTimer = 0;
  function updateOverlay() {
    var paused = pause.reasons.has('visitor');
    $('overlay-pause').textContent = paused ? 'Resume' : 'Pause';
    $('overlay-pause').setAttribute('aria-label', paused ? 'Resume the show' : 'Pause the show');
    var full = !!document.fullscreenElement;
    $('overlay-fullscreen').textContent = full ? 'Window' : 'Full screen';
    $('overlay-fullscreen').setAttribute('aria-label', full ? 'Leave full screen' : 'Full screen');
  }
  function showOverlay() {
    if (hostState !== 'playing' || failure) return;
    updateOverlay();
    $('overlay').hidden = false;
    armOverlay();
  }
  function armOverlay() {
    clearTimeout(overlayTimer);
    overlayTimer = setTimeout(function () {
      if (!pause.reasons.has('visitor')) hideOverlay();
    }, 3000);
  }
  function hideOverlay() {
    clearTimeout(overlayTimer);
    var overlay = $('overlay');
    if (overlay.contains(document.activeElement)) document.activeElement.blur();
    overlay.hidden = true;
  }
  $('overlay-pause').addEventListener('click', function () {
    pause.set('visitor', !pause.reasons.has('visitor'));
    armOverlay();
  });
  $('overlay-setup').addEventListener('click', function () {
    hideOverlay();
    pause.set('visitor', false);
    send(Input.KeyDown, 0x1B, 0, 0, false);  // Escape, as on the desktop
    send(Input.KeyUp, 0x1B, 0, 0, false);
  });
  $('overlay-fullscreen').addEventListener('click', function () {
    fullScreen(!document.fullscreenElement);
    armOverlay();
  });
  document.addEventListener('fullscreenchange', updateOverlay);

  // ---- the page's input for the program: client pixels of the picture shown, keys by code
  var Input = { MouseMove: 1, MouseDown: 2, MouseUp: 3, KeyDown: 4, KeyUp: 5 };
  function send(input, code, x, y, alt) {
    if (!window.Module || !Module._velum_web_input) return;
    var started = Module._velum_web_input(input, code, x, y, alt ? 1 : 0);
    if (started > 0) {  // START was clicked: sound and full screen are asked for inside this click
      if (started & 4) audio.allow();
      if (started & 2) fullScreen(true);
    }
  }
  function mouse(input, e) {
    var rect = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - rect.left) * canvas.width / rect.width);
    var y = Math.floor((e.clientY - rect.top) * canvas.height / rect.height);
    send(input, 0, x, y, e.altKey);
  }
  canvas.addEventListener('pointermove', function (e) { mouse(Input.MouseMove, e); });
  canvas.addEventListener('pointerdown', function (e) {
    if (e.button !== 0) return;
    if (hostState === 'playing') {
      showOverlay();
      if (audio.wanted && audio.context && audio.context.state !== 'running') audio.resume();  // a tap unlocks sound
    }
    try { canvas.setPointerCapture(e.pointerId); } catch (ignored) { }
    mouse(Input.MouseMove, e);  // a touch has no move before it: the dialog sees where it lands
    mouse(Input.MouseDown, e);
  });
  canvas.addEventListener('pointerup', function (e) { if (e.button === 0) mouse(Input.MouseUp, e); });
  var keyCodes = { Escape: 0x1B, Enter: 0x0D, NumpadEnter: 0x0D, Space: 0x20 };
  function key(input, e) {
    var target = e.target;
    if (target && target.closest && target.closest('button, a, input')) return;  // the page's own controls
    var code = keyCodes[e.code] || 0;
    if (code) e.preventDefault();
    if (failure || hostState === 'goodbye') return;
    if (input === Input.KeyDown && code === 0x1B && pause.reasons.has('visitor')) pause.set('visitor', false);
    // Alt+Enter: the browser's full screen is asked for here, inside the key press; the show follows.
    if (input === Input.KeyDown && code === 0x0D && e.altKey) fullScreen(!showFullScreen);
    send(input, code, 0, 0, e.altKey);
  }
  window.addEventListener('keydown', function (e) { key(Input.KeyDown, e); });
  window.addEventListener('keyup', function (e) { key(Input.KeyUp, e); });

  // ---- the test mode that drives the dialog as a viewer would: FULL SCREEN off, then START
  function click(x, y) {
    var rect = canvas.getBoundingClientRect(), sx = rect.width / canvas.width, sy = rect.height / canvas.height;
    var at = { clientX: rect.left + (x + 0.5) * sx, clientY: rect.top + (y + 0.5) * sy, button: 0,
               pointerId: 1, bubbles: true };
    canvas.dispatchEvent(new PointerEvent('pointermove', at));
    canvas.dispatchEvent(new PointerEvent('pointerdown', at));
    canvas.dispatchEvent(new PointerEvent('pointerup', at));
  }
  function selfTest() {
    click(220, 175);  // the full-screen label
    click(116, 233);  // START
    var began = performance.now();
    (function wait() {
      var ready = audio.decoded && audio.context && audio.context.state === 'running' && presents.show >= 30 &&
                  offsets.length >= 10;
      if (!ready && performance.now() - began < 120000) return setTimeout(wait, 100);
      var state = testBlock('audio-state', 'div');
      state.dataset.state = audio.context ? audio.context.state : 'none';
      state.dataset.duration = audio.decoded ? audio.decoded.duration.toFixed(3) : '0';
      state.dataset.frames = presents.show;
      var middle = median(offsets);
      state.dataset.offset = middle === null ? '' : String(Math.round(middle));
      state.dataset.offsets = offsets.map(Math.round).join(' ');
      state.textContent = 'audio ' + state.dataset.state + ', soundtrack ' + state.dataset.duration + ' s, ' +
                          presents.show + ' frames of the show' +
                          (offsets.length ? ', sound minus picture ' + state.dataset.offset + ' ms (median of ' +
                                            offsets.length + ' frames)' : '');
      if (Module.pauseMainLoop) Module.pauseMainLoop();
      document.title = ready ? 'selftest done' : 'selftest failed';
    })();
  }

  // ---- the program's arguments from the page's address
  function programArguments() {
    if (params.has('benchmark')) {
      var line = ['--benchmark'];
      ['fps', 'from', 'to'].forEach(function (name) { if (params.has(name)) line.push('--' + name, params.get(name)); });
      return line;
    }
    if (params.has('from') || params.has('to')) {
      return ['--capture', 'hashes', '--fps', params.get('fps') || '25', '--from', params.get('from') || '0',
              '--to', params.get('to') || '366.5'];
    }
    return params.has('start') ? ['--start', params.get('start')] : [];
  }

  // ---- downloads, each with its own progress
  var LABELS = { 'velum.wasm': 'the program (velum.wasm)', 'datas.pak': 'the pictures (datas.pak)',
                 'velum.mp3': 'the soundtrack (velum.mp3)' };
  var downloads = { started: false, files: {}, waitingFor: 0 };
  function kb(bytes) { return bytes < 10485760 ? Math.round(bytes / 1024) + ' KB' : (bytes / 1048576).toFixed(1) + ' MB'; }
  // `mayBeShort`: a file of the wrong size is handed on with `short` set (velum.wasm: its compiler says more).
  function download(name, mayBeShort) {
    var entry = downloads.files[name] = { received: 0, total: 0, done: false };
    showProgress();
    return Promise.all([fetch(name, { cache: 'no-cache' }), siteKnown]).then(function (answers) {
      var response = answers[0];
      entry.total = site.sizes[name] || 0;
      if (!response.ok) {
        throw { visitor: name + ' could not be loaded: the server answered HTTP ' + response.status +
                         (response.statusText ? ' ' + response.statusText : '') + '.' };
      }
      if (!entry.total && !response.headers.get('Content-Encoding'))
        entry.total = Number(response.headers.get('Content-Length')) || 0;
      var chunks = [], reader = response.body.getReader();
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) return;
          chunks.push(step.value);
          entry.received += step.value.length;
          showProgress();
          return pump();
        });
      }
      return pump().catch(function () {
        throw { visitor: 'The connection was cut while loading ' + name + ' (' + entry.received + ' of ' +
                         (entry.total || '?') + ' bytes arrived).' };
      }).then(function () {
        if (entry.total && entry.received !== entry.total && !mayBeShort) {
          throw { visitor: name + ' is incomplete: ' + entry.received + ' of ' + entry.total + ' bytes arrived.' };
        }
        var bytes = new Uint8Array(entry.received), at = 0;
        chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
        entry.done = true;
        showProgress();
        return bytes;
      });
    }, function () {
      throw { visitor: 'The connection was cut: ' + name + ' could not be loaded (' + entry.received + ' bytes arrived).' };
    });
  }
  function failedDownload(name, retry) {
    return function (e) {
      if (e && e.visitor) fail(e.visitor, retry);
      else throw e;
    };
  }
  // Progress in words: what is counted, how much of it arrived.
  function showProgress() {
    var box = $('progress');
    if (failure) { box.hidden = true; return; }
    var lines = [], got = 0, total = 0;
    var waiting = hostState === 'loading' && (!window.Module || !Module.calledRun || downloads.waitingFor);
    ['velum.wasm', 'datas.pak', 'velum.mp3'].forEach(function (name) {
      var entry = downloads.files[name];
      if (!entry || entry.done) return;
      got += entry.received;
      total += entry.total;
      lines.push('Loading ' + LABELS[name] + ': ' + kb(entry.received) + (entry.total ? ' of ' + kb(entry.total) : ''));
    });
    if (downloads.waitingFor === 3 && audio.decoding) lines.push('Decoding the soundtrack');
    if (!lines.length || hostState === 'playing' || hostState === 'goodbye') { box.hidden = true; return; }
    box.hidden = false;
    box.classList.toggle('waiting', !!waiting);
    $('progress-text').textContent = (downloads.waitingFor ? 'The show waits for it. ' : '') + lines.join('. ');
    $('fill').style.width = total ? (100 * Math.min(got, total) / total).toFixed(1) + '%' : '0';
  }
  // The program asks whether what it needs next arrived.
  var fileSystemHas = { pak: false, mp3: false };
  function need(what) {
    var ready = what === 1 ? fileSystemHas.pak : what === 2 ? fileSystemHas.mp3 : audio.ready();
    var waiting = ready ? 0 : what;
    if (downloads.waitingFor !== waiting) {
      downloads.waitingFor = waiting;
      showProgress();
    }
    return ready;
  }

  // Once the dialog is up: the soundtrack first, so that it is decoded while the pictures arrive, then the
  // pictures.
  function getSoundtrack() {
    return download('velum.mp3').then(function (bytes) {
      FS.writeFile('/velum.mp3', bytes);  // the program takes the loose file over the archive's entry
      fileSystemHas.mp3 = true;
      audio.decode(bytes);
      showProgress();
      if (fileSystemHas.pak) keepForLater();
    }, failedDownload('velum.mp3', fetchLater));
  }
  function getArchive() {
    if (failure) return;
    return download('datas.pak').then(function (bytes) {
      FS.writeFile('/datas.pak', bytes);
      fileSystemHas.pak = true;
      showProgress();
      if (fileSystemHas.mp3) keepForLater();
    }, failedDownload('datas.pak', getArchive));
  }
  function fetchLater() {
    downloads.started = true;
    getSoundtrack().then(getArchive);
  }

  // The service worker keeps the site's files for a visit without a connection (not in the test modes).
  function keepForLater() {
    if (testMode || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      return navigator.serviceWorker.ready.then(function (ready) {
        (ready.active || registration.active).postMessage({ type: 'keep-all' });
      });
    }).catch(function () { /* no offline visits */ });
  }

  // velum.wasm over HTTP, compiled here (a broken file is named), then the program with it. The test modes
  // also wait for datas.pak, which they read as the program starts.
  function start() {
    var wanted = [download('velum.wasm', true).then(function (bytes) {
      return WebAssembly.compile(bytes).catch(function (e) {
        var expected = site.sizes['velum.wasm'];
        throw { visitor: 'velum.wasm could not be compiled (' + e.message + '); it has ' + bytes.length + ' bytes' +
                         (expected ? ' of ' + expected : '') + '. Reload the page to try again.' };
      });
    })];
    if (testMode && !params.has('selftest')) wanted.push(download('datas.pak'));
    Promise.all(wanted).then(function (got) {
      var compiled = got[0], pak = got[1], log = testBlock('log'), benchmark = testBlock('benchmark');
      window.Module = {
        arguments: programArguments(),
        instantiateWasm: function (imports, receive) {
          var instance = new WebAssembly.Instance(compiled, imports);
          receive(instance, compiled);
          return instance.exports;
        },
        preRun: [function () {
          if (pak) {
            FS.writeFile('/datas.pak', pak);
            fileSystemHas.pak = true;
          }
        }],
        print: function (text) {
          if (benchmark) benchmark.textContent += text + '\n'; else console.log(text);
        },
        printErr: function (text) {
          if (log) log.textContent += text + '\n';
          console.warn(text);
        },
        onAbort: function (what) {
          recordError('abort: ' + what);
          fail('The program stopped: ' + what + '. Reload the page to play again.', null);
        },
      };
      var script = document.createElement('script');
      script.src = 'velum.js';
      script.onerror = function () { fail('velum.js could not be loaded. Reload the page to try again.', null); };
      document.body.appendChild(script);
      showProgress();
    }).catch(function (e) {
      if (e && e.visitor) fail(e.visitor, e.visitor.indexOf('compiled') < 0 ? restart : null);
      else fail('The page could not start: ' + (e && e.message ? e.message : e), restart);
    });
  }
  function restart() { start(); }

  fit();
  showState();
  start();
  return {
    present: present, fullScreen: fullScreen, cursor: cursor, pointerVisible: pointerVisible, message: message,
    offerFile: offerFile, report: report, goodbye: goodbye, showBegan: began, frame: frame, audio: audio,
    clock: clock, hostState: setHostState, need: need, runFailed: runFailed, savedOptions: savedOptions,
    saveOptions: saveOptions, status: status,
    pause: function (on) { if (hostState === 'playing') pause.set('visitor', on !== false); },
  };
})();
