// The reduced-flash mode in the page through every way of getting somewhere: a link to a moment,
// seek(), frame steps back and forth across the white flash at 49.5 s, the scrubber and the
// mode's key, all in the lookup-map scene's flashing stretch from 27 to 50 s. Each canvas must be
// the frame that a reduced 50 fps capture shows at that moment, pixel for pixel; a frame step is
// never a swap of black and white.
// Usage: node reduced_seek.js ENGINE SITE_DIR REDUCED50_DIR (morlavex-capture --reduce-flashing --fps 50
// from 0:27, holding frames 1350 to 2509)
'use strict';
const fs = require('fs');
const path = require('path');
const { withBrowser, watchErrors, checklist, engineArgs } = require('./browser');
const { readIndexedPng } = require('./png');

const [engine, site, reduced50] = engineArgs('SITE_DIR REDUCED50_DIR');
const { check, finish } = checklist();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stats = (page) => page.evaluate(() => window.morlavex.stats());

// The canvas and the frame it shows, read together (one task: no frame can come in between).
const canvasNow = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  // (the pixels as base64: a long array crosses some drivers' protocols very slowly)
  return { frame: window.morlavex.stats().shown_frame, rgba: (() => { const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })() };
}).then((r) => ({ frame: r.frame, rgba: Buffer.from(r.rgba, 'base64') }));

// Compares the canvas with the capture's frame of the number it shows. Returns the frame, the
// pixels that differ (-1 where the capture has no such frame) and the canvas's mean brightness.
// `shown`: a canvas and its frame read earlier, else the canvas now.
async function compare(page, shown = null) {
  const { frame, rgba } = shown || await canvasNow(page);
  let sum = 0;
  for (let i = 0; i < rgba.length; i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  const mean = sum / (rgba.length / 4) / 3;
  const file = path.join(reduced50, `frame_${String(frame).padStart(5, '0')}.png`);
  if (!fs.existsSync(file)) return { frame, off: -1, mean };
  const want = readIndexedPng(file).rgba;
  let off = 0;
  for (let i = 0; i < rgba.length; i += 4)
    if (rgba[i] !== want[i] || rgba[i + 1] !== want[i + 1] || rgba[i + 2] !== want[i + 2]) ++off;
  return { frame, off, mean };
}

// A key as a viewer presses it, then the wait until the page shows the frame it leads to.
async function press(page, key, frame) {
  await page.keyboard.press(key);
  await page.waitForFunction((f) => { const s = window.morlavex.stats(); return s.shown_frame === f && !s.seeking; },
                             { timeout: 15000 }, frame).catch(() => {});
}
async function scrub(page, seconds, frame) {
  await page.evaluate((x) => {
    const s = document.getElementById('scrubber');
    s.value = String(x);
    s.dispatchEvent(new Event('input', { bubbles: true }));
  }, seconds);
  await page.waitForFunction((f) => { const s = window.morlavex.stats(); return s.shown_frame === f && !s.seeking; },
                             { timeout: 15000 }, frame).catch(() => {});
}
const seek = (page, seconds) => page.evaluate((x) => window.morlavex.seek(x), seconds);

withBrowser(site, ['--autoplay-policy=no-user-gesture-required'], async (browser, url) => {
  const page = await browser.newPage();
  const errors = watchErrors(page);
  // A link to 0:46.30, the reduced mode chosen on the start screen.
  await page.goto(url + '#t=0:46.30');
  await page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });
  if (!(await page.evaluate(() => document.getElementById('reduced').checked))) await page.click('#reduced');
  // The first frame the link shows, caught as it comes (the frames played after it are drawn for
  // the sound heard, between the 50 fps run's frames).
  await page.evaluate(() => {
    const watch = () => {
      const s = window.morlavex.stats();
      if (s.shown_frame < 0) return requestAnimationFrame(watch);
      const c = document.getElementById('screen');
      window.__first = { frame: s.shown_frame, rgba: (() => { const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })() };
      return null;
    };
    requestAnimationFrame(watch);
  });
  await page.click('#start');
  await page.waitForFunction(() => window.__first, { timeout: 30000 });
  const first = await compare(page, await page.evaluate(() => window.__first).then((r) => ({ frame: r.frame, rgba: Buffer.from(r.rgba, 'base64') })));
  check((await stats(page)).reduced_flashing, 'the reduced mode is on');
  check(first.frame === 2315 && first.off === 0,
        `#t=0:46.30 starts on the reduced capture's frame 2315 (frame ${first.frame}: ${first.off} pixels differ)`);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.morlavex.stats().paused, { timeout: 5000 });

  // Paused from here: each step, then the frame it must show.
  const steps = [
    ['seek(49.5)', () => seek(page, 49.5), 2475],
    ['"." onto the white flash', () => press(page, '.', 2476), 2476],
    ['"," back', () => press(page, ',', 2475), 2475],
    ['"." again', () => press(page, '.', 2476), 2476],
    ['"," again', () => press(page, ',', 2475), 2475],
    ['"." and on', () => press(page, '.', 2476), 2476],
    ['"." past it', () => press(page, '.', 2477), 2477],
    ['seek(36.02), back across a second', () => seek(page, 36.02), 1801],
    ['","', () => press(page, ',', 1800), 1800],
    ['"," into the second before', () => press(page, ',', 1799), 1799],
    ['"." out again', () => press(page, '.', 1800), 1800],
    ['seek(35.74)', () => seek(page, 35.74), 1787],
    ['the scrubber to 40 s', () => scrub(page, 40, 2000), 2000],
    ['the scrubber to 46.4 s', () => scrub(page, 46.4, 2320), 2320],
    ['the mode\'s key twice', async () => { await page.keyboard.press('r'); await sleep(300); await press(page, 'r', 2320); }, 2320],
    ['seek(27)', () => seek(page, 27), 1350],
    ['seek(49.98)', () => seek(page, 49.98), 2499],
  ];
  let previous = null;
  for (const [what, act, frame] of steps) {
    await act();
    await sleep(100);
    const r = await compare(page);
    check(r.frame === frame && r.off === 0, `${what}: frame ${r.frame} (${frame} expected), ${r.off} pixels differ from the reduced capture, mean ${r.mean.toFixed(1)}`);
    if (previous && /^"[.,]"/.test(what)) {
      check(Math.abs(r.mean - previous.mean) < 128, `  no swap of black and white (${previous.mean.toFixed(1)} -> ${r.mean.toFixed(1)})`);
    }
    previous = r;
  }
  check((await stats(page)).reduced_flashing, 'the reduced mode is still on');
  check(errors.length === 0, `no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}, engine).then(finish);
