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

const [engine, site, captureDir] = engineArgs('SITE_DIR CAPTURE_DIR');
const seconds = Number(process.env.MORLAVEX_SYNC_SECONDS || 25);
const rate = 44100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { check, finish } = checklist();

// Installed before the page's own script: a recorder beside the destination, and a log, for every
// picture put on the canvas, of the sample it was drawn for and the audio clock's output timestamp.
function instrument() {
  const recorderSource = `
class MorlavexTestRecorder extends AudioWorkletProcessor {
  constructor() { super(); this.block = new Float32Array(4096); this.at = 0; this.first = -1; }
  process(inputs) {
    const input = inputs[0] && inputs[0][0];
    const n = 128;
    if (this.first < 0) this.first = currentFrame;
    for (let i = 0; i < n; ++i) this.block[this.at + i] = input ? input[i] : 0;
    this.at += n;
    if (this.at === this.block.length) {
      this.port.postMessage({ frame: this.first, data: this.block }, [this.block.buffer]);
      this.block = new Float32Array(4096);
      this.at = 0;
      this.first = -1;
    }
    return true;
  }
}
registerProcessor('morlavex-test-recorder', MorlavexTestRecorder);`;
  window.__blocks = [];
  window.__log = [];
  const recorders = new WeakMap();
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = async function (url, options) {
    if (!this.__recorder) {
      this.__recorder = true;
      await addModule.call(this, URL.createObjectURL(new Blob([recorderSource], { type: 'text/javascript' })));
    }
    return addModule.call(this, url, options);
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && !(this instanceof AudioWorkletNode && this.__isRecorder)) {
      let recorder = recorders.get(target.context);
      if (!recorder) {
        recorder = new AudioWorkletNode(target.context, 'morlavex-test-recorder', { numberOfOutputs: 1, outputChannelCount: [1] });
        recorder.__isRecorder = true;
        recorder.port.onmessage = (e) => window.__blocks.push(e.data);
        connect.call(recorder, target);
        recorders.set(target.context, recorder);
        window.__context = target.context;
      }
      connect.call(this, recorder);
    }
    return result;
  };
  // Each picture the page puts on the canvas: in which animation frame (the timeline's time), and,
  // once the page's frame is done, the sample it was drawn for.
  let last = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const t = document.timeline.currentTime;
    queueMicrotask(() => {
      const c = window.__context;
      const s = window.morlavex && window.morlavex.stats && window.morlavex.stats();
      if (c && s && s.running && !s.paused && last && t > last) {
        const ts = c.getOutputTimestamp();
        window.__log.push({ t, refresh: t - last, sample: s.frame_sample, contextTime: ts.contextTime, performanceTime: ts.performanceTime });
      }
      last = t;
    });
    return put.apply(this, args);
  };
}

// The demo's sample at the start of each recorded block: found by its sound in audio.wav near
// where the picture was; null for a block that is silence or not found.
function matchBlocks(blocks, reference, near) {
  const matched = [];
  for (const b of blocks) {
    const ints = b.ints;
    let loud = 0;
    for (const v of ints) if (v !== 0) ++loud;
    if (loud < ints.length / 2) { matched.push({ frame: b.frame, sample: null, ints }); continue; }
    const guess = near(b.frame);
    let found = null;
    const from = Math.max(0, guess - 3 * rate);
    const to = Math.min(reference.length - ints.length, guess + 3 * rate);
    for (let s = from; s <= to && found === null; ++s) {
      if (reference[s] !== ints[0] || reference[s + 1] !== ints[1] || reference[s + 2] !== ints[2]) continue;
      let same = true;
      for (let i = 3; i < ints.length && same; ++i) same = reference[s + i] === ints[i];
      if (same) found = s;
    }
    matched.push({ frame: b.frame, sample: found, ints });
  }
  return matched;
}

// WebKitGTK's output timestamp adds the context time to its page time, which so advances twice
// as fast as the context time: where it does, the context time is taken off (then it is the
// moment the frame was rendered, and stats().clock says renderTimestamp).
function fixTimestamps(log) {
  if (log.length < 2) return log;
  const a = log[0];
  const b = log[log.length - 1];
  const rate = (b.performanceTime - a.performanceTime) / ((b.contextTime - a.contextTime) * 1000);
  if (rate < 1.5) return log;
  console.log(`the output timestamp's page time runs ${rate.toFixed(2)} times as fast as its context time: the context time taken off`);
  return log.map((l) => ({ ...l, performanceTime: l.performanceTime - l.contextTime * 1000 }));
}

