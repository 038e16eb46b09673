// The capture mode (?capture=FPS): the page steps through the demo as morlavex-capture --fps
// does, frame by frame on the canvas, and keeps every sample the engine renders, for tests that
// compare both with the desktop's capture.
Page.captureMode = (() => {
  'use strict';
  const recorded = [];
  let recordedCount = 0;
  return {
    record(samples, count) {
      const from = samples >> 1;
      recorded.push(HEAP16.slice(from, from + count));
      recordedCount += count;
    },
    api: (ready) => ({
      fps: Page.captureFps,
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
    }),
  };
})();
