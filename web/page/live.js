// The live demo: the start (from the overlay), one engine frame per animation frame, drawn for
// the sample heard when it reaches the screen, the end, snapshots made while nothing else runs,
// and window.morlavex (stats and seek, for tests, for the curious and for pages that embed it).
Page.live = (() => {
  'use strict';
  const $ = Page.$;
  const fps = Page.fps;
  const storedChoice = 'morlavex.reduce-flashing';
  const reducedBox = $('reduced');
  const seeks = [];       // seek()'s promises, by frame
  let refresh = 1000 / 60;
  let lastFrameAt = 0;
  let poked = false;      // the viewer did something since the last animation frame
  let startedAt = 0;
  const noSound = $('nosound');
  // The longest time the page's own work (a frame, a slice of the snapshot pass, the start, a
  // seek's request) held the main thread in one go since it was last taken, in ms: what the page
  // adds to a stutter, apart from the browser's own work (its collector, its compiler).
  let longestWork = 0;
  const timed = (work) => (arg) => {
    const from = performance.now();
    try {
      return work(arg);
    } finally {
      longestWork = Math.max(longestWork, performance.now() - from);
    }
  };

  // Without sound the demo plays on, on the page's own clock, and says so in one line; the sound
  // joins when the context runs (a device appears, or the viewer clicks or presses a key, which
  // lets a browser that blocks sound start it).
  function soundCheck(t) {
    const sound = Page.sound;
    if (sound.silent && !sound.join() && t - startedAt > 1000 && noSound.hidden) noSound.hidden = false;
    if (!sound.silent && !noSound.hidden) noSound.hidden = true;
  }
  const askForSound = () => {
    const c = Page.sound.context;
    if (live.running && c && Page.sound.silent && c.state !== 'running') c.resume().catch(() => {});
  };
  addEventListener('pointerdown', askForSound, { passive: true });
  addEventListener('keydown', askForSound);

  const live = {
    loaded: false,        // the engine is there and started its snapshot pass
    running: false,       // between the start and the demo's end

    // Before the start: the reduced-flashing choice as remembered, else as the browser asks.
    prepare() {
      Page.controls.showOverlay('start');
      let remembered = null;
      try { remembered = localStorage.getItem(storedChoice); } catch (e) { /* private mode */ }
      reducedBox.checked = remembered !== null ? remembered === '1'
                                               : matchMedia('(prefers-reduced-motion: reduce)').matches;
    },

    async start() {
      if (!live.loaded || live.running) return;
      Page.picture.clicked();
      const reduced = reducedBox.checked;
      try { localStorage.setItem(storedChoice, reduced ? '1' : '0'); } catch (e) { /* private mode */ }
      Page.controls.overlay.hidden = true;
      live.running = true;
      const sound = Page.sound;
      if (!sound.context) await sound.open();
      timed(() => {
        sound.silence();
        Module._web_live_start(Page.links.linkedFrame(), 0, reduced ? 1 : 0);
        // The bar says where the start goes (a link may wait for its snapshots) before it is seen.
      Page.controls.update();
      Page.controls.showBar();
        Page.controls.wake();
        lastFrameAt = 0;
        startedAt = performance.now();
        requestAnimationFrame(frame);
      })();
    },

    // Before the start and after the end: snapshots in slices while nothing else runs.
    idlePass: timed(() => {
      if (live.running || !live.loaded || Module._web_snapshots_complete()) return;
      Module._web_pass(12);
      setTimeout(live.idlePass, 0);
    }),

    // The mode's key was pressed: it switches at the next frame. Said, and remembered as the
    // choice from now on, as the window remembers it.
    modeSwitched() {
      const reduced = Module._web_live_reduced() !== 1;
      reducedBox.checked = reduced;
      try { localStorage.setItem(storedChoice, reduced ? '1' : '0'); } catch (e) { /* private mode */ }
      Page.controls.toast(reduced ? 'reduced flashing' : 'flashing as made');
    },

    stats,
    stop() { live.running = false; },
    // A key, a click or a scrub: the next animation frame asks the engine even while paused.
    poke() { poked = true; },
  };

  function ended() {
    live.running = false;
    noSound.hidden = true;
    Page.sound.silence();
    Page.captions.show('');
    for (const s of seeks.splice(0)) s.reject(new Error('the demo ended'));
    reducedBox.checked = Module._web_live_reduced() === 1;  // the mode as it was at the end
    Page.controls.showOverlay('again');
    Page.controls.againButton.focus();
    live.idlePass();
  }

  // One animation frame: the engine draws the frame for the sample heard when it reaches the
  // screen (at the next refresh), then makes snapshots for a few milliseconds.
  const frame = timed((t) => {
    if (!live.running) return;
    Page.gamepad.poll();
    soundCheck(t);
    // Paused, with every snapshot made and no seek waiting, nothing changes from one animation
    // frame to the next until the viewer does something: the engine is not asked for a frame.
    if (!poked && Module._web_live_paused() === 1 && Module._web_live_seeking() === 0 &&
        Module._web_snapshots_complete() === 1) {
      lastFrameAt = 0;
      requestAnimationFrame(frame);
      return;
    }
    poked = false;
    if (!lastFrameAt) Module._web_refresh_frame(0);
    refresh = Module._web_refresh_frame(t);
    lastFrameAt = t;
    const scrubTo = Page.controls.takeScrub();
    if (scrubTo >= 0) Module._web_seek_frame(scrubTo);
    const on = Module._web_frame(Page.sound.heardAt(t + refresh), Module._web_live_seeking() ? 30 : 4);
    const shown = Module._web_live_shown_frame();
    for (let i = seeks.length - 1; i >= 0; --i) {
      if (seeks[i].frame === shown) seeks.splice(i, 1)[0].resolve(stats());
    }
    Page.controls.update();
    Page.captions.update();
    if (!on) ended();
    else requestAnimationFrame(frame);
  });

  function stats() {
    return {
      running: live.running,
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
      // The clock the picture follows (the audio clock checked and trusted, or the page's own).
      clock: Page.sound.silent ? 'page' : Page.clock.inUse(),
      sound: !Page.sound.silent,
      // From the click (or key) that started the demo to its first frame on the canvas.
      first_frame_ms: Page.picture.firstFrameMs(),
    };
  }

  // The page's interface for tests, for the curious and for pages that embed the demo.
  live.api = (ready) => ({
    ready,
    stats,
    // Resolves, with the stats, once the frame on screen at that time is on the canvas.
    // A time past the end is the demo's last frame.
    seek: timed((seconds) => {
      if (!live.running) return Promise.reject(new Error('the demo is not running'));
      if (Number.isNaN(Number(seconds))) return Promise.reject(new TypeError('seek() takes a time in seconds'));
      const length = Module._web_length_ms();
      const last = length > 0 ? length * fps / 1000 - 1 : Infinity;
      const frameNumber = Math.min(last, Math.floor(Math.max(0, seconds) * fps + 1e-6));
      return new Promise((resolve, reject) => {
        seeks.push({ frame: frameNumber, resolve, reject });
        Module._web_seek_frame(frameNumber);
        poked = true;
      });
    }),
    // The longest the page's own work held the main thread in one go since the last call, in ms.
    takeLongestWork() {
      const longest = longestWork;
      longestWork = 0;
      return longest;
    },
    scenes: Page.controls.scenes,
  });
  return live;
})();
