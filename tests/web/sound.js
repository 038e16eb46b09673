// The page's sound where things are not as they should be, one case a page: the sound server
// missing, a context that starts late, a context at 48000 Hz, no AudioWorklet, a tab hidden and
// shown again; and a phone's audio session asked to play as media. Where sound is played it is
// recorded at the destination and matched against audio.wav (recorder.js): the picture must be
// in step with it, within 10 ms at the median and 25 ms at the 5th and 95th percentiles. Without
// sound the demo must say so in one line and play on at its sound's rate on the page's clock.
// Usage: node sound.js ENGINE SITE_DIR CAPTURE_DIR
'use strict';
const path = require('path');
const { withBrowser, watchErrors, checklist, wavSamples, engineArgs, noSoundEnv } = require('./browser');
const { instrument, clear, pictureMinusSound, recordPlaying } = require('./recorder');

const [engine, site, captureDir] = engineArgs('SITE_DIR CAPTURE_DIR');
const reference = wavSamples(path.join(captureDir, 'audio.wav'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { check, finish } = checklist();
const stats = (page) => page.evaluate(() => window.morlavex.stats());
const flags = ['--autoplay-policy=no-user-gesture-required'];

// Installed before the page's script (after the recorder): what a case changes in the browser.
function stub(kind) {
  // A phone's audio session, as Safari has it.
  Object.defineProperty(navigator, 'audioSession', { value: { type: 'auto' }, configurable: true });
  const Real = window.AudioContext;
  if (kind === 'late') {
    // No output until the test lets it be: the context is suspended and will not resume before.
    window.__soundAllowed = false;
    const resume = Real.prototype.resume;
    Real.prototype.resume = function () { return window.__soundAllowed ? resume.call(this) : Promise.resolve(); };
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        this.suspend();
      }
    };
  } else if (kind === 'rate48000') {
    window.AudioContext = class extends Real {
      constructor(options) { super({ ...(options || {}), sampleRate: 48000 }); }
    };
  } else if (kind === 'noWorklet') {
    delete window.AudioWorklet;
    delete window.AudioWorkletNode;
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined, configurable: true });
  }
}

async function open(browser, url, kind) {
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.evaluateOnNewDocument(instrument);
  await page.evaluateOnNewDocument(stub, kind);
  await page.goto(url + '#t=0:20');
  await page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });
  await page.click('#start');
  await page.waitForFunction(() => window.morlavex.stats().frames > 30, { timeout: 30000 });
  return { page, errors };
}

// Picture against the sound recorded over `seconds`: checked, and said.
async function inStep(page, seconds, what) {
  const { log, blocks, contextRate, matched } = await recordPlaying(page, seconds, reference);
  const found = matched.filter((m) => m.sample !== null).length;
  const r = pictureMinusSound(log, matched, contextRate);
  const said = `${found} of ${blocks.length} blocks found at ${contextRate} Hz, ${r.differences.length} frames: ` +
               `median ${r.median.toFixed(1)} ms, p5 ${r.p5.toFixed(1)}, p95 ${r.p95.toFixed(1)}`;
  check(found > blocks.length * 0.6 && r.differences.length > seconds * 20 && Math.abs(r.median) <= 10 &&
        Math.abs(r.p5) <= 25 && Math.abs(r.p95) <= 25, `${what}: the picture in step with the sound heard (${said})`);
  return { matched, contextRate };
}

// The demo's time against the page's clock over `seconds`: its rate (1 is real time).
async function demoRate(page, seconds) {
  const a = await stats(page);
  await sleep(seconds * 1000);
  const b = await stats(page);
  return (b.demo_ms - a.demo_ms) / (b.time_ms - a.time_ms);
}

const noSoundLine = (page) => page.evaluate(() => {
  const n = document.getElementById('nosound');
  return n.hidden ? '' : n.textContent;
});

// Cases that cannot be measured in an engine yet, and why (printed).
const notYet = { firefox: ['rate48000', 'noWorklet'] };

