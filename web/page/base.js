// The page's common ground: the namespace `Page` that each of the page's files adds its part to,
// the picture's and the sound's sizes, the mode (the live demo, or with ?capture=FPS the capture
// mode's stepping), and small helpers. The build hands the page's files to the engine's
// JavaScript in a fixed order (web/CMakeLists.txt), before the engine's own code and in the same
// scope: a file uses the parts of the files before it as it starts, those after it only when
// called.
const Page = (() => {
  'use strict';
  const params = new URLSearchParams(location.search);
  const captureText = params.get('capture');
  const captureFps = captureText !== null && /^[0-9]+$/.test(captureText) ? Number(captureText) : 0;
  return {
    width: 320,
    height: 240,
    rate: 44100,
    fps: 50,  // the frames that seeks and links name
    captureFps,
    capture: captureFps >= 1 && captureFps <= 1000,
    $: (id) => document.getElementById(id),
    // A call into the engine by name, for functions that take or return strings.
    call: (name, ret, types, args) => Module.ccall(name, ret, types, args),
    // m:ss, and m:ss.t, of a time in milliseconds.
    timeText(ms) {
      const s = Math.max(0, Math.floor(ms / 1000));
      return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
    },
    tenths(ms) {
      const t = Math.max(0, Math.floor(ms / 100));
      return Math.floor(t / 600) + ':' + String(Math.floor(t / 10) % 60).padStart(2, '0') + '.' + (t % 10);
    },
  };
})();
