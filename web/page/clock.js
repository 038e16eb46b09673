// The audio clock: which frame of the audio context's output the listener hears at a moment of
// the page's clock (milliseconds of performance.now()). Browsers give several clocks and not all
// of them can be believed: one may be missing, frozen, or run at a rate that is not the page's
// (WebKitGTK's output timestamp adds the context time to its page time, which so runs twice as
// fast and lies in the future). So each is checked before it is trusted: over each second of
// sound, the frame it says is heard must advance by a second's frames of the page's clock (within
// 10 %: on a busy machine an engine may report its clock a few tens of milliseconds late), and no
// clock may say that a frame was played at a moment yet to come. The first trusted one of these
// is used, in this order:
//   outputTimestamp  getOutputTimestamp(): the frame played now and when it plays
//   renderTimestamp  the same with the context time taken off its page time (WebKitGTK's)
//   outputLatency    currentTime less outputLatency and baseLatency
//   baseLatency      currentTime less baseLatency
//   currentTime      currentTime alone
// A clock that has not been checked yet counts as trusted until its first second is over.
// None trusted: null, and the sound's owner goes by the page's own clock.
Page.clock = (() => {
  'use strict';
  const latency = (x) => (typeof x === 'number' && x >= 0 && x < 1 ? x : NaN);
  // Each source: the context time (seconds) heard at page time t, NaN where it has none.
  // A moment of the page's clock up to this much ahead of now (ms) still counts as now: engines
  // round their timestamps.
  const ahead = 30;
  const timestamped = (c, t, now, at) => {
    const ts = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
    if (!ts || !(ts.contextTime > 0) || !(ts.performanceTime > 0)) return NaN;
    const played = at(ts);
    return played > 0 && played <= now + ahead ? ts.contextTime + (t - played) / 1000 : NaN;
  };
  const sources = [
    ['outputTimestamp', (c, t, now) => timestamped(c, t, now, (ts) => ts.performanceTime)],
    ['renderTimestamp', (c, t, now) => timestamped(c, t, now, (ts) => ts.performanceTime - ts.contextTime * 1000)],
    ['outputLatency', (c, t, now) => {
      const out = latency(c.outputLatency);
      return out > 0 ? c.currentTime - out - (latency(c.baseLatency) || 0) + (t - now) / 1000 : NaN;
    }],
    ['baseLatency', (c, t, now) => {
      const base = latency(c.baseLatency);
      return base > 0 ? c.currentTime - base + (t - now) / 1000 : NaN;
    }],
    ['currentTime', (c, t, now) => (c.currentTime > 0 ? c.currentTime + (t - now) / 1000 : NaN)],
  ];
  // Per source: trusted, and the start of the second being measured.
  const checks = sources.map(() => ({ trusted: true, at: 0, time: 0 }));
  let inUse = 'page';
  // After the main thread was held up (a long task, a hidden tab), some engines' clocks read the
  // time from before the hold until the audio thread's news reaches the main thread, then jump:
  // no second is measured across a hold, nor starts within a quarter second after one.
  const gap = 250;
  let lastCheck = 0;
  let settled = 0;

  function check(c, now) {
    if (lastCheck && now - lastCheck > gap) settled = now + gap;
    lastCheck = now;
    for (let i = 0; i < sources.length; ++i) {
      const k = checks[i];
      const time = sources[i][1](c, now, now);
      if (!Number.isFinite(time)) {
        k.trusted = false;
        k.at = 0;
        continue;
      }
      if (now < settled) {
        k.at = 0;
      } else if (k.at === 0) {
        // Not across the context's first second: WebKitGTK's output fills its buffers then, faster
        // than the sound plays.
        if (c.currentTime < 1) continue;
        k.at = now;
        k.time = time;
      } else if (now - k.at >= 1000) {
        const rate = (time - k.time) * 1000 / (now - k.at);
        k.trusted = rate > 0.9 && rate < 1.1;
        k.at = now;
        k.time = time;
      }
    }
  }

  return {
    // The audio clock's frame heard at page time t, or null where no clock of the context can be
    // trusted (or the context does not run).
    frameAt(c, t) {
      if (!c || c.state !== 'running') {
        inUse = 'page';
        return null;
      }
      const now = performance.now();
      check(c, now);
      for (let i = 0; i < sources.length; ++i) {
        if (!checks[i].trusted) continue;
        const time = sources[i][1](c, t, now);
        if (!Number.isFinite(time)) continue;
        inUse = sources[i][0];
        return time * c.sampleRate;
      }
      inUse = 'page';
      return null;
    },
    // Which clock the picture follows: one of the names above, or 'page'.
    inUse: () => inUse,
    // After a pause of the context the clocks are measured afresh.
    reset() {
      lastCheck = 0;
      for (const k of checks) {
        k.trusted = true;
        k.at = 0;
      }
    },
  };
})();
