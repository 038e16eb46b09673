// The page's side of the demo: canvas, sound, keys and overlays, and the capture mode's
// window.morlavex. Runs before the engine's own JavaScript, in the same scope, and defines the
// Module.page operations the engine calls (web/web_main.cpp).
'use strict';

var Module = (function () {
  const width = 320;
  const height = 240;
  const rate = 44100;
  const params = new URLSearchParams(location.search);
  const captureText = params.get('capture');
  const captureFps = captureText !== null && /^[0-9]+$/.test(captureText) ? Number(captureText) : 0;
  const capture = captureFps >= 1 && captureFps <= 1000;

  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(width, height);
  const overlay = document.getElementById('overlay');
  const startButton = document.getElementById('start');
  const againButton = document.getElementById('again');
  let runtimeReady = null;
  const ready = new Promise((resolve) => { runtimeReady = resolve; });

  // The picture at the largest whole scale that fits (in device pixels, so that each screen
  // pixel is a square of whole device pixels); below scale 1, as large as fits. Capture mode
  // shows it at scale 1.
  function fit() {
    let w = width;
    let h = height;
    if (!capture) {
      const dpr = window.devicePixelRatio || 1;
      const scale = Math.floor(Math.min(innerWidth * dpr / width, innerHeight * dpr / height));
      if (scale >= 1) {
        w = width * scale / dpr;
        h = height * scale / dpr;
      } else {
        const f = Math.min(innerWidth / width, innerHeight / height);
        w = width * f;
        h = height * f;
      }
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }
  addEventListener('resize', fit);
  fit();

  let clickedAt = 0;
  let firstFrameAt = 0;
  function show(pixels) {
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    context2d.putImageData(image, 0, 0);
    if (firstFrameAt === 0 && clickedAt !== 0) firstFrameAt = performance.now();
  }

  // Live sound: each buffer the callback renders becomes an AudioBufferSourceNode started where
  // the previous one ends. Without Web Audio the same schedule runs on the page's clock, silently,
  // so that the music (and the picture with it) still moves on.
  const sound = {
    context: null,
    next: 0,              // when the next buffer starts, on the sound's clock (seconds)
    playing: new Set(),
    held: false,
    heldAt: 0,
    lost: 0,              // seconds the silent clock was held
    now() {
      if (this.context) return this.context.currentTime;
      return (this.held ? this.heldAt : performance.now() / 1000) - this.lost;
    },
    open() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        this.context = new Context({ sampleRate: rate, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new Context();  // the browser resamples the 44100 Hz buffers
      }
      this.context.resume();
    },
    play(samples, count) {
      const from = samples >> 1;
      const start = Math.max(this.next, this.now() + 0.01);  // after a gap, a little ahead
      this.next = start + count / rate;
      if (!this.context) return;
      const buffer = this.context.createBuffer(1, count, rate);
      const data = buffer.getChannelData(0);
      const source16 = HEAP16.subarray(from, from + count);
      for (let i = 0; i < count; ++i) data[i] = source16[i] / 32768;
      const node = this.context.createBufferSource();
      node.buffer = buffer;
      node.connect(this.context.destination);
      node.onended = () => this.playing.delete(node);
      this.playing.add(node);
      node.start(start);
    },
    queuedMs() { return Math.max(0, this.next - this.now()) * 1000; },
    silence() {
      for (const node of this.playing) node.stop();
      this.playing.clear();
      this.next = 0;
    },
    hold(held) {
      if (held === this.held) return;
      this.held = held;
      if (this.context) {
        if (held) this.context.suspend(); else this.context.resume();
      } else if (held) {
        this.heldAt = performance.now() / 1000;
      } else {
        this.lost += performance.now() / 1000 - this.heldAt;
      }
    },
  };

  // Capture mode keeps every sample instead, for audio().
  const recorded = [];
  let recordedCount = 0;

  function showOverlay(which) {
    startButton.hidden = which !== 'start';
    againButton.hidden = which !== 'again';
    overlay.hidden = false;
  }

  let running = false;
  function start() {
    clickedAt = performance.now();
    firstFrameAt = 0;
    overlay.hidden = true;
    if (!sound.context) sound.open();
    sound.silence();
    running = true;
    ready.then(() => Module._web_live_start());
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The desktop's keys: Escape or Q ends, Space pauses, Left and Right jump between scene
  // windows, + and - set the volume; F (or a double click) toggles fullscreen.
  const keys = {
    'Escape': 1, 'q': 1, 'Q': 1,
    ' ': 2,
    'ArrowLeft': 3, 'ArrowRight': 4,
    '+': 5, '=': 5,
    '-': 6, '_': 6,
  };

  if (capture) {
    overlay.hidden = true;
    window.morlavex = {
      fps: captureFps,
      ready,
      // The next frame as morlavex-capture --fps draws it, shown on the canvas.
      async next() {
        await ready;
        const ends = Module._web_capture_next() === 1;
        return {
          frame: Module._web_capture_frame(),
          elapsed_ms: Module._web_capture_elapsed_ms(),
          position: Module._web_capture_position(),
          ends,
        };
      },
      // Every sample the audio callback has rendered so far; once the demo has ended, the
      // samples morlavex-capture's audio.wav keeps (its sound ends with the last frame's time).
      audio() {
        const count = Math.min(recordedCount, Module._web_capture_samples());
        const all = new Int16Array(count);
        let at = 0;
        for (const chunk of recorded) {
          if (at >= count) break;
          const part = chunk.subarray(0, count - at);
          all.set(part, at);
          at += part.length;
        }
        return all;
      },
    };
  } else {
    showOverlay('start');
    overlay.addEventListener('click', () => { if (!running) start(); });
    addEventListener('keydown', (event) => {
      if (!running) {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          start();
        }
        return;
      }
      if (event.key === 'f' || event.key === 'F') {
        toggleFullscreen();
        return;
      }
      const key = keys[event.key];
      if (key === undefined) return;
      event.preventDefault();
      Module._web_key(key);
    });
    canvas.addEventListener('dblclick', toggleFullscreen);
    document.addEventListener('visibilitychange', () => {
      if (running) Module._web_set_hidden(document.hidden ? 1 : 0);
    });
    // For tests and the curious: how far the live demo has come.
    window.morlavex = {
      ready,
      stats() {
        return {
          running,
          frames: Module._web_live_frames(),
          samples: Module._web_live_samples(),
          position: Module._web_live_position(),
          paused: Module._web_live_paused() === 1,
          volume: Module._web_live_volume(),
          time_ms: performance.now(),
          // From the click (or key) that started the demo to its first frame on the canvas.
          first_frame_ms: firstFrameAt ? firstFrameAt - clickedAt : null,
        };
      },
    };
  }

  return {
    page: {
      show,
      play(samples, count) {
        if (capture) {
          const from = samples >> 1;
          recorded.push(HEAP16.slice(from, from + count));
          recordedCount += count;
        } else {
          sound.play(samples, count);
        }
      },
      queuedMs: () => sound.queuedMs(),
      silence: () => sound.silence(),
      hold: (held) => sound.hold(held),
      ended() {
        running = false;
        sound.silence();
        showOverlay('again');
      },
    },
    onRuntimeInitialized() {
      if (capture) Module._web_capture_start(captureFps);
      runtimeReady();
    },
    // A browser without WebAssembly, or a failed download: say so instead of a black page.
    onAbort(what) {
      running = false;
      startButton.hidden = true;
      againButton.hidden = true;
      document.getElementById('keys').textContent = 'The demo could not start: ' + what;
      overlay.hidden = false;
    },
  };
})();
