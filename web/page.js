// The page's side of the demo: loading, the canvas, the sound (fed ahead to an AudioWorklet), the
// clock that says which sample is heard, the keys, the control bar, links to a moment, captions as
// text, and window.morlavex (the capture mode's stepping, the live demo's stats and seek). Runs
// before the engine's own JavaScript, in the same scope, and defines the Module.page operations
// the engine calls (web/web_main.cpp).
'use strict';

var Module = (function () {
  const width = 320;
  const height = 240;
  const rate = 44100;
  const fps = 50;  // the frames that seeks and links name
  const params = new URLSearchParams(location.search);
  const captureText = params.get('capture');
  const captureFps = captureText !== null && /^[0-9]+$/.test(captureText) ? Number(captureText) : 0;
  const capture = captureFps >= 1 && captureFps <= 1000;
  const storedChoice = 'morlavex.reduce-flashing';

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(width, height);
  const overlay = $('overlay');
  const startButton = $('start');
  const againButton = $('again');
  const reducedBox = $('reduced');
  const bar = $('bar');
  const scrubber = $('scrubber');

  let runtimeReady = null;
  const ready = new Promise((resolve) => { runtimeReady = resolve; });
  let loaded = false;  // the engine is there and started its snapshot pass

  const call = (name, ret, types, args) => Module.ccall(name, ret, types, args);
  const clock = (ms) => {
    const s = Math.max(0, Math.floor(ms / 1000));
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
  };
  const tenths = (ms) => {
    const t = Math.max(0, Math.floor(ms / 100));
    return Math.floor(t / 600) + ':' + String(Math.floor(t / 10) % 60).padStart(2, '0') + '.' + (t % 10);
  };

  // --- the picture ------------------------------------------------------------------------------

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
  let shownFrames = 0;
  function show(pixels) {
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    context2d.putImageData(image, 0, 0);
    ++shownFrames;
    if (firstFrameAt === 0 && clickedAt !== 0) firstFrameAt = performance.now();
  }

  // --- the sound --------------------------------------------------------------------------------

  // The worklet plays the buffers the engine rendered ahead, in order, with the volume as a gain.
  // It tells where the sound stands at a quantum's first frame whenever that does not follow on
  // from what it told before (a start, a seek, a pause, a gap), and every 4096 frames.
  const workletSource = `
class MorlavexFeed extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.next = 0;
    this.gain = 1;
    this.held = true;
    this.generation = 0;
    this.expect = NaN;
    this.told = -1e12;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'play') {
        if (m.generation === this.generation) this.chunks.push(m.samples);
      } else if (m.type === 'restart') {
        this.generation = m.generation;
        this.chunks = m.samples.length ? [m.samples] : [];
        this.offset = 0;
        this.next = m.first;
        this.expect = NaN;
      } else if (m.type === 'hold') {
        this.held = m.held;
      } else if (m.type === 'volume') {
        this.gain = m.gain;
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    const first = this.next;
    let filled = 0;
    while (!this.held && filled < n && this.chunks.length > 0) {
      const c = this.chunks[0];
      const take = Math.min(n - filled, c.length - this.offset);
      for (let k = 0; k < take; ++k) out[filled + k] = c[this.offset + k] * this.gain;
      filled += take;
      this.offset += take;
      if (this.offset >= c.length) { this.chunks.shift(); this.offset = 0; }
    }
    out.fill(0, filled);
    this.next += filled;
    const sample = filled > 0 ? first : -1;
    if (sample !== this.expect || filled < n && filled > 0 || currentFrame - this.told >= 4096) {
      this.port.postMessage({ frame: currentFrame, sample, filled, generation: this.generation });
      this.told = currentFrame;
    }
    this.expect = filled === n ? first + n : filled === 0 ? -1 : NaN;
    return true;
  }
}
registerProcessor('morlavex-feed', MorlavexFeed);
`;

  // Where the listener is in the sound. `marks` says, for frames of the audio clock, which
  // sample of the demo's sound plays there: { frame, sample, filled, generation } from the worklet
  // (or from the buffers scheduled, without one). The audio clock's output timestamp says which
  // frame is heard at a moment of the page's clock. After a restart (a seek) the marks of the sound
  // before it no longer count: until the worklet tells where the new sound is, the listener is
  // taken to be at its first sample. Without Web Audio, the page's clock alone.
  const sound = {
    context: null,
    node: null,
    gainNode: null,       // without a worklet
    sources: new Set(),   // without a worklet
    nextStart: 0,         // without a worklet: when the next buffer starts (seconds)
    marks: [],
    generation: 0,
    held: true,
    last: 0,              // the sample reported last
    wallSample: 0,        // without Web Audio: the sample heard at wallAt
    wallAt: 0,
    async open() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        this.context = new Context({ sampleRate: rate, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new Context();  // the browser resamples the 44100 Hz buffers
      }
      this.context.resume();
      if (this.context.audioWorklet && this.context.sampleRate === rate) {
        try {
          const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
          await this.context.audioWorklet.addModule(url);
          URL.revokeObjectURL(url);
          this.node = new AudioWorkletNode(this.context, 'morlavex-feed', { numberOfInputs: 0, outputChannelCount: [1] });
          this.node.port.onmessage = (e) => this.mark(e.data);
          this.node.connect(this.context.destination);
          return;
        } catch (e) {
          this.node = null;
        }
      }
      this.gainNode = this.context.createGain();
      this.gainNode.connect(this.context.destination);
    },
    mark(m) {
      if (m.generation !== this.generation) return;  // the sound before a restart
      this.marks.push(m);
      if (this.marks.length > 256) this.marks.splice(0, this.marks.length - 128);
    },
    post(message, transfer) { this.node.port.postMessage(message, transfer || []); },
    samples(from, count) {
      const source = HEAP16.subarray(from >> 1, (from >> 1) + count);
      const data = new Float32Array(count);
      for (let i = 0; i < count; ++i) data[i] = source[i] / 32768;
      return data;
    },
    play(first, from, count) {
      if (!this.context) return;
      const data = this.samples(from, count);
      if (this.node) {
        this.post({ type: 'play', samples: data, generation: this.generation }, [data.buffer]);
        return;
      }
      const buffer = this.context.createBuffer(1, count, rate);
      buffer.getChannelData(0).set(data);
      const node = this.context.createBufferSource();
      node.buffer = buffer;
      node.connect(this.gainNode);
      node.onended = () => this.sources.delete(node);
      this.sources.add(node);
      const start = Math.max(this.nextStart, this.context.currentTime + 0.02);
      node.start(start);
      this.nextStart = start + count / rate;
      this.mark({ frame: Math.round(start * this.context.sampleRate), sample: first, filled: count,
                  scale: this.context.sampleRate / rate, generation: this.generation });
    },
    restart(first, from, count) {
      this.last = first;
      this.wallSample = first;
      this.wallAt = performance.now();
      if (!this.context) return;
      ++this.generation;
      this.marks = [];
      if (this.node) {
        const data = this.samples(from, count);
        this.post({ type: 'restart', first, samples: data, generation: this.generation }, [data.buffer]);
        return;
      }
      for (const node of this.sources) node.stop();
      this.sources.clear();
      this.nextStart = 0;
      if (count > 0) this.play(first, from, count);
    },
    hold(held) {
      if (held === this.held) return;
      this.held = held;
      if (!this.context) {
        const now = performance.now();
        if (held) this.wallSample = this.heardAt(now);
        this.wallAt = now;
        return;
      }
      if (this.node) this.post({ type: 'hold', held });
      else if (held) this.context.suspend(); else this.context.resume();
    },
    volume(v) {
      const gain = v / 99;
      if (this.node) this.post({ type: 'volume', gain });
      else if (this.gainNode) this.gainNode.gain.value = gain;
    },
    // The audio clock's frame heard at page time t (milliseconds of performance.now()).
    frameAt(t) {
      const c = this.context;
      const ts = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
      if (ts && ts.contextTime > 0 && ts.performanceTime > 0)
        return (ts.contextTime + (t - ts.performanceTime) / 1000) * c.sampleRate;
      return (c.currentTime - (c.outputLatency || 0) - (c.baseLatency || 0)) * c.sampleRate;
    },
    // The demo's sample heard at page time t.
    heardAt(t) {
      if (!this.context) return this.held ? this.wallSample : this.wallSample + Math.max(0, t - this.wallAt) * rate / 1000;
      const frame = this.frameAt(t);
      let found = null;
      for (let i = this.marks.length - 1; i >= 0; --i) {
        if (this.marks[i].frame <= frame) { found = this.marks[i]; break; }
      }
      if (found && found.sample >= 0) {
        const scale = found.scale || 1;
        const into = (frame - found.frame) / scale;
        const end = found.filled < 128 || found.scale ? found.filled : Infinity;
        this.last = found.sample + Math.min(into, end);
      }
      return this.last;
    },
    silence() {
      ++this.generation;
      this.marks = [];
      if (this.node) this.post({ type: 'restart', first: 0, samples: new Float32Array(0), generation: this.generation });
      for (const node of this.sources) node.stop();
      this.sources.clear();
      this.hold(true);
    },
  };

  // Capture mode keeps every sample instead, for audio().
  const recorded = [];
  let recordedCount = 0;

  // --- loading ----------------------------------------------------------------------------------

  // The engine's module with a progress bar; on failure a message and a retry, not a black page.
  function instantiateWasm(imports, done) {
    const progress = $('progress');
    const loadedText = $('loaded');
    const fail = (why) => {
      $('loading').hidden = true;
      $('why').textContent = 'The demo could not be loaded: ' + why + '.';
      $('failed').hidden = false;
    };
    const attempt = async () => {
      $('failed').hidden = true;
      $('loading').hidden = false;
      try {
        const response = await fetch('morlavex.wasm', { cache: 'default' });
        if (!response.ok) throw new Error('HTTP ' + response.status);
        // A server that compresses the download gives the compressed length, while the body
        // reads as the bytes it unpacks to: then there is no share of it to show.
        const encoding = response.headers.get('content-encoding');
        const total = encoding && encoding !== 'identity' ? 0 : Number(response.headers.get('content-length')) || 0;
        let bytes;
        if (response.body && total > 0) {
          const reader = response.body.getReader();
          const chunks = [];
          let at = 0;
          for (;;) {
            const { done: finished, value } = await reader.read();
            if (finished) break;
            chunks.push(value);
            at += value.length;
            progress.value = Math.min(1, at / total);
            loadedText.textContent = 'loading ' + Math.min(100, Math.floor(100 * at / total)) + ' %';
          }
          bytes = new Uint8Array(at);
          let to = 0;
          for (const c of chunks) {
            bytes.set(c, to);
            to += c.length;
          }
        } else {
          bytes = new Uint8Array(await response.arrayBuffer());
        }
        const result = await WebAssembly.instantiate(bytes, imports);
        done(result.instance, result.module);
      } catch (e) {
        fail(e && e.message ? e.message : String(e));
      }
    };
    $('retry').addEventListener('click', attempt);
    attempt();
    return {};
  }

  // --- the live demo ----------------------------------------------------------------------------

  let live = false;       // between the start and the demo's end
  let refresh = 1000 / 60;
  let lastFrameAt = 0;
  const seeks = [];       // window.morlavex.seek's promises, by frame
  let scrubTo = -1;       // the scrubber's frame while it is dragged
  let scrubbing = false;
  let captionsOn = false;
  let captionText = '';
  let sceneMarks = [];

  function showOverlay(which) {
    startButton.hidden = which !== 'start';
    $('choices').hidden = which !== 'start';
    againButton.hidden = which !== 'again';
    overlay.hidden = false;
    bar.hidden = true;
    document.body.classList.remove('playing');
  }

  // The frame a link names: #t=2:50 (or #t=170, seconds), #gallery (a scene); 0 for none.
  function linkedFrame() {
    let hash;
    try {
      hash = decodeURIComponent(location.hash.replace(/^#/, ''));
    } catch (e) {
      return 0;  // not a link the page made (a stray % escape): the start
    }
    if (!hash) return 0;
    const time = /^t=(.+)$/.exec(hash);
    const frame = time ? call('web_frame_of', 'number', ['string', 'number'], [time[1], 1])
                       : call('web_frame_of', 'number', ['string', 'number'], [hash, 0]);
    return frame > 0 ? frame : 0;
  }

  async function start() {
    if (!loaded || live) return;
    clickedAt = performance.now();
    firstFrameAt = 0;
    const reduced = reducedBox.checked;
    try { localStorage.setItem(storedChoice, reduced ? '1' : '0'); } catch (e) { /* private mode */ }
    overlay.hidden = true;
    live = true;
    if (!sound.context) await sound.open();
    sound.silence();
    Module._web_live_start(linkedFrame(), 0, reduced ? 1 : 0);
    bar.hidden = false;
    document.body.classList.add('playing');
    wake();
    lastFrameAt = 0;
    requestAnimationFrame(frame);
  }

  function ended() {
    live = false;
    sound.silence();
    captionsShow('');
    for (const s of seeks.splice(0)) s.reject(new Error('the demo ended'));
    showOverlay('again');
    againButton.focus();
    idlePass();
  }

  // One animation frame: the engine draws the frame for the sample heard when it reaches the
  // screen (at the next refresh), then makes snapshots for a few milliseconds.
  function frame(t) {
    if (!live) return;
    if (lastFrameAt) refresh += (Math.min(50, Math.max(4, t - lastFrameAt)) - refresh) / 8;
    lastFrameAt = t;
    if (scrubTo >= 0) {
      Module._web_seek_frame(scrubTo);
      scrubTo = -1;
    }
    const on = Module._web_frame(sound.heardAt(t + refresh), Module._web_live_seeking() ? 40 : 4);
    const shown = Module._web_live_shown_frame();
    for (let i = seeks.length - 1; i >= 0; --i) {
      if (seeks[i].frame === shown) seeks.splice(i, 1)[0].resolve(stats());
    }
    updateBar();
    if (captionsOn) captionsShow(call('web_captions_now', 'string', [], []));
    if (!on) ended();
    else requestAnimationFrame(frame);
  }

  // Before the start and after the end: snapshots in slices while nothing else runs.
  function idlePass() {
    if (live || !loaded || Module._web_snapshots_complete()) return;
    Module._web_pass(12);
    setTimeout(idlePass, 0);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  function captionsShow(text) {
    if (text === captionText) return;
    captionText = text;
    $('captions').textContent = text;
  }

  function setCaptions(on) {
    captionsOn = on;
    $('captions').hidden = !on;
    $('cc').setAttribute('aria-pressed', on ? 'true' : 'false');
    if (!on) captionsShow('');
  }

  function toast(text) {
    const t = $('toast');
    t.textContent = text;
    t.hidden = false;
    clearTimeout(toast.timer);
    toast.timer = setTimeout(() => { t.hidden = true; }, 2000);
  }

  // A link to the moment shown: the page's address with #t=m:ss.s.
  function copyLink() {
    const url = location.href.replace(/#.*$/, '') + '#t=' + tenths(Module._web_live_time_ms());
    const done = () => toast('link copied: ' + url);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).then(done, () => toast(url));
    } else {
      toast(url);
    }
  }

  // --- the control bar --------------------------------------------------------------------------

  // Shown when the pointer moves or the screen is touched, hidden after two seconds of stillness
  // (not while the pointer is on it or the scrubber is held). The pointer hides with it.
  let stillTimer = 0;
  function wake() {
    if (!live) return;
    bar.classList.remove('away');
    document.body.classList.remove('still');
    clearTimeout(stillTimer);
    stillTimer = setTimeout(() => {
      if (scrubbing || bar.matches(':hover') || bar.contains(document.activeElement) && document.activeElement !== document.body) {
        wake();
        return;
      }
      bar.classList.add('away');
      document.body.classList.add('still');
    }, 2000);
  }

  function updateBar() {
    const length = Module._web_length_ms();
    const now = Module._web_live_time_ms();
    const paused = Module._web_live_paused() === 1;
    $('time').textContent = clock(now) + ' / ' + clock(length);
    if (Number(scrubber.max) !== length / 1000) scrubber.max = String(length / 1000);
    if (!scrubbing) scrubber.value = String(now / 1000);
    const scene = call('web_scene_at', 'string', ['number'], [Module._web_live_position()]);
    scrubber.setAttribute('aria-valuetext', tenths(now) + ' of ' + clock(length) + ', ' + scene);
    const play = $('play');
    play.innerHTML = paused ? '&#9654;' : '&#10074;&#10074;';
    play.setAttribute('aria-label', paused ? 'play' : 'pause');
    $('volume').value = String(Module._web_live_volume());
  }

  // The scene windows marked on the scrubber, their names on hover.
  function markScenes() {
    const length = Module._web_length_ms();
    const marks = $('marks');
    marks.textContent = '';
    sceneMarks = [];
    const count = Module._web_scene_count();
    for (let i = 0; i < count; ++i) {
      const name = call('web_scene_name', 'string', ['number'], [i]);
      const at = Module._web_scene_start_ms(i);
      sceneMarks.push({ name, at });
      if (length <= 0) continue;
      const mark = document.createElement('span');
      mark.style.left = (100 * at / length) + '%';
      mark.title = name + ' (' + clock(at) + ')';
      marks.appendChild(mark);
    }
  }

  function press(key) { call('web_key', 'string', ['string', 'number'], [key, 0]); }

  function stats() {
    return {
      running: live,
      frames: Module._web_live_frames(),
      samples: Module._web_live_samples(),
      position: Module._web_live_position(),
      paused: Module._web_live_paused() === 1,
      volume: Module._web_live_volume(),
      time_ms: performance.now(),
      demo_ms: Module._web_live_time_ms(),
      length_ms: Module._web_length_ms(),
      shown_frame: Module._web_live_shown_frame(),
      seeking: Module._web_live_seeking() === 1,
      // The sample of the demo's sound (counted as in a recording of the whole demo) whose moment
      // the picture now on the canvas was drawn for.
      frame_sample: Module._web_live_frame_sample(),
      av_offset_ms: Module._web_live_av_offset_ms(),
      reduced_flashing: Module._web_live_reduced() === 1,
      snapshots: Module._web_snapshots(),
      refresh_ms: refresh,
      // From the click (or key) that started the demo to its first frame on the canvas.
      first_frame_ms: firstFrameAt ? firstFrameAt - clickedAt : null,
    };
  }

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
    let remembered = null;
    try { remembered = localStorage.getItem(storedChoice); } catch (e) { /* private mode */ }
    reducedBox.checked = remembered !== null ? remembered === '1'
                                             : matchMedia('(prefers-reduced-motion: reduce)').matches;
    startButton.addEventListener('click', start);
    againButton.addEventListener('click', start);
    canvas.addEventListener('dblclick', toggleFullscreen);
    for (const type of ['pointermove', 'pointerdown', 'touchstart']) addEventListener(type, wake, { passive: true });
    addEventListener('keydown', (event) => {
      // Nothing acts before the engine is there; the overlay's own keys start it.
      if (!loaded) return;
      if (!live) {
        if ((event.key === 'Enter' || event.key === ' ') && !overlay.hidden && event.target === document.body) {
          event.preventDefault();
          start();
        }
        return;
      }
      if (event.ctrlKey || event.metaKey || event.altKey || event.key === 'F11') return;
      // The bar's own controls keep their keys (arrows on the sliders, Space on a button).
      const t = event.target;
      if (t && t !== document.body && t.closest && t.closest('#bar') && event.key !== 'Escape') return;
      const action = call('web_key', 'string', ['string', 'number'], [event.key, event.shiftKey ? 1 : 0]);
      if (action === 'none') return;
      event.preventDefault();
      wake();
    });
    $('play').addEventListener('click', () => press(' '));
    $('full').addEventListener('click', toggleFullscreen);
    $('cc').addEventListener('click', () => setCaptions(!captionsOn));
    $('link').addEventListener('click', copyLink);
    $('volume').addEventListener('input', () => Module._web_set_volume(Number($('volume').value)));
    scrubber.addEventListener('pointerdown', () => { scrubbing = true; });
    addEventListener('pointerup', () => { scrubbing = false; });
    scrubber.addEventListener('input', () => { scrubTo = Math.floor(Number(scrubber.value) * fps + 1e-6); });
    scrubber.addEventListener('change', () => { scrubbing = false; });
    document.addEventListener('visibilitychange', () => {
      if (live) Module._web_set_hidden(document.hidden ? 1 : 0);
    });
    // For tests, for the curious and for pages that embed the demo.
    window.morlavex = {
      ready,
      stats,
      // Resolves, with the stats, once the frame on screen at that time is on the canvas.
      // A time past the end is the demo's last frame.
      seek(seconds) {
        if (!live) return Promise.reject(new Error('the demo is not running'));
        if (Number.isNaN(Number(seconds))) return Promise.reject(new TypeError('seek() takes a time in seconds'));
        const length = Module._web_length_ms();
        const last = length > 0 ? length * fps / 1000 - 1 : Infinity;
        const frameNumber = Math.min(last, Math.floor(Math.max(0, seconds) * fps + 1e-6));
        return new Promise((resolve, reject) => {
          seeks.push({ frame: frameNumber, resolve, reject });
          Module._web_seek_frame(frameNumber);
        });
      },
      scenes: () => sceneMarks.slice(),
    };
  }

  return {
    page: {
      show,
      play(first, samples, count) { sound.play(first, samples, count); },
      restart(first, samples, count) { sound.restart(first, samples, count); },
      hold(held) { sound.hold(held); },
      volume(v) { sound.volume(v); },
      record(samples, count) {
        const from = samples >> 1;
        recorded.push(HEAP16.slice(from, from + count));
        recordedCount += count;
      },
      action(name) {
        if (name === 'fullscreen') toggleFullscreen();
        else if (name === 'captions') setCaptions(!captionsOn);
      },
    },
    instantiateWasm,
    onRuntimeInitialized() {
      if (capture) {
        Module._web_capture_start(captureFps);
      } else {
        Module._web_init();
        loaded = true;
        $('loading').hidden = true;
        startButton.disabled = false;
        $('keys').textContent = 'Keys:\n' + call('web_keys_help', 'string', [], []);
        markScenes();
        startButton.focus();
        idlePass();
      }
      runtimeReady();
    },
    // A browser without WebAssembly, or a module that does not start: say so instead of a
    // black page.
    onAbort(what) {
      live = false;
      startButton.disabled = true;
      $('loading').hidden = true;
      $('why').textContent = 'The demo could not start: ' + what;
      $('failed').hidden = false;
      overlay.hidden = false;
    },
  };
})();
