// Picture against sound in the page, measured from outside the page's own bookkeeping: the sound
// that reaches the audio destination is recorded (a recorder node fed from every connection to
// the destination) with the audio clock's frame of each block, and matched against the desktop
// capture's audio.wav; the audio clock's output timestamp says which of those frames is heard at
// each moment. Every animation frame, the picture then on its way to the screen (shown at the
// next refresh) was drawn for stats().frame_sample; the sound heard at that moment is the
// recording's sample there. Over 25 s of play, picture minus sound must be within 10 ms at the
// median and 25 ms at the 5th and 95th percentiles. Then the main thread is blocked for 400 ms:
// the sound must play on unbroken, every recorded sample equal to audio.wav's in one run.
// Chromium plays to its own silent output; the other engines to a PulseAudio null sink that the
// test starts and stops. stats().clock names the audio clock the page found trustworthy.
// Usage: node sync.js ENGINE SITE_DIR CAPTURE_DIR
'use strict';
const path = require('path');
const { withBrowser, watchErrors, checklist, wavSamples, engineArgs } = require('./browser');
const { instrument, takeBlocks, takeLog, clear, matchBlocks, pictureMinusSound, recordPlaying } = require('./recorder');

const [engine, site, captureDir] = engineArgs('SITE_DIR CAPTURE_DIR');
const seconds = Number(process.env.MORLAVEX_SYNC_SECONDS || 25);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { check, finish } = checklist();

const measure = async (browser, url) => {
  const reference = wavSamples(path.join(captureDir, 'audio.wav'));
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url + '#t=0:20');
  await page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });
  await page.click('#start');
  await page.waitForFunction(() => window.morlavex.stats().frames > 30, { timeout: 20000 });
  await sleep(1000);
  const { log, blocks, contextRate, matched } = await recordPlaying(page, seconds, reference);
  const known = matched.filter((m) => m.sample !== null);
  check(known.length > blocks.length * 0.6, `${known.length} of ${blocks.length} recorded blocks found in audio.wav`);

  // The sound heard at the moment each picture reaches the screen, against the picture's sample.
  const { differences, byClock, median, p5, p95 } = pictureMinusSound(log, matched, contextRate);
  for (const [clock, d] of Object.entries(byClock))
    console.log(`  drawn by the clock ${clock}: ${d.length} frames, median ${d[d.length >> 1].toFixed(1)} ms`);
  console.log(`picture minus sound over ${seconds} s (${differences.length} frames): median ${median.toFixed(1)} ms, ` +
              `5th percentile ${p5.toFixed(1)} ms, 95th ${p95.toFixed(1)} ms`);
  check(differences.length > seconds * 30, `${differences.length} frames compared with the sound heard when they showed`);
  check(Math.abs(median) <= 10, `the median is within 10 ms (${median.toFixed(1)} ms)`);
  check(Math.abs(p5) <= 25 && Math.abs(p95) <= 25, `the 5th and 95th percentiles are within 25 ms (${p5.toFixed(1)}, ${p95.toFixed(1)} ms)`);

  // The stall: 400 ms with the main thread blocked, in the middle of 3 s recorded.
  // (The blocks around the stall are placed by the pictures logged around it.)
  await clear(page);
  await sleep(1200);
  const stalled = await page.evaluate(() => {
    const t = performance.now();
    while (performance.now() - t < 400) { /* the main thread does nothing else */ }
    return performance.now() - t;
  });
  await sleep(1500);
  const around = await takeBlocks(page);
  const aroundLog = await takeLog(page);
  const stallMatched = matchBlocks(around, reference, aroundLog.length ? aroundLog : log, contextRate);
  // Unbroken: every block that is sound lies at the same offset of audio.wav from its frame,
  // and no block in the run is silence where audio.wav has sound.
  const offsets = new Set(stallMatched.filter((m) => m.sample !== null).map((m) => m.sample - m.frame));
  const first = stallMatched.find((m) => m.sample !== null);
  let equal = 0;
  let total = 0;
  if (first) {
    const offset = first.sample - first.frame;
    for (const m of stallMatched) {
      for (let i = 0; i < m.ints.length; ++i) {
        const s = m.frame + i + offset;
        if (s < 0 || s >= reference.length) continue;
        ++total;
        if (reference[s] === m.ints[i]) ++equal;
      }
    }
  }
  console.log(`the stall: the main thread blocked ${stalled.toFixed(0)} ms; ${around.length} blocks recorded around it, ` +
              `${offsets.size} offset(s) into audio.wav; ${equal} of ${total} samples equal`);
  check(stalled >= 400 && around.length >= 25, `the main thread was blocked for ${stalled.toFixed(0)} ms while ${around.length} blocks were recorded`);
  check(offsets.size === 1 && total > 0 && equal === total,
        `the sound played on through the stall, every one of ${total} samples audio.wav's in one run`);
  const clock = (await page.evaluate(() => window.morlavex.stats().clock));
  console.log(`${engine}: the picture follows the audio clock "${clock}"`);
  check(clock !== 'page', `the page trusts one of the audio context's clocks (${clock})`);
  check(errors.length === 0, `no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
};

withBrowser(site, ['--autoplay-policy=no-user-gesture-required'], measure, engine).then(finish);
