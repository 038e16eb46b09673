// What the viewer handles: the start and end overlay, the control bar (play, time, the scrubber
// with the scene windows marked, volume, captions, link, full screen), the keys (the engine's,
// through web_key), and a short message (toast).
Page.controls = (() => {
  'use strict';
  const $ = Page.$;
  const call = Page.call;
  const timeText = Page.timeText;
  const tenths = Page.tenths;
  const fps = Page.fps;
  const overlay = $('overlay');
  const startButton = $('start');
  const againButton = $('again');
  const bar = $('bar');
  const scrubber = $('scrubber');
  let scrubTo = -1;       // the scrubber's frame while it is dragged
  let scrubbing = false;
  let sceneMarks = [];
  let stillTimer = 0;
  let toastTimer = 0;

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  const press = (key) => {
    call('web_key', 'string', ['string', 'number'], [key, 0]);
    Page.live.poke();
  };

  // An element's property or attribute set only when it changes: paused, nothing is rewritten.
  const written = new Map();
  function setOnce(id, what, value) {
    const key = id + ' ' + what;
    if (written.get(key) === value) return;
    written.set(key, value);
    const element = $(id);
    if (what === 'textContent' || what === 'innerHTML' || what === 'value') element[what] = value;
    else element.setAttribute(what, value);
  }

  const controls = {
    overlay,
    startButton,
    againButton,
    toggleFullscreen,

    showOverlay(which) {
      startButton.hidden = which !== 'start';
      // The reduce-flashing choice stands before every start, the first and each one again.
      $('choices').hidden = which !== 'start' && which !== 'again';
      againButton.hidden = which !== 'again';
      overlay.hidden = false;
      bar.hidden = true;
      document.body.classList.remove('playing');
    },
    showBar() {
      bar.hidden = false;
      document.body.classList.add('playing');
    },

    toast(text) {
      const t = $('toast');
      t.textContent = text;
      t.hidden = false;
      clearTimeout(toastTimer);
      toastTimer = setTimeout(() => { t.hidden = true; }, 2000);
    },

    // The bar is shown when the pointer moves or the screen is touched, hidden after two seconds
    // of stillness (not while the pointer is on it or the scrubber is held). The pointer hides
    // with it.
    wake() {
      if (!Page.live.running) return;
      bar.classList.remove('away');
      document.body.classList.remove('still');
      clearTimeout(stillTimer);
      stillTimer = setTimeout(() => {
        if (scrubbing || bar.classList.contains('seeking') || bar.matches(':hover') ||
            bar.contains(document.activeElement) && document.activeElement !== document.body) {
          controls.wake();
          return;
        }
        bar.classList.add('away');
        document.body.classList.add('still');
      }, 2000);
    },

    // The frame the scrubber was dragged to since the last call, or -1.
    takeScrub() {
      const to = scrubTo;
      scrubTo = -1;
      return to;
    },

    // The bar as the engine stands. While a seek waits for its snapshots (a link, or a scrub past
    // those made so far) it shows the time it goes to with a quiet mark, and stays in view; a
    // length not yet known is a dash, not 0:00. Only what changed is written to the page.
    update() {
      const length = Module._web_length_ms();
      const target = Module._web_live_seek_target_ms();
      const seeking = target >= 0;
      const now = seeking ? target : Module._web_live_time_ms();
      const paused = Module._web_live_paused() === 1;
      const lengthText = length > 0 ? timeText(length) : '-:--';
      if (seeking && !bar.classList.contains('seeking')) controls.wake();
      bar.classList.toggle('seeking', seeking);
      setOnce('time', 'textContent', timeText(now) + ' / ' + lengthText);
      if (Number(scrubber.max) !== length / 1000) scrubber.max = String(length / 1000);
      if (!scrubbing && Number(scrubber.value) !== now / 1000) scrubber.value = String(now / 1000);
      const scene = call('web_scene_at', 'string', ['number'], [Module._web_live_position()]);
      setOnce('scrubber', 'aria-valuetext', (seeking ? 'going to ' : '') + tenths(now) + ' of ' + lengthText + ', ' + scene);
      setOnce('play', 'innerHTML', paused ? '&#9654;' : '&#10074;&#10074;');
      setOnce('play', 'aria-label', paused ? 'play' : 'pause');
      setOnce('volume', 'value', String(Module._web_live_volume()));
    },

    // The scene windows marked on the scrubber, their names on hover.
    markScenes() {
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
        mark.title = name + ' (' + timeText(at) + ')';
        marks.appendChild(mark);
      }
    },
    scenes: () => sceneMarks.slice(),

    showKeys() { $('keys').textContent = 'Keys:\n' + call('web_keys_help', 'string', [], []); },

    // The live demo's listeners.
    attach() {
      const live = Page.live;
      startButton.addEventListener('click', live.start);
      againButton.addEventListener('click', live.start);
      Page.picture.canvas.addEventListener('dblclick', toggleFullscreen);
      for (const type of ['pointermove', 'pointerdown', 'touchstart']) addEventListener(type, controls.wake, { passive: true });
      addEventListener('keydown', (event) => {
        // Nothing acts before the engine is there; the overlay's own keys start it.
        if (!live.loaded) return;
        if (!live.running) {
          if ((event.key === 'Enter' || event.key === ' ') && !overlay.hidden && event.target === document.body) {
            event.preventDefault();
            live.start();
          }
          return;
        }
        if (event.ctrlKey || event.metaKey || event.altKey || event.key === 'F11') return;
        // The bar's own controls keep their keys (arrows on the sliders, Space on a button).
        const t = event.target;
        if (t && t !== document.body && t.closest && t.closest('#bar') && event.key !== 'Escape') return;
        const action = call('web_key', 'string', ['string', 'number'], [event.key, event.shiftKey ? 1 : 0]);
        if (action === 'none') return;
        live.poke();
        event.preventDefault();
        if (action === 'reduce_flashing') live.modeSwitched();
        controls.wake();
      });
      $('play').addEventListener('click', () => press(' '));
      $('full').addEventListener('click', toggleFullscreen);
      $('cc').addEventListener('click', () => { Page.captions.toggle(); live.poke(); });
      $('link').addEventListener('click', () => Page.links.copy());
      $('volume').addEventListener('input', () => Module._web_set_volume(Number($('volume').value)));
      scrubber.addEventListener('pointerdown', () => { scrubbing = true; });
      addEventListener('pointerup', () => { scrubbing = false; });
      scrubber.addEventListener('input', () => {
        scrubTo = Math.floor(Number(scrubber.value) * fps + 1e-6);
        live.poke();
      });
      scrubber.addEventListener('change', () => { scrubbing = false; });
      document.addEventListener('visibilitychange', () => {
        if (live.running) Module._web_set_hidden(document.hidden ? 1 : 0);
      });
    },
  };
  return controls;
})();