const cases = {
  // With a sound server (or the engine's own output): sound, a trusted clock, no line, and the
  // audio session asked to play as media.
  async server(page) {
    const s = await stats(page);
    check(s.sound && s.clock !== 'page' && (await noSoundLine(page)) === '',
          `with a sound output the page plays its sound by the clock "${s.clock}" and says nothing of it`);
    const session = await page.evaluate(() => navigator.audioSession.type);
    check(session === 'playback', `the page asks the audio session to play as media (${session})`);
    await inStep(page, 6, 'with a sound output');
  },

  // The context does not run for a while (as before an output device appears): one line says so,
  // the demo plays on silently at its rate; when the context may run, the viewer's click lets the
  // sound join, at the sample then shown, in step.
  async late(page) {
    await sleep(1500);
    const line = await noSoundLine(page);
    const silent = await stats(page);
    check(!silent.sound && silent.clock === 'page' && line !== '' && !line.includes('\n'),
          `a context that does not run: the page says so in one line ("${line}")`);
    const r = await demoRate(page, 3);
    check(Math.abs(r - 1) < 0.05, `it plays on silently on the page's clock at the sound's rate (${r.toFixed(3)} of real time)`);
    const before = await stats(page);
    await page.evaluate(() => { window.__soundAllowed = true; });
    await page.mouse.click(200, 200);
    await page.waitForFunction(() => window.morlavex.stats().sound, { timeout: 10000 }).catch(() => {});
    const after = await stats(page);
    const expected = before.demo_ms + (after.time_ms - before.time_ms);
    check(after.sound && (await noSoundLine(page)) === '' && Math.abs(after.demo_ms - expected) < 300,
          `allowed and clicked, the sound joins where the picture is (${before.demo_ms} -> ${after.demo_ms} ms, ` +
          `${expected.toFixed(0)} expected; sound ${after.sound})`);
    await sleep(1500);  // the clocks checked
    await inStep(page, 5, 'after the sound joined');
  },

  // A context at 48000 Hz: the page's 44100 Hz sound resampled by the browser, at the right pitch
  // (each block found in audio.wav read at 44100 against 48000, all at one offset) and in step.
  async rate48000(page) {
    const { matched, contextRate } = await inStep(page, 6, 'a context at 48000 Hz');
    const offsets = matched.filter((m) => m.sample !== null).map((m) => m.sample - m.frame * 44100 / contextRate);
    const spread = offsets.length ? Math.max(...offsets) - Math.min(...offsets) : Infinity;
    check(contextRate === 48000 && spread <= 4,
          `at ${contextRate} Hz the sound plays at its pitch: ${offsets.length} blocks at one offset into audio.wav (spread ${spread.toFixed(1)} samples)`);
  },

  // No AudioWorklet: the buffer-source fallback plays, in step.
  async noWorklet(page) {
    const s = await stats(page);
    check(s.sound && await page.evaluate(() => !Page.sound.node && !!Page.sound.gainNode),
          'without AudioWorklet the page plays through buffer sources');
    await inStep(page, 6, 'without AudioWorklet');
  },

  // Hidden, the demo holds; shown again, picture and sound go on together from where they held,
  // with no catching up through frames and no work of the page's over 100 ms.
  async hidden(page, browser) {
    await sleep(1000);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 5000 }).catch(() => {});
    await sleep(300);
    const held = await stats(page);
    await sleep(2000);
    const still = await stats(page);
    check(held.frames === still.frames && held.demo_ms === still.demo_ms && await page.evaluate(() => document.hidden),
          `hidden, the demo holds (${held.demo_ms} ms, ${held.frames} frames, for 2 s)`);
    await page.evaluate(() => window.morlavex.takeLongestWork());
    await clear(page);
    await page.bringToFront();
    await other.close();
    await page.waitForFunction((f) => window.morlavex.stats().frames > f + 2, { timeout: 5000 }, still.frames);
    const back = await stats(page);
    await sleep(1000);
    const second = await stats(page);
    const longest = await page.evaluate(() => window.morlavex.takeLongestWork());
    const fps = (second.frames - back.frames) * 1000 / (second.time_ms - back.time_ms);
    check(back.demo_ms >= still.demo_ms && back.demo_ms - still.demo_ms < 250,
          `shown again, it goes on from where it held (${still.demo_ms} -> ${back.demo_ms} ms)`);
    check(fps < 70 && Math.abs((second.demo_ms - back.demo_ms) - (second.time_ms - back.time_ms)) < 200,
          `no catching up through frames (${fps.toFixed(0)} frames a second, ${second.demo_ms - back.demo_ms} ms of demo in ` +
          `${(second.time_ms - back.time_ms).toFixed(0)} ms)`);
    check(longest < 100, `no work of the page's over 100 ms on the way back (${longest.toFixed(0)} ms by the page's clock)`);
    await inStep(page, 5, 'shown again');
  },
};

// Without a sound server: the page plays on, with sound where the engine has an output of its
// own, else silently, saying so in one line.
async function noServer(browser, url) {
  const { page, errors } = await open(browser, url, 'none');
  await sleep(1500);
  const s = await stats(page);
  const line = await noSoundLine(page);
  const r = await demoRate(page, 3);
  console.log(`${engine} without a sound server: sound ${s.sound}, clock ${s.clock}, "${line}", ${r.toFixed(3)} of real time`);
  check(s.sound ? s.clock !== 'page' && line === '' : line !== '' && s.clock === 'page',
        `without a sound server: ${s.sound ? 'the engine plays to its own output' : `says so in one line ("${line}")`}`);
  check(Math.abs(r - 1) < 0.05, `without a sound server the demo plays on at its sound's rate (${r.toFixed(3)} of real time)`);
  check(errors.length === 0, `no error without a sound server${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

(async () => {
  await withBrowser(site, flags, async (browser, url) => {
    const only = process.env.MORLAVEX_SOUND_CASES;  // e.g. "late,hidden": those cases alone
    for (const [kind, run] of Object.entries(cases)) {
      if (only && !only.split(',').includes(kind)) continue;
      if ((notYet[engine] || []).includes(kind)) {
        console.log(`skip ${kind}: not run in ${engine} yet (its main thread stops answering once the recorder is fed from buffer sources)`);
        continue;
      }
      const { page, errors } = await open(browser, url, kind);
      await run(page, browser);
      check(errors.length === 0, `${kind}: no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
      await page.close();
    }
  }, engine);
  await withBrowser(site, flags, noServer, engine, noSoundEnv());
})().then(finish);
