// The browser build's figures, side by side with the desktop's on the same machine: the whole
// demo stepped in capture mode at 50 fps inside the page (each frame drawn on the canvas, none
// read back) against morlavex-capture --no-frames; the sizes of morlavex.wasm and morlavex.js;
// and the time from the click to the first frame. Runs each measurement `runs` times.
// Usage: NODE_PATH=<web test packages>/node_modules node bench/web/bench.js SITE_DIR CAPTURE_EXE [RUNS]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('../../tests/web/browser');

const [site, captureExe, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const native = [];
  for (let i = 0; i < runs; ++i) {
    const out = fs.mkdtempSync(path.join(os.tmpdir(), 'morlavex-bench-'));
    const t0 = process.hrtime.bigint();
    execFileSync(captureExe, ['--out', out, '--no-frames'], { stdio: 'ignore' });
    native.push(Number(process.hrtime.bigint() - t0) / 1e6);
    fs.rmSync(out, { recursive: true, force: true });
  }
  const server = await serve(site);
  const { browser, close } = await launch(['--autoplay-policy=no-user-gesture-required']);
  const stepped = [];
  const firstFrame = [];
  let frames = 0;
  try {
    for (let i = 0; i < runs; ++i) {
      const page = await browser.newPage();
      await page.goto(server.url + '?capture=50');
      await page.waitForFunction('window.morlavex && window.morlavex.next');
      await page.evaluate(() => window.morlavex.ready);
      const r = await page.evaluate(async () => {
        const t0 = performance.now();
        let n = 0;
        for (;;) {
          const f = await window.morlavex.next();
          ++n;
          if (f.ends) break;
        }
        return { ms: performance.now() - t0, frames: n };
      });
      stepped.push(r.ms);
      frames = r.frames;
      await page.close();

      const live = await browser.newPage();
      await live.goto(server.url);
      await live.waitForFunction('window.morlavex && window.morlavex.stats');
      await live.evaluate(() => window.morlavex.ready);
      await live.click('#start');
      await live.waitForFunction(() => window.morlavex.stats().first_frame_ms !== null, { timeout: 10000 });
      firstFrame.push(await live.evaluate(() => window.morlavex.stats().first_frame_ms));
      await live.close();
    }
  } finally {
    await close();
    server.stop();
  }
  const size = (f) => fs.statSync(path.join(site, f)).size;
  console.log(`whole demo at 50 fps (${frames} frames), median of ${runs}:`);
  console.log(`  browser, capture mode, drawn without readback: ${(median(stepped) / 1000).toFixed(2)} s (${stepped.map((x) => (x / 1000).toFixed(2)).join(', ')})`);
  console.log(`  native morlavex-capture --no-frames:            ${(median(native) / 1000).toFixed(2)} s (${native.map((x) => (x / 1000).toFixed(2)).join(', ')})`);
  console.log(`sizes: morlavex.wasm ${size('morlavex.wasm')} bytes, morlavex.js ${size('morlavex.js')} bytes, index.html ${size('index.html')} bytes`);
  console.log(`click to first frame: ${median(firstFrame).toFixed(1)} ms median (${firstFrame.map((x) => x.toFixed(1)).join(', ')})`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
