// The page put together: window.morlavex for the mode in use, and what the engine's JavaScript
// takes from Module: the page operations the engine calls (web/web_main.cpp), the module's
// loading, and the start-up and failure hooks.
(() => {
  'use strict';
  const $ = Page.$;
  const controls = Page.controls;
  const live = Page.live;
  const sound = Page.sound;
  let runtimeReady = null;
  const ready = new Promise((resolve) => { runtimeReady = resolve; });

  if (Page.capture) {
    controls.overlay.hidden = true;
    window.morlavex = Page.captureMode.api(ready);
  } else {
    live.prepare();
    controls.attach();
    window.morlavex = live.api(ready);
  }

  Object.assign(Module, {
    page: {
      show: Page.picture.show,
      play(first, samples, count) { sound.play(first, samples, count); },
      restart(first, samples, count) { sound.restart(first, samples, count); },
      hold(held) { sound.hold(held); },
      volume(v) { sound.volume(v); },
      record: Page.captureMode.record,
      action(name) {
        if (name === 'fullscreen') controls.toggleFullscreen();
        else if (name === 'captions') Page.captions.toggle();
      },
    },
    instantiateWasm: Page.loading.instantiateWasm,
    onRuntimeInitialized() {
      if (Page.capture) {
        Module._web_capture_start(Page.captureFps);
      } else {
        Module._web_init();
        live.loaded = true;
        $('loading').hidden = true;
        controls.startButton.disabled = false;
        controls.showKeys();
        controls.markScenes();
        controls.startButton.focus();
        live.idlePass();
      }
      runtimeReady();
    },
    // A browser without WebAssembly, or a module that does not start: say so instead of a
    // black page.
    onAbort(what) {
      live.stop();
      controls.startButton.disabled = true;
      $('loading').hidden = true;
      $('why').textContent = 'The demo could not start: ' + what;
      $('failed').hidden = false;
      controls.overlay.hidden = false;
    },
  });
})();
