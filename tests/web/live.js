// The page as a viewer gets it, in headless Chromium with sound allowed: the start overlay, then
// 15 seconds of the demo with its music, measured (samples the audio callback produced, frames
// drawn, rows the music advanced, against the desktop capture's frames.tsv); then the keys and
// the end, and the page on a phone-sized (375x667) touch screen.
// Usage: node live.js ENGINE SITE_DIR CAPTURE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { withBrowser, watchErrors, checklist, engineArgs } = require('./browser');

const [engine, site, captureDir] = engineArgs('SITE_DIR CAPTURE_DIR');
const seconds = Number(process.env.MORLAVEX_LIVE_SECONDS || 15);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rows = (position) => Math.floor(position / 100) * 64 + (position % 100);
const stats = (page) => page.evaluate(() => window.morlavex.stats());

const { check, finish } = checklist();

// The desktop's rows a second between two moments, from its capture's frames.tsv.
function desktopRowsPerSecond(fromMs, toMs) {
  const lines = fs.readFileSync(path.join(captureDir, 'frames.tsv'), 'utf8').trim().split('\n').map((l) => l.split('\t').map(Number));
  const at = (ms) => lines.reduce((best, l) => (l[1] <= ms ? l : best), lines[0]);
  const a = at(fromMs);
  const b = at(toMs);
  return (rows(b[2]) - rows(a[2])) / ((b[1] - a[1]) / 1000);
}

