// The sound: the buffers the engine renders ahead, fed to the AudioWorklet (or, without one,
// scheduled as buffer sources), and which sample of the demo's sound the listener hears now.
// `marks` says, for frames of the audio clock, which sample of the demo's sound plays there:
// { frame, sample, filled, generation } from the worklet (or from the buffers scheduled, without
// one). The audio clock (Page.clock) says which frame is heard at a moment of the page's clock.
// After a restart (a seek) the marks of the sound before it no longer count: until the worklet
// tells where the new sound is, the listener is taken to be at its first sample. Without Web
// Audio, the page's clock alone.
Page.sound = (() => {
  'use strict';
  const rate = Page.rate;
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
    wallSample: 0,        // without Web Audio: the sample heard at wallAt
    wallAt: 0,
    async open() {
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
      this.wallAt = performance.now();
      if (!this.context) return;
      ++this.generation;
      this.marks = [];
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
      this.held = held;
      if (!this.context) {
        const now = performance.now();
        if (held) this.wallSample = this.heardAt(now);
        this.wallAt = now;
        return;
      }
      if (this.node) this.post({ type: 'hold', held });
      else if (held) this.context.suspend(); else this.context.resume();
    },
    volume(v) {
      const gain = v / 99;
      if (this.node) this.post({ type: 'volume', gain });
      else if (this.gainNode) this.gainNode.gain.value = gain;
    },
    // The demo's sample heard at page time t.
    heardAt(t) {
      if (!this.context) return this.held ? this.wallSample : this.wallSample + Math.max(0, t - this.wallAt) * rate / 1000;
      const frame = Page.clock.frameAt(this.context, t);
      let found = null;
      for (let i = this.marks.length - 1; i >= 0; --i) {
        if (this.marks[i].frame <= frame) { found = this.marks[i]; break; }
      }
      if (found && found.sample >= 0) {
        const scale = found.scale || 1;
        const into = (frame - found.frame) / scale;
        const end = found.filled < 128 || found.scale ? found.filled : Infinity;
        this.last = found.sample + Math.min(into, end);
      }
      return this.last;
    },
    silence() {
      ++this.generation;
      this.marks = [];
      if (this.node) this.post({ type: 'restart', first: 0, samples: new Float32Array(0), generation: this.generation });
      for (const node of this.sources) node.stop();
      this.sources.clear();
      this.hold(true);
    },
  };
})();
