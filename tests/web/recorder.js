// Picture against sound, measured from outside the page's own bookkeeping, for the tests that
// play the demo live: a recorder beside the audio destination (fed from every connection to it,
// with the audio clock's frame of each block), a log of every picture put on the canvas (the
// sample it was drawn for, the output timestamp then), and the matching of the recording against
// the desktop capture's audio.wav: exactly where the context runs at the sound's rate, by
// correlation where the browser resamples it (a context at another rate).
'use strict';

const rate = 44100;

// Installed before the page's own script. The recorder's worklet and constructor are taken here,
// before any stub of a test can hide them from the page.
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
  const WorkletNode = window.AudioWorkletNode;
  const workletOf = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet').get;
  const recorderUrl = () => URL.createObjectURL(new Blob([recorderSource], { type: 'text/javascript' }));
  // The recorder's module goes first wherever the page loads its own (as it loads the page's).
  const loaded = new WeakSet();
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = async function (url, options) {
    if (!this.__recorder) {
      this.__recorder = true;
      await addModule.call(this, recorderUrl());
    }
    return addModule.call(this, url, options);
  };
  const connect = AudioNode.prototype.connect;
  const recorders = new WeakMap();
  const makeRecorder = (context, target) => {
    const recorder = new WorkletNode(context, 'morlavex-test-recorder', { numberOfOutputs: 1, outputChannelCount: [1] });
    recorder.__isRecorder = true;
    recorder.port.onmessage = (e) => window.__blocks.push(e.data);
    connect.call(recorder, target);
    return recorder;
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && !this.__isRecorder) {
      const context = target.context;
      window.__context = context;
      let recorder = recorders.get(context);
      if (!recorder && workletOf.call(context).__recorder) {
        // The page's worklet is loaded, the recorder's module with it.
        recorder = makeRecorder(context, target);
        recorders.set(context, recorder);
      } else if (!recorder) {
        // No worklet of the page's (the stub hid it): a gain node gathers what goes to the
        // destination until the recorder's module is loaded.
        recorder = context.createGain();
        recorder.__isRecorder = true;
        recorders.set(context, recorder);
        const tap = recorder;
        if (!loaded.has(context)) {
          loaded.add(context);
          addModule.call(workletOf.call(context), recorderUrl()).then(() => connect.call(tap, makeRecorder(context, target)));
        }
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
        window.__log.push({ t, refresh: t - last, sample: s.frame_sample, contextTime: ts.contextTime, performanceTime: ts.performanceTime,
                            clock: s.clock });
      }
      last = t;
    });
    return put.apply(this, args);
  };
}

// The blocks recorded so far, taken from the page a few at a time as 16-bit samples (the page's
// samples are 16-bit values scaled; resampled ones rounded): one large answer would hold the
// page's main thread up for seconds, longer than the sound queued ahead.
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
// WebKitGTK's output timestamp adds the context time to its page time, which so advances twice
// as fast as the context time: where it does, the context time is taken off (then it is the
// moment the frame was rendered, and stats().clock says renderTimestamp).
function fixTimestamps(log) {
  if (log.length < 2) return log;
  const a = log[0];
  const b = log[log.length - 1];
  const rate = (b.performanceTime - a.performanceTime) / ((b.contextTime - a.contextTime) * 1000);
  if (!(rate >= 1.5)) return log;
  console.log(`the output timestamp's page time runs ${rate.toFixed(2)} times as fast as its context time: the context time taken off`);
  return log.map((l) => ({ ...l, performanceTime: l.performanceTime - l.contextTime * 1000 }));
}
const takeLog = async (page) => fixTimestamps(await page.evaluate(() => window.__log.splice(0)));
const clear = (page) => page.evaluate(() => { window.__blocks = []; window.__log = []; });