async function desktopSized(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction('window.morlavex && window.morlavex.stats');
  await page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });
  const overlay = await page.evaluate(() => ({
    shown: !document.getElementById('overlay').hidden,
    text: document.getElementById('start').textContent,
  }));
  check(overlay.shown && overlay.text === 'start', `the page opens on the overlay with "start" (${overlay.text})`);
  check(!(await stats(page)).running, 'nothing runs before the click');
  await page.click('#start');
  await page.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 10000 });
  const look = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const style = getComputedStyle(c);
    return { w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height, rendering: style.imageRendering,
             version: document.getElementById('version').textContent };
  });
  check(look.w === 960 && look.h === 720, `the picture at the largest whole scale that fits 1280x800: 3 (${look.w}x${look.h})`);
  check(look.rendering === 'pixelated', `crisp pixels (image-rendering: ${look.rendering})`);
  check(/^Morlavex \d+\.\d+\.\d+$/.test(look.version), `the version on the page (${look.version})`);

  await sleep(500);
  // The sound's rate is judged per second of sound played (the audio context's clock): on a busy
  // machine a browser's audio thread may fall behind real time, and the page follows the sound.
  const withSound = () => page.evaluate(() => {
    const c = Page.sound.context;
    return { s: window.morlavex.stats(), played: c && !Page.sound.silent ? c.currentTime : NaN };
  });
  const { s: a, played: playedA } = await withSound();
  await sleep(seconds * 1000);
  const { s: b, played: playedB } = await withSound();
  const dt = (b.time_ms - a.time_ms) / 1000;
  const played = Number.isFinite(playedB - playedA) ? playedB - playedA : dt;
  const rate = (b.samples - a.samples) / played;
  const fps = (b.frames - a.frames) / dt;
  const rowRate = (rows(b.position) - rows(a.position)) / dt;
  const desktop = desktopRowsPerSecond(0, 1000 * (dt + 1));
  console.log(`over ${dt.toFixed(2)} s (${played.toFixed(2)} s of sound played): ${rate.toFixed(0)} samples/s of sound, ` +
              `${((b.samples - a.samples) / dt).toFixed(0)} of real time, ${fps.toFixed(1)} frames/s, ` +
              `${rowRate.toFixed(2)} rows/s (desktop ${desktop.toFixed(2)}), positions ${a.position} to ${b.position}`);
  check(Math.abs(rate - 44100) <= 441, `the audio callback produced ${rate.toFixed(0)} samples a second of sound played (44,100 +- 1%)`);
  // WebKitGTK under Xvfb paints in software: the canvas at 960x720 costs it about 23 ms of CPU a
  // frame (15 in the web process, 8 in the window's), whatever the page does.
  const minFps = engine === 'webkit' ? 20 : 45;
  check(fps >= minFps, `${fps.toFixed(1)} frames a second (${minFps} at least)`);
  check(Math.abs(rowRate - 9) <= 0.3 && Math.abs(rowRate - desktop) <= 0.3,
        `the music advanced ${rowRate.toFixed(2)} rows a second, as on the desktop (${desktop.toFixed(2)}; 54 ticks a second at speed 6 is 9)`);

  // The keys: Space pauses (no frames, no sound rendered) and resumes.
  await page.keyboard.press(' ');
  await sleep(300);
  const p1 = await stats(page);
  await sleep(1000);
  const p2 = await stats(page);
  check(p1.paused && p2.frames === p1.frames && p2.samples === p1.samples && p2.position === p1.position,
        'Space pauses: no frame drawn, no sound rendered, the music holds');
  await page.keyboard.press(' ');
  await sleep(500);
  const p3 = await stats(page);
  check(!p3.paused && p3.frames > p2.frames && p3.samples > p2.samples, 'Space again resumes');
  // + and - set the volume (the software gain) in steps of 10.
  await page.keyboard.press('-');
  await page.keyboard.press('-');
  await sleep(100);
  const v1 = (await stats(page)).volume;
  await page.keyboard.press('=');
  await sleep(100);
  const v2 = (await stats(page)).volume;
  check(v1 === 79 && v2 === 89, `- - + leave the volume at 79 then 89 (${v1}, ${v2})`);
  // Right jumps to the next scene window, Left back to the start of the one before.
  await page.keyboard.press('ArrowRight');
  await sleep(500);
  const j1 = await stats(page);
  check(j1.position >= 232 && j1.position < 300, `Right jumps from the opening to the still image's window (position ${j1.position})`);
  check(j1.volume === 89, `the jump keeps the volume (${j1.volume})`);
  await page.keyboard.press('ArrowRight');
  await sleep(500);
  const j2 = await stats(page);
  check(j2.position >= 300 && j2.position < 310, `Right again: the lookup-map scene (position ${j2.position})`);
  await page.keyboard.press('ArrowLeft');
  await sleep(500);
  const j3 = await stats(page);
  check(j3.position >= 232 && j3.position < 300, `Left: back to the still image (position ${j3.position})`);
  await sleep(1000);
  const j4 = await stats(page);
  check(j4.position > j3.position && j4.samples > j3.samples, 'the music plays on after the jumps');
  // Escape ends the demo and offers to play again; that starts it from the beginning.
  await page.keyboard.press('Escape');
  await sleep(300);
  const end = await page.evaluate(() => ({ overlay: !document.getElementById('overlay').hidden,
                                           again: !document.getElementById('again').hidden,
                                           text: document.getElementById('again').textContent,
                                           running: window.morlavex.stats().running }));
  check(end.overlay && end.again && end.text === 'play again' && !end.running, 'Escape ends the demo and shows "play again"');
  await page.click('#again');
  await sleep(1500);
  const again = await stats(page);
  check(again.running && again.position >= 0 && again.position < 30, `"play again" starts the demo afresh (position ${again.position})`);
  check(errors.length === 0, `no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

async function phoneSized(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction('window.morlavex && window.morlavex.stats');
  await page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });
  await page.tap('#start');
  await page.waitForFunction(() => window.morlavex.stats().frames > 420, { timeout: 30000 });
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  // At 3 device pixels per CSS pixel: 1125 device pixels across, so 3 x 320 = 960 (320 CSS pixels).
  check(box.w === 320 && box.h === 240 && box.x >= 0 && box.x + box.w <= 375,
        `on a 375x667 touch screen a touch starts it and the picture fits, whole device pixels (${box.w}x${box.h} at ${box.x},${box.y})`);
  await page.screenshot({ path: path.join(process.env.MORLAVEX_WEB_SHOTS || require('os').tmpdir(), 'morlavex-phone.png') });
  check(errors.length === 0, `no error on the console of the phone-sized page${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

withBrowser(site, ['--autoplay-policy=no-user-gesture-required'], async (browser, url) => {
  await desktopSized(browser, url);
  await phoneSized(browser, url);
}, engine).then(finish);