// The blocks recorded so far, taken from the page a few at a time as 16-bit samples (the page's
// samples are 16-bit values scaled, so exactly so): one large answer would hold the page's main
// thread up for seconds, longer than the sound queued ahead.
async function takeBlocks(page) {
  const count = await page.evaluate(() => window.__blocks.length);
  const taken = [];
  while (taken.length < count) {
    const part = await page.evaluate((n) => window.__blocks.splice(0, n).map((b) => {
      const ints = new Int16Array(b.data.length);
      for (let i = 0; i < ints.length; ++i) ints[i] = Math.max(-32768, Math.min(32767, Math.round(b.data[i] * 32768)));
      const bytes = new Uint8Array(ints.buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
      return { frame: b.frame, data: btoa(text) };
    }), Math.min(8, count - taken.length));
    if (part.length === 0) break;
    for (const b of part) {
      const bytes = Buffer.from(b.data, 'base64');
      taken.push({ frame: b.frame, ints: new Int16Array(Uint8Array.from(bytes).buffer) });
    }
  }
  return taken;
}

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.max(0, Math.round(p * (sorted.length - 1))))]; }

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
  await page.evaluate(() => { window.__blocks = []; window.__log = []; });
  await sleep(seconds * 1000);
  const log = fixTimestamps(await page.evaluate(() => window.__log.splice(0)));
  const blocks = await takeBlocks(page);

  // Each block's place in the sound, first guessed from the picture logged nearest to it.
  const contextRate = await page.evaluate(() => window.__context.sampleRate);
  const nearIn = (entries) => (frame) => {
    let best = entries[0];
    for (const l of entries) if (Math.abs(l.contextTime * contextRate - frame) < Math.abs(best.contextTime * contextRate - frame)) best = l;
    return Math.round(best.sample + (frame - best.contextTime * contextRate));
  };
  const matched = matchBlocks(blocks, reference, nearIn(log));
  const known = matched.filter((m) => m.sample !== null);
  check(known.length > blocks.length * 0.6, `${known.length} of ${blocks.length} recorded blocks found in audio.wav`);

  // The sound heard at the moment each picture reaches the screen, against the picture's sample.
  const differences = [];
  for (let i = 0; i < log.length; ++i) {
    const l = log[i];
    // The picture of this animation frame shows at the next refresh: one frame interval on, the
    // shorter of the one before and the one after (a late animation frame's picture shows at the
    // refresh after it, not one long interval later; a frame before a hold shows before the hold).
    const after = i + 1 < log.length && log[i + 1].t > l.t ? log[i + 1].t - l.t : l.refresh;
    const shownAt = l.t + Math.min(l.refresh, after);
    const heardFrame = (l.contextTime + (shownAt - l.performanceTime) / 1000) * contextRate;
    let block = null;
    for (const m of known) if (m.frame <= heardFrame && heardFrame < m.frame + m.ints.length) block = m;
    if (!block) continue;
    const heardSample = block.sample + (heardFrame - block.frame);
    differences.push((l.sample - heardSample) * 1000 / rate);
  }
  differences.sort((a, b) => a - b);
  const median = percentile(differences, 0.5);
  const p5 = percentile(differences, 0.05);
  const p95 = percentile(differences, 0.95);
  console.log(`picture minus sound over ${seconds} s (${differences.length} frames): median ${median.toFixed(1)} ms, ` +
              `5th percentile ${p5.toFixed(1)} ms, 95th ${p95.toFixed(1)} ms`);
  check(differences.length > seconds * 30, `${differences.length} frames compared with the sound heard when they showed`);
  check(Math.abs(median) <= 10, `the median is within 10 ms (${median.toFixed(1)} ms)`);
  check(Math.abs(p5) <= 25 && Math.abs(p95) <= 25, `the 5th and 95th percentiles are within 25 ms (${p5.toFixed(1)}, ${p95.toFixed(1)} ms)`);

  // The stall: 400 ms with the main thread blocked, in the middle of 3 s recorded.
  // (The blocks around the stall are placed by the pictures logged around it.)
  await page.evaluate(() => { window.__blocks = []; window.__log = []; });
  await sleep(1200);
  const stalled = await page.evaluate(() => {
    const t = performance.now();
    while (performance.now() - t < 400) { /* the main thread does nothing else */ }
    return performance.now() - t;
  });
  await sleep(1500);
  const around = await takeBlocks(page);
  const aroundLog = await page.evaluate(() => window.__log.splice(0));
  const stallMatched = matchBlocks(around, reference, nearIn(aroundLog.length ? aroundLog : log));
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
