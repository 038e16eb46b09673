// The browser build against the desktop, frame for frame: the page's capture mode steps through
// the whole demo in a headless browser, and every frame's canvas pixels must equal the desktop
// capture's PNG of the same frame number (its palette applied), the frame's time and position
// its frames.tsv line, and audio() the desktop's audio.wav sample for sample.
// Usage: node frame_exact.js ENGINE SITE_DIR CAPTURE_DIR FPS
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { serve, launch, watchErrors, wavData, engineArgs } = require('./browser');
const { readIndexedPng } = require('./png');

const [engine, site, captureDir, fpsText] = engineArgs('SITE_DIR CAPTURE_DIR FPS');
const fps = Number(fpsText);

function sha256(bytes) { return crypto.createHash('sha256').update(bytes).digest('hex'); }

// In the page: the next frame, and the SHA-256 of the canvas's RGBA pixels as read back.
const stepInPage = async () => {
  const r = await window.morlavex.next();
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', pixels));
  r.sha = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  return r;
};

(async () => {
  const tsv = fs.readFileSync(path.join(captureDir, 'frames.tsv'), 'utf8').trim().split('\n').map((l) => l.split('\t').map(Number));
  const server = await serve(site);
  const { browser, close } = await launch([], engine);
  let failed = false;
  try {
    const page = await browser.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.url}index.html?capture=${fps}`);
    await page.waitForFunction('window.morlavex && window.morlavex.next');
    const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    if (size[0] !== 320 || size[1] !== 240) throw new Error('the canvas is ' + size.join('x'));

    let compared = 0;
    const differing = [];
    const badTimes = [];
    const started = Date.now();
    for (;;) {
      const r = await page.evaluate(stepInPage);
      const line = tsv[r.frame];
      if (!line || line[0] !== r.frame || line[1] !== r.elapsed_ms || line[2] !== r.position)
        badTimes.push(`frame ${r.frame}: page ${r.elapsed_ms} ms position ${r.position}, desktop ${line ? line.join(' ') : 'none'}`);
      const png = path.join(captureDir, `frame_${String(r.frame).padStart(5, '0')}.png`);
      if (!fs.existsSync(png)) {
        badTimes.push(`frame ${r.frame}: the desktop capture has no such frame`);
      } else {
        ++compared;
        const expected = readIndexedPng(png);
        if (sha256(expected.rgba) !== r.sha) {
          // Count the pixels that differ (this frame only: the whole canvas crosses over).
          const actual = Buffer.from(await page.evaluate(() => {
            const c = document.getElementById('screen');
            return (() => { const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })();
          }), 'base64');
          let pixels = 0;
          for (let i = 0; i < actual.length; i += 4)
            if (actual.compare(expected.rgba, i, i + 4, i, i + 4) !== 0) ++pixels;
          differing.push(`frame ${r.frame} (position ${r.position}): ${pixels} pixels differ`);
        }
      }
      if (r.ends) break;
      if (r.frame > tsv.length + 10) throw new Error('the page did not end where the desktop did');
    }
    const stepSeconds = (Date.now() - started) / 1000;
    if (compared !== tsv.length) badTimes.push(`the page drew ${compared} of the desktop's ${tsv.length} frames`);

    const expectedAudio = wavData(path.join(captureDir, 'audio.wav'));
    const audio = await page.evaluate(async () => {
      const a = window.morlavex.audio();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', a));
      return { length: a.length, sha: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
    });
    let audioDiffering = 0;
    if (audio.length * 2 !== expectedAudio.length || audio.sha !== sha256(expectedAudio)) {
      const samples = await page.evaluate(() => Array.from(window.morlavex.audio()));
      const n = Math.max(samples.length, expectedAudio.length / 2);
      let first = -1;
      for (let i = 0; i < n; ++i) {
        const e = i * 2 < expectedAudio.length ? expectedAudio.readInt16LE(i * 2) : NaN;
        if (samples[i] !== e) {
          ++audioDiffering;
          if (first < 0) first = i;
        }
      }
      console.log(`audio: ${audioDiffering} of ${n} samples differ, the first at sample ${first}`);
    }

    console.log(`frames compared: ${compared}, differing: ${differing.length} (${fps} fps, ${stepSeconds.toFixed(1)} s in the browser)`);
    console.log(`audio samples compared: ${expectedAudio.length / 2} with ${audio.length} from the page, differing: ${audioDiffering}`);
    for (const d of differing.slice(0, 20)) console.log('  ' + d);
    for (const d of badTimes.slice(0, 20)) console.log('  ' + d);
    for (const e of errors) console.log('  page error: ' + e);
    failed = differing.length > 0 || badTimes.length > 0 || audioDiffering > 0 || errors.length > 0;
  } finally {
    await close();
    server.stop();
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
