// The browser build's figures, side by side with the desktop's on the same machine: the whole
// demo stepped in capture mode at 50 fps inside the page (each frame drawn on the canvas, none
// read back) against morlavex-capture --no-frames; the sizes of morlavex.wasm and morlavex.js;
// the time from the click to the first frame; the page's snapshots (how long making them all
// takes, what they weigh) and 50 seeks to targets spread over the demo (the slowest one's time,
// as the page's one thread spends it). Runs each measurement `runs` times.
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
  const passes = [];
  const slowestSeeks = [];
  let storeBytes = 0;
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

      // The snapshots made all at once, then 50 seeks, each timed alone (paused, so that the
      // seek is all the frame does).
      const seeker = await browser.newPage();
      await seeker.goto(server.url);
      await seeker.waitForFunction('window.morlavex && window.morlavex.stats');
      await seeker.evaluate(() => window.morlavex.ready);
      const made = await seeker.evaluate(() => {
        const t0 = performance.now();
        while (!Module._web_snapshots_complete()) Module._web_pass(1000);
        return { ms: performance.now() - t0, bytes: Module._web_snapshot_bytes() };
      });
      passes.push(made.ms);
      storeBytes = made.bytes;
      await seeker.click('#start');
      await seeker.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 10000 });
      await seeker.keyboard.press('Space');
      const slowest = await seeker.evaluate(() => {
        let seed = 20261214;
        const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
        const frames = Module._web_length_ms() / 20;
        let worst = 0;
        for (let i = 0; i < 50; ++i) {
          Module._web_seek_frame(Math.floor(random() * frames));
          const t0 = performance.now();
          Module._web_frame(0, 0);
          worst = Math.max(worst, performance.now() - t0);
        }
        return worst;
      });
      slowestSeeks.push(slowest);
      await seeker.close();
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
  console.log(`snapshots: all made in ${median(passes).toFixed(0)} ms median (${passes.map((x) => x.toFixed(0)).join(', ')}), ${storeBytes} bytes`);
  console.log(`slowest of 50 seeks: ${median(slowestSeeks).toFixed(1)} ms median (${slowestSeeks.map((x) => x.toFixed(1)).join(', ')})`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
