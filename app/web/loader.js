// The page's loader: the loading screen with the bytes of the game's files as they arrive, the
// failure screen (a failed download, a browser without WebGL2, a game that stops at start-up)
// with its Retry control, and the service worker that keeps the release for offline play.
//
// It downloads beltway.js, beltway.wasm and beltway.data itself, all at once, counting their bytes
// against the sizes the build wrote in below (the uncompressed sizes: a stream yields decoded
// bytes whatever the transfer encoding), then runs beltway.js with the two others handed over
// through the compiler's hooks (Module.instantiateWasm, Module.getPreloadedPackage), so that
// every failure of the download is seen here. The game has started once its first frame has
// renamed the page (document.title leaves 'Beltway - loading'); the loading screen goes then.
// Never a page that hangs: a download with no byte for kStallMs fails, and so does a start-up
// that gives no first frame for kStartMs of visible time.
(function () {
  'use strict';
  var kFiles = [
    { name: 'beltway.js', bytes: @BELTWAY_JS_BYTES@ },
    { name: 'beltway.wasm', bytes: @BELTWAY_WASM_BYTES@ },
    { name: 'beltway.data', bytes: @BELTWAY_DATA_BYTES@ }
  ];
  var kStallMs = 30000, kStartMs = 30000;
  var kLoadingTitle = 'Beltway - loading';
  var Module = window.Module || (window.Module = {});

  // The screens, in the game's look: its sky colour, white bold title, the dark band and the
  // yellow rounded button of its own panels.
  var style = document.createElement('style');
  style.textContent =
    '#beltway-screen { position: fixed; inset: 0; display: flex; flex-direction: column; align-items: center;' +
    ' justify-content: center; gap: 4vh; background: #576b8c; color: #fff; z-index: 10; text-align: center;' +
    ' font-family: "DejaVu Sans", Verdana, sans-serif; padding: 0 8vw; }' +
    '#beltway-screen h1 { margin: 0; font-size: min(14vw, 9vh); font-weight: bold; letter-spacing: 0.04em; }' +
    '#beltway-screen p { margin: 0; font-size: min(5vw, 3vh); line-height: 1.4; max-width: 30em; }' +
    '#beltway-screen .band { width: min(70vw, 40vh); height: 2.2vh; border-radius: 1.1vh; background: rgba(13,18,31,0.55); overflow: hidden; }' +
    '#beltway-screen .fill { height: 100%; width: 0; background: #facc1a; border-radius: 1.1vh; transition: width 0.15s; }' +
    '#beltway-screen button { font: inherit; font-size: min(6vw, 3.6vh); font-weight: bold; color: #1a1a24; background: #facc1a;' +
    ' border: 0; border-radius: 3vh; padding: 1.6vh 12vw; cursor: pointer; }' +
    '#beltway-screen .detail { font-size: min(3.6vw, 2.2vh); opacity: 0.8; word-break: break-word; }' +
    '#beltway-screen[hidden] { display: none; }';
  document.head.appendChild(style);

  var screen = document.createElement('div');
  screen.id = 'beltway-screen';
  screen.setAttribute('role', 'status');
  document.body.appendChild(screen);

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  var progressFill = null, progressText = null;
  function showLoading() {
    screen.replaceChildren(element('h1', '', 'BELTWAY'));
    var band = element('div', 'band');
    progressFill = element('div', 'fill');
    band.appendChild(progressFill);
    progressText = element('p', 'progress', 'Loading');
    screen.append(band, progressText);
    screen.dataset.state = 'loading';
  }

  var failed = false;
  // kind: 'download', 'webgl' or 'start'; detail: what went wrong, for the curious (also logged).
  function showFailure(kind, detail) {
    if (failed) return;
    failed = true;
    var texts = {
      download: ['Could not load the game', 'Check the connection and try again.'],
      webgl: ['This browser cannot show the game', 'It needs WebGL 2. Try an up-to-date browser.'],
      start: ['The game could not start', 'Try again, or reload the page later.']
    }[kind];
    console.error('Beltway: ' + texts[0] + (detail ? ': ' + detail : ''));
    var retry = element('button', '', 'Retry');
    retry.id = 'retry';
    retry.type = 'button';
    retry.addEventListener('click', function () { window.location.reload(); });
    screen.replaceChildren(element('h1', '', 'BELTWAY'), element('p', 'message', texts[0]), element('p', '', texts[1]));
    if (detail) screen.appendChild(element('p', 'detail', detail));
    screen.appendChild(retry);
    screen.dataset.state = 'failed';
    screen.dataset.failure = kind;
    screen.hidden = false;
    screen.setAttribute('role', 'alert');
    retry.focus();
  }
  Module.beltwayShowFailure = showFailure;

  function megabytes(n) { return (n / 1048576).toFixed(1); }
  var expected = kFiles.reduce(function (sum, f) { return sum + f.bytes; }, 0);
  var received = kFiles.map(function () { return 0; });
  function showProgress() {
    var got = received.reduce(function (a, b) { return a + b; }, 0);
    var share = Math.min(1, got / Math.max(1, expected));
    progressFill.style.width = (share * 100).toFixed(1) + '%';
    progressText.textContent = 'Loading ' + megabytes(got) + ' of ' + megabytes(expected) + ' MB';
  }

  // Reads one file to its end, counting its bytes; rejects on an HTTP error or a stalled stream.
  function download(index) {
    var file = kFiles[index];
    var abort = new AbortController();
    var timer = null;
    function watch() {
      clearTimeout(timer);
      timer = setTimeout(function () { abort.abort(); }, kStallMs);
    }
    watch();
    return fetch(file.name, { signal: abort.signal }).then(function (response) {
      if (!response.ok) throw new Error(file.name + ': HTTP ' + response.status);
      if (file.name === 'beltway.wasm') compileWhileLoading(response);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var bytes = new Uint8Array(file.bytes), used = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) return bytes.buffer.slice(0, used);
          watch();
          if (used + step.value.length > bytes.length) {
            var grown = new Uint8Array(Math.max(bytes.length * 2, used + step.value.length));
            grown.set(bytes.subarray(0, used));
            bytes = grown;
          }
          bytes.set(step.value, used);
          used += step.value.length;
          received[index] = used;
          showProgress();
          return next();
        });
      }
      return next();
    }).catch(function (error) {
      var why = abort.signal.aborted ? 'no data for ' + kStallMs / 1000 + ' s' : String(error && error.message || error);
      throw new Error(why.indexOf(file.name) === 0 ? why : file.name + ': ' + why);
    }).finally(function () { clearTimeout(timer); });
  }

  // The game's code compiles as its bytes arrive where the browser can (and the host sends it as
  // application/wasm); `compiled` then gives the module, else null and the bytes are compiled once
  // they are all here.
  var compiled = Promise.resolve(null);
  function compileWhileLoading(response) {
    if (!WebAssembly.compileStreaming) return;
    compiled = WebAssembly.compileStreaming(response.clone()).catch(function () { return null; });
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // The release for offline play, fetched by the worker once the game runs, so that it does not
  // share the first load's bandwidth.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('Beltway: offline play is not available: ' + error);
    });
  }

  // The game's first frame renames the page; until then the loading screen stays, and a start-up
  // that gives none within kStartMs of visible time fails.
  function watchStart() {
    var waited = 0, last = performance.now();
    var poll = setInterval(function () {
      var now = performance.now();
      if (document.visibilityState === 'visible') waited += now - last;
      last = now;
      if (failed) {
        clearInterval(poll);
      } else if (document.title !== kLoadingTitle && document.title.indexOf('Beltway - stopped') !== 0) {
        clearInterval(poll);
        Module.beltwayTimes.firstFrame = performance.now();
        screen.hidden = true;
        screen.dataset.state = 'started';
        keepForOffline();
      } else if (waited > kStartMs) {
        clearInterval(poll);
        showFailure('start', 'no first frame after ' + kStartMs / 1000 + ' s');
      }
    }, 16);
  }

  // The compiler's hooks. A non-zero exit of main (its start-up failed: the reason is its last
  // error line) and an abort show the failure screen; the page's own onAbort still runs.
  var lastError = '';
  var print = Module.printErr;
  Module.printErr = function (text) {
    lastError = text;
    if (print) print(text); else console.error(text);
  };
  var pageAbort = Module.onAbort;
  Module.onAbort = function (what) {
    if (pageAbort) pageAbort(what);
    showFailure('start', String(what || lastError));
  };
  Module.quit = function (status, toThrow) {
    if (status !== 0) showFailure('start', lastError || 'exit code ' + status);
    throw toThrow;
  };

  // Page-clock milliseconds of the load's steps, for measurements: downloaded, first frame.
  Module.beltwayTimes = {};

  function start(buffers) {
    Module.beltwayTimes.downloaded = performance.now();
    var wasm = buffers[1], data = buffers[2];
    Module.getPreloadedPackage = function (name) {
      if (name !== 'beltway.data') return null;
      var out = data;
      data = null;  // handed over once; the game's file system keeps it
      return out;
    };
    Module.instantiateWasm = function (imports, receive) {
      compiled.then(function (module) {
        if (module) return WebAssembly.instantiate(module, imports).then(function (instance) { return [instance, module]; });
        return WebAssembly.instantiate(wasm, imports).then(function (result) { return [result.instance, result.module]; });
      }).then(function (made) {
        wasm = null;
        receive(made[0], made[1]);
      }).catch(function (error) {
        showFailure('start', 'the game\'s code did not compile: ' + error);
      });
      return {};
    };
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([buffers[0]], { type: 'text/javascript' }));
    script.onerror = function () { showFailure('start', 'beltway.js did not run'); };
    document.body.appendChild(script);
    watchStart();
  }

  showLoading();
  // WebGL2 is asked for once the files are here: the browser's first context can take a second
  // to make (a software renderer's start-up), which on this thread would hold up the downloads'
  // streams; the game's own context, made next, then comes at once.
  Promise.all(kFiles.map(function (f, i) { return download(i); })).then(function (buffers) {
    if (!hasWebGL2()) showFailure('webgl', 'no WebGL2 context');
    else start(buffers);
  }, function (error) {
    showFailure('download', String(error && error.message || error));
  });
})();
