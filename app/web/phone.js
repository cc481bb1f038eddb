// The page's phone behaviour, beside the game's own (engine/web/): the engine's log lines to the
// console at their level, and the full-screen control. Loaded by beltway.html after its Module
// object and before beltway.js.
(function() {
  'use strict';

  // The engine writes its log to stderr as "[info] ...", "[warning] ...", "[error] ..."; anything
  // else there is an error of the runtime's own.
  Module.printErr = function(text) {
    if (text.startsWith('[info] ')) console.log(text);
    else if (text.startsWith('[warning] ')) console.warn(text);
    else console.error(text);
  };

  // Full screen where the browser allows it (not on an iPhone, not when installed to run full
  // screen already); the control hides while the page is full screen.
  var control = document.getElementById('fullscreen');
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  var enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  var installed = window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
  if (!control || !request || !enabled || installed) return;
  var isFull = function() { return !!(document.fullscreenElement || document.webkitFullscreenElement); };
  var update = function() { control.hidden = isFull(); };
  control.addEventListener('click', function() {
    var done = request.call(root, {navigationUI: 'hide'});
    var lock = function() {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function() {});
    };
    if (done && done.then) done.then(lock, function(e) { console.warn('Beltway: no full screen: ' + e); });
    document.getElementById('canvas').focus();
  });
  document.addEventListener('fullscreenchange', update);
  document.addEventListener('webkitfullscreenchange', update);
  update();
})();
