// The sound: the buffers the engine renders ahead, fed to the AudioWorklet (or, without one,
// scheduled as buffer sources), and which sample of the demo's sound the listener hears now.
// `marks` says, for frames of the audio clock, which sample of the demo's sound plays there:
// { frame, sample, filled, generation } from the worklet (or from the buffers scheduled, without
// one). The audio clock (Page.clock) says which frame is heard at a moment of the page's clock.
// After a restart (a seek) the marks of the sound before it no longer count: until the worklet
// tells where the new sound is, the listener is taken to be at its first sample.
// No sound is no reason to stop: without Web Audio, or while the context does not run (no output
// device, a browser that blocks sound, a context the system suspends) or none of its clocks can
// be trusted, the sample heard follows the page's own clock at the sound's rate, and the buffers
// of the last second are kept instead of played; when the context runs, the sound joins at the
// sample then heard.
Page.sound = (() => {
  'use strict';
  const rate = Page.rate;
  // The worklet tells where the sound stands at least every 4096 frames; its message may reach
  // the main thread well after the context's clocks show those frames (WebKitGTK renders in
  // bursts of about 30 ms and its messages wait for a busy frame: up to 65 ms were seen).
  const told = 4096 + 4096;
  return {
    context: null,
    node: null,
    gainNode: null,       // without a worklet
    sources: new Set(),   // without a worklet
    nextStart: 0,         // without a worklet: when the next buffer starts (seconds)
    marks: [],
    generation: 0,
    held: true,
    last: 0,              // the sample reported last
    wallSample: 0,        // on the page's clock: the sample heard at wallAt
    wallAt: 0,            // (page time less the main thread's holds: see pageTime)
    seenAt: 0,
    skipped: 0,
    silent: true,         // the sound is not played: the page's clock counts
    kept: [],             // while silent: { first, data } of the buffers rendered ahead
    async open() {
      // A phone's silent switch mutes Web Audio unless the page asks to play as media.
      try {
        if (navigator.audioSession) navigator.audioSession.type = 'playback';
      } catch (e) { /* not settable here */ }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        this.context = new Context({ sampleRate: rate, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new Context();  // the browser resamples the 44100 Hz buffers
      }
      this.context.resume();
      if (this.context.audioWorklet && this.context.sampleRate === rate) {
        try {
          const url = URL.createObjectURL(new Blob([Page.workletSource], { type: 'text/javascript' }));
          await this.context.audioWorklet.addModule(url);
          URL.revokeObjectURL(url);
          this.node = new AudioWorkletNode(this.context, 'morlavex-feed', { numberOfInputs: 0, outputChannelCount: [1] });
          this.node.port.onmessage = (e) => this.mark(e.data);
          this.node.connect(this.context.destination);
          return;
        } catch (e) {
          this.node = null;
        }
      }
      this.gainNode = this.context.createGain();
      this.gainNode.connect(this.context.destination);
    },
    mark(m) {
      if (m.generation !== this.generation) return;  // the sound before a restart
      this.marks.push(m);
      if (this.marks.length > 256) this.marks.splice(0, this.marks.length - 128);
    },
    post(message, transfer) { this.node.port.postMessage(message, transfer || []); },
    samples(from, count) {
      const source = HEAP16.subarray(from >> 1, (from >> 1) + count);
      const data = new Float32Array(count);
      for (let i = 0; i < count; ++i) data[i] = source[i] / 32768;
      return data;
    },
    play(first, from, count) {
      if (!this.context) return;
      const data = this.samples(from, count);
      if (this.silent) {
        this.keep(first, data);
        return;
      }
      if (this.node) {
        this.post({ type: 'play', samples: data, generation: this.generation }, [data.buffer]);
        return;
      }
      const buffer = this.context.createBuffer(1, count, rate);
      buffer.getChannelData(0).set(data);
      const node = this.context.createBufferSource();
      node.buffer = buffer;
      node.connect(this.gainNode);
      node.onended = () => this.sources.delete(node);
      this.sources.add(node);
      const start = Math.max(this.nextStart, this.context.currentTime + 0.02);
      node.start(start);
      this.nextStart = start + count / rate;
      this.mark({ frame: Math.round(start * this.context.sampleRate), sample: first, filled: count,
                  scale: this.context.sampleRate / rate, generation: this.generation });
    },
    restart(first, from, count) {
      this.last = first;
      this.wallSample = first;
      this.wallAt = this.pageTime(performance.now());
      if (!this.context) return;
      ++this.generation;
      this.marks = [];
      if (this.silent) {
        this.kept = [];
        if (count > 0) this.keep(first, this.samples(from, count));
        return;
      }
      if (this.node) {
        const data = this.samples(from, count);
        this.post({ type: 'restart', first, samples: data, generation: this.generation }, [data.buffer]);
        return;
      }
      for (const node of this.sources) node.stop();
      this.sources.clear();
      this.nextStart = 0;
      if (count > 0) this.play(first, from, count);
    },
    hold(held) {
      if (held === this.held) return;
      const now = performance.now();
      if (this.silent) {
        if (held) this.wallSample = this.heardAt(now);
        this.wallAt = this.pageTime(now);
      }
      // The worklet goes back to the sample heard now: what it played after that is played again.
      const heard = held && this.node && !this.silent ? Math.floor(this.heardAt(now)) : NaN;
      this.held = held;
      if (!this.context || this.silent) return;
      if (this.node) this.post({ type: 'hold', held, at: heard });
      else if (held) this.context.suspend(); else this.context.resume();
    },
    volume(v) {
      const gain = v / 99;
      if (this.node) this.post({ type: 'volume', gain });
      else if (this.gainNode) this.gainNode.gain.value = gain;
    },
    // The page's own clock at page time t, less the main thread's holds: a gap of over a quarter
    // second between two questions (a long task, a hidden tab) counts as one frame, so that
    // after a stall the picture goes on from where it stood instead of leaping ahead of a sound
    // that ran dry meanwhile.
    pageTime(t) {
      if (this.seenAt && t - this.seenAt > 250) this.skipped += t - this.seenAt - 1000 / 60;
      this.seenAt = Math.max(this.seenAt, t);
      return t - this.skipped;
    },
    // On the page's clock: the sample heard at page time t.
    onPage(t) { return this.wallSample + Math.max(0, this.pageTime(t) - this.wallAt) * rate / 1000; },
    // The demo's sample heard at page time t.
    heardAt(t) {
      if (this.silent) return this.held ? this.wallSample : this.onPage(t);
      const frame = Page.clock.frameAt(this.context, t);
      let found = null;
      if (frame !== null) {
        for (let i = this.marks.length - 1; i >= 0; --i) {
          if (this.marks[i].frame <= frame) { found = this.marks[i]; break; }
        }
      }
      if (found && found.sample >= 0) {
        const scale = found.scale || 1;
        const into = (frame - found.frame) / scale;
        // A worklet's mark of a full quantum holds until its next, due within `told` frames; past
        // that its news is late (the main thread was held up) and the sound may have run dry.
        const end = found.filled < 128 || found.scale ? found.filled : told;
        this.last = found.sample + Math.min(into, end);
        this.onPageClock = false;
      } else if (frame === null || found && !this.held) {
        // No clock of the context can be trusted now, or the sound ran dry (the main thread was
        // held up longer than the sound queued ahead): the page's clock, on from the sample heard
        // last, so that the engine renders on and the sound comes back.
        if (!this.onPageClock) {
          this.onPageClock = true;
          this.wallSample = this.last;
          this.wallAt = this.pageTime(t);
        }
        if (!this.held) this.last = this.onPage(t);
      }
      return this.last;
    },
    // While silent: the buffers rendered ahead, those of the last second before the sample heard
    // dropped.
    keep(first, data) {
      this.kept.push({ first, data });
      const heard = this.heardAt(performance.now());
      while (this.kept.length > 1 && this.kept[0].first + this.kept[0].data.length < heard - rate) this.kept.shift();
    },
    // The sound stops being played (or never started): the page's clock goes on from the sample
    // heard now.
    goSilent() {
      if (this.silent) return;
      const now = performance.now();
      this.wallSample = this.heardAt(now);
      this.wallAt = this.pageTime(now);
      this.silent = true;
      this.kept = [];
      ++this.generation;
      this.marks = [];
      if (this.node) this.post({ type: 'restart', first: 0, samples: new Float32Array(0), generation: this.generation });
      for (const node of this.sources) node.stop();
      this.sources.clear();
    },
    // Whether the context runs (a frozen clock is the clock check's to find).
    running() {
      const c = this.context;
      return !!c && c.state === 'running' && c.currentTime > 0;
    },
    // The context runs: the sound joins at the sample heard now, from the buffers kept.
    join() {
      if (!this.silent || !this.context || !this.running()) return false;
      const now = performance.now();
      const at = Math.floor(this.heardAt(now));
      const parts = this.kept.filter((k) => k.first + k.data.length > at);
      const total = parts.reduce((n, k) => n + k.data.length, 0) - (parts.length ? Math.max(0, at - parts[0].first) : 0);
      const data = new Float32Array(Math.max(0, total));
      let to = 0;
      for (const k of parts) {
        const from = Math.max(0, at - k.first);
        data.set(k.data.subarray(from), to);
        to += k.data.length - from;
      }
      const first = parts.length ? Math.max(at, parts[0].first) : at;
      this.silent = false;
      this.kept = [];
      this.last = first;
      Page.clock.reset();
      ++this.generation;
      this.marks = [];
      const held = this.held;
      if (this.node) {
        this.post({ type: 'restart', first, samples: data, generation: this.generation }, [data.buffer]);
        this.post({ type: 'hold', held });
      } else {
        this.nextStart = 0;
        if (data.length) {
          const buffer = this.context.createBuffer(1, data.length, rate);
          buffer.getChannelData(0).set(data);
          const node = this.context.createBufferSource();
          node.buffer = buffer;
          node.connect(this.gainNode);
          node.onended = () => this.sources.delete(node);
          this.sources.add(node);
          const start = this.context.currentTime + 0.02;
          node.start(start);
          this.nextStart = start + data.length / rate;
          this.mark({ frame: Math.round(start * this.context.sampleRate), sample: first, filled: data.length,
                      scale: this.context.sampleRate / rate, generation: this.generation });
        }
      }
      return true;
    },
    silence() {
      ++this.generation;
      this.marks = [];
      this.kept = [];
      if (this.node) this.post({ type: 'restart', first: 0, samples: new Float32Array(0), generation: this.generation });
      for (const node of this.sources) node.stop();
      this.sources.clear();
      this.hold(true);
    },
  };
})();