// Where a block of a context at the sound's rate lies in audio.wav: the first place near the
// guess where every sample is equal; null where none is.
function exactly(ints, reference, guess) {
  const from = Math.max(0, guess - 3 * rate);
  const to = Math.min(reference.length - ints.length, guess + 3 * rate);
  for (let s = from; s <= to; ++s) {
    if (reference[s] !== ints[0] || reference[s + 1] !== ints[1] || reference[s + 2] !== ints[2]) continue;
    let same = true;
    for (let i = 3; i < ints.length && same; ++i) same = reference[s + i] === ints[i];
    if (same) return s;
  }
  return null;
}

// Where a block of a context at another rate lies in audio.wav: the sample (to one sample of the
// sound) within 150 ms of the guess where audio.wav, read at the sound's rate against the
// context's, correlates best with it (at least 0.9), else null. A sound played at the wrong pitch
// correlates with no place.
function resampled(ints, reference, guess, step) {
  const points = 256;
  const stride = Math.floor(ints.length / points);
  let own = 0;
  for (let i = 0; i < points; ++i) own += ints[i * stride] * ints[i * stride];
  let best = null;
  let bestScore = 0.9;
  const reach = Math.round(0.15 * rate);
  for (let s = Math.max(0, guess - reach); s <= guess + reach; ++s) {
    let dot = 0;
    let energy = 0;
    for (let i = 0; i < points; ++i) {
      const x = s + i * stride * step;
      const k = Math.floor(x);
      if (k + 1 >= reference.length) { energy = 0; break; }
      const v = reference[k] + (reference[k + 1] - reference[k]) * (x - k);
      dot += v * ints[i * stride];
      energy += v * v;
    }
    const score = energy > 0 && own > 0 ? dot / Math.sqrt(energy * own) : 0;
    if (score > bestScore) { bestScore = score; best = s; }
  }
  return best;
}

// Each recorded block's sample of audio.wav at its first frame (null for silence or not found),
// guessed first from the picture logged nearest to it.
function matchBlocks(blocks, reference, log, contextRate) {
  const step = rate / contextRate;
  const near = (frame) => {
    let best = log[0];
    for (const l of log) if (Math.abs(l.contextTime * contextRate - frame) < Math.abs(best.contextTime * contextRate - frame)) best = l;
    return Math.round(best.sample + (frame - best.contextTime * contextRate) * step);
  };
  return blocks.map((b) => {
    let loud = 0;
    for (const v of b.ints) if (v !== 0) ++loud;
    if (loud < b.ints.length / 2 || log.length === 0) return { frame: b.frame, sample: null, ints: b.ints };
    const guess = near(b.frame);
    const sample = step === 1 ? exactly(b.ints, reference, guess) : resampled(b.ints, reference, guess, step);
    return { frame: b.frame, sample, ints: b.ints };
  });
}

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.max(0, Math.round(p * (sorted.length - 1))))]; }

// Picture minus sound (ms) for every logged picture: its sample against the sound heard at the
// moment it reached the screen (the next refresh after its animation frame), by the blocks found.
function pictureMinusSound(log, matched, contextRate) {
  const step = rate / contextRate;
  const known = matched.filter((m) => m.sample !== null);
  const differences = [];
  const byClock = {};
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
    const d = (l.sample - (block.sample + (heardFrame - block.frame) * step)) * 1000 / rate;
    differences.push(d);
    (byClock[l.clock] = byClock[l.clock] || []).push(d);
  }
  differences.sort((a, b) => a - b);
  for (const d of Object.values(byClock)) d.sort((a, b) => a - b);
  return { differences, byClock, median: percentile(differences, 0.5), p5: percentile(differences, 0.05),
           p95: percentile(differences, 0.95) };
}

// What the page draws and plays over the next `seconds`: the log of pictures, the recorded blocks
// matched against the reference (audio.wav's samples) and the context's rate.
async function recordPlaying(page, seconds, reference) {
  await clear(page);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const log = await takeLog(page);
  const blocks = await takeBlocks(page);
  const contextRate = await page.evaluate(() => window.__context.sampleRate);
  return { log, blocks, contextRate, matched: matchBlocks(blocks, reference, log, contextRate) };
}

module.exports = { instrument, takeBlocks, takeLog, clear, matchBlocks, pictureMinusSound, percentile, rate,
                   recordPlaying };
