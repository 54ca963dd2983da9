// The page around the program: fetches datas.pak with a progress bar, starts velum.js with the arguments its
// address asks for, shows the program's pictures in the canvas at a whole scale, hands it the mouse and keys,
// and plays the soundtrack through WebAudio.
//   index.html[?start=S]                the setup dialog, then the show (from S seconds in)
//   index.html?from=S&to=S2&fps=N       the frames' digests in <pre id="frame-hashes">, title "frames done"
//   index.html?benchmark[&fps=N]        the benchmark's table in <pre id="benchmark">, title "benchmark done"
//   index.html?selftest[&start=S]       clicks FULL SCREEN off and START itself, then reports the sound in
//                                       <div id="audio-state"> (from S <= 191.3 s on with its offset to the
//                                       picture over the four flashes), title "selftest done"
'use strict';

var VelumPage = (function () {
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var context = canvas.getContext('2d');
  var image = null;
  var scale = 1;
  var cursorStyle = 'default';
  var cursorKey = '';
  var pointerShown = true;
  var showFullScreen = false;  // what the program last asked for
  var presents = { dialog: 0, show: 0 };  // pictures of the setup dialog; frames of the show once it began
  var showBegan = false;

  function recordError(text) {
    var errors = document.getElementById('errors');
    errors.textContent += text + '\n';
  }
  window.addEventListener('error', function (e) {
    recordError('error: ' + e.message + (e.error && e.error.stack ? '\n' + e.error.stack : ''));
  });
  var consoleError = console.error.bind(console);
  console.error = function () {
    recordError(Array.prototype.join.call(arguments, ' '));
    consoleError.apply(null, arguments);
  };
  window.addEventListener('unhandledrejection', function (e) { recordError('unhandled rejection: ' + e.reason); });

  // The largest whole scale at which the picture fits the page (or the screen in full screen).
  function fit() {
    var width = document.fullscreenElement ? screen.width : window.innerWidth;
    var height = document.fullscreenElement ? screen.height : window.innerHeight;
    scale = Math.max(1, Math.floor(Math.min(width / canvas.width, height / canvas.height)));
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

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

  function message(text, caption) {
    var box = document.getElementById('message');
    box.textContent = caption + ': ' + text;
    box.hidden = false;
  }

  function offerFile(name, bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  function report(id, text, title) {
    if (id) document.getElementById(id).textContent += text;
    if (title) document.title = title;
  }

  function began() {
    showBegan = true;
    presents.show = 0;
  }

  // Sound against picture over the four flashes (191.3 to 192 s): the soundtrack's second heard as each frame
  // is shown minus the frame's own second, in milliseconds.
  var offsets = [];
  function frame(demoTime) {
    if (demoTime < 191300 || demoTime > 192000) return;
    var heard = audio.heardAt(performance.now());
    if (heard !== null) offsets.push(Math.round(1000 * heard - demoTime));
  }

  function goodbye() {
    showBegan = false;
    canvas.width = 320;
    canvas.height = 240;
    image = null;
    fit();
    context.fillStyle = '#000';
    context.fillRect(0, 0, 320, 240);
    context.fillStyle = '#fff';
    context.font = '16px monospace';
    context.textAlign = 'center';
    context.fillText('goodbye', 160, 124);
    canvas.style.cursor = 'default';
  }

  // The soundtrack: decoded by the browser, played from where the show is when it starts.
  var audio = {
    context: null,
    buffer: null,
    source: null,
    request: null,  // { seconds, at }: play from `seconds` as of the context's time `at`
    generation: 0,
    open: function () {
      if (!this.context) {
        var AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return false;
        this.context = new AudioContextClass();
      }
      return true;
    },
    load: function (bytes) {
      var self = this, generation = ++this.generation;
      this.buffer = null;
      this.context.decodeAudioData(bytes).then(function (buffer) {
        if (generation !== self.generation) return;
        self.buffer = buffer;
        if (self.request) self.start();
      }, function () {
        message('the soundtrack could not be decoded; the show goes on silently', 'Velum');
      });
    },
    resume: function () {
      if (this.context) this.context.resume().catch(function () { });
    },
    play: function (seconds) {
      this.request = { seconds: seconds, at: this.context.currentTime };
      if (this.buffer) this.start();
    },
    start: function () {
      var offset = this.request.seconds + (this.context.currentTime - this.request.at);
      if (offset >= this.buffer.duration) return;
      this.source = this.context.createBufferSource();
      this.source.buffer = this.buffer;
      this.source.connect(this.context.destination);
      this.source.start(0, offset);
      this.started = { context: this.context.currentTime, offset: offset };
    },
    // The soundtrack's second heard at the page's moment `now` (milliseconds), output latency included; null
    // while nothing plays or the browser gives no output timestamps.
    heardAt: function (now) {
      if (!this.source || !this.context.getOutputTimestamp) return null;
      var stamp = this.context.getOutputTimestamp();
      if (!stamp.performanceTime) return null;
      var contextTime = stamp.contextTime + (now - stamp.performanceTime) / 1000;
      return this.started.offset + contextTime - this.started.context;
    },
    close: function () {
      ++this.generation;
      if (this.source) this.source.stop();
      this.source = null;
      this.buffer = null;
      this.request = null;
    },
    // Made inside the viewer's click on START, so that the browser lets it play.
    allow: function () {
      if (this.open()) this.resume();
    },
  };

  // The page's input for the program: client pixels of the picture shown, keys by code.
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
    var x = Math.floor((e.clientX - rect.left) / scale), y = Math.floor((e.clientY - rect.top) / scale);
    send(input, 0, x, y, e.altKey);
  }
  canvas.addEventListener('pointermove', function (e) { mouse(Input.MouseMove, e); });
  canvas.addEventListener('pointerdown', function (e) {
    if (e.button !== 0) return;
    try { canvas.setPointerCapture(e.pointerId); } catch (ignored) { }
    mouse(Input.MouseDown, e);
  });
  canvas.addEventListener('pointerup', function (e) { if (e.button === 0) mouse(Input.MouseUp, e); });
  var keyCodes = { Escape: 0x1B, Enter: 0x0D, NumpadEnter: 0x0D, Space: 0x20 };
  function key(input, e) {
    var code = keyCodes[e.code] || 0;
    if (code) e.preventDefault();
    // Alt+Enter: the browser's full screen is asked for here, inside the key press; the show follows.
    if (input === Input.KeyDown && code === 0x0D && e.altKey) fullScreen(!showFullScreen);
    send(input, code, 0, 0, e.altKey);
  }
  window.addEventListener('keydown', function (e) { key(Input.KeyDown, e); });
  window.addEventListener('keyup', function (e) { key(Input.KeyUp, e); });

  // The test mode that drives the dialog as a viewer would: FULL SCREEN off, then START.
  function click(x, y) {
    var rect = canvas.getBoundingClientRect();
    var at = { clientX: rect.left + (x + 0.5) * scale, clientY: rect.top + (y + 0.5) * scale, button: 0,
               pointerId: 1, bubbles: true };
    canvas.dispatchEvent(new PointerEvent('pointermove', at));
    canvas.dispatchEvent(new PointerEvent('pointerdown', at));
    canvas.dispatchEvent(new PointerEvent('pointerup', at));
  }
  function selfTest() {
    click(333, 178);  // the full-screen switch
    click(116, 233);  // START
    var began = performance.now();
    (function wait() {
      var flashes = Number(params.get('start') || 0) <= 191.3;  // then the offset is measured there
      var ready = audio.buffer && audio.context.state === 'running' && presents.show >= 30 &&
                  (!flashes || offsets.length >= 10);
      if (!ready && performance.now() - began < 120000) return setTimeout(wait, 100);
      var state = document.getElementById('audio-state');
      state.dataset.state = audio.context ? audio.context.state : 'none';
      state.dataset.duration = audio.buffer ? audio.buffer.duration.toFixed(3) : '0';
      state.dataset.frames = presents.show;
      var sorted = offsets.slice().sort(function (a, b) { return a - b; });
      state.dataset.offset = sorted.length ? String(sorted[sorted.length >> 1]) : '';
      state.dataset.offsets = offsets.join(' ');
      state.textContent = 'audio ' + state.dataset.state + ', soundtrack ' + state.dataset.duration + ' s, ' +
                          presents.show + ' frames of the show' +
                          (sorted.length ? ', sound minus picture at the flashes ' + state.dataset.offset +
                                           ' ms (median of ' + sorted.length + ' frames)' : '');
      if (Module.pauseMainLoop) Module.pauseMainLoop();
      document.title = ready ? 'selftest done' : 'selftest failed';
    })();
  }

  // The program's arguments from the page's address.
  function programArguments() {
    if (params.has('from') || params.has('to')) {
      return ['--capture', 'hashes', '--fps', params.get('fps') || '25', '--from', params.get('from') || '0',
              '--to', params.get('to') || '366.5'];
    }
    if (params.has('benchmark')) return params.has('fps') ? ['--benchmark', '--fps', params.get('fps')] : ['--benchmark'];
    return params.has('start') ? ['--start', params.get('start')] : [];
  }

  // datas.pak and the program's code over HTTP with a progress bar, then the program. The code is compiled
  // as the program starts (no wait after the downloads: a browser running virtual time stays with the page).
  function load() {
    var bar = document.getElementById('fill'), label = document.getElementById('loading-text');
    var files = ['datas.pak', 'velum.wasm'], sizes = {}, received = {};
    function progress() {
      var got = 0, total = 0;
      files.forEach(function (name) { got += received[name] || 0; total += sizes[name] || 0; });
      if (total) bar.style.width = (100 * Math.min(got, total) / total).toFixed(1) + '%';
      label.textContent = 'datas.pak ' + (got >> 10) + ' KiB' + (total ? ' of ' + (total >> 10) + ' KiB' : '');
    }
    function download(name) {
      return fetch(name).then(function (response) {
        if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
        sizes[name] = Number(response.headers.get('Content-Length')) || 0;
        received[name] = 0;
        var chunks = [], reader = response.body.getReader();
        function pump() {
          return reader.read().then(function (step) {
            if (step.done) return;
            chunks.push(step.value);
            received[name] += step.value.length;
            progress();
            return pump();
          });
        }
        return pump().then(function () {
          var bytes = new Uint8Array(received[name]), at = 0;
          chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
          return bytes;
        });
      });
    }
    Promise.all(files.map(download)).then(function (downloaded) {
      document.getElementById('loading').hidden = true;
      var pak = downloaded[0], benchmark = document.getElementById('benchmark'), log = document.getElementById('log');
      window.Module = {
        arguments: programArguments(),
        wasmBinary: downloaded[1],
        preRun: [function () { FS.writeFile('/datas.pak', pak); }],
        print: function (text) {
          if (params.has('benchmark')) benchmark.textContent += text + '\n'; else console.log(text);
        },
        printErr: function (text) { log.textContent += text + '\n'; console.warn(text); },
        onAbort: function (what) { recordError('abort: ' + what); },
      };
      var script = document.createElement('script');
      script.src = 'velum.js';
      document.body.appendChild(script);
    }).catch(function (e) {
      label.textContent = String(e.message || e);
      recordError(String(e.message || e));
    });
  }

  fit();
  load();
  return {
    present: present, fullScreen: fullScreen, cursor: cursor, pointerVisible: pointerVisible, message: message,
    offerFile: offerFile, report: report, goodbye: goodbye, showBegan: began, frame: frame, audio: audio,
  };
})();
