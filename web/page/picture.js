// The picture: the canvas at the largest whole scale that fits the window, and each frame the
// engine hands over (320x240 RGBA in the engine's memory) put on it.
Page.picture = (() => {
  'use strict';
  const width = Page.width;
  const height = Page.height;
  const $ = Page.$;
  const canvas = $('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(width, height);

  // In device pixels, so that each screen pixel is a square of whole device pixels; below scale
  // 1, as large as fits. Capture mode shows it at scale 1.
  function fit() {
    let w = width;
    let h = height;
    if (!Page.capture) {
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

  // From the click (or key) that started the demo to its first frame on the canvas.
  let clickedAt = 0;
  let firstFrameAt = 0;

  return {
    canvas,
    show(pixels) {
      image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
      context2d.putImageData(image, 0, 0);
      if (firstFrameAt === 0 && clickedAt !== 0) firstFrameAt = performance.now();
    },
    clicked() {
      clickedAt = performance.now();
      firstFrameAt = 0;
    },
    firstFrameMs: () => (firstFrameAt ? firstFrameAt - clickedAt : null),
  };
})();
