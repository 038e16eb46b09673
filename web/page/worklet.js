// The sound's last step, on the audio rendering thread: plays the buffers the engine rendered
// ahead, in order, with the volume as a gain. Held (a pause, a hidden tab), it goes back to the
// sample the page says was heard, from the sound it played last, so that what was still on its
// way to the listener is played again when it goes on. It tells the page where the sound stands at a
// quantum's first frame whenever that does not follow on from what it told before (a start, a
// seek, a pause, a gap), and every 4096 frames. The build embeds this file in the page (as
// Page.workletSource), which loads it from a blob: the site stays three files.
class MorlavexFeed extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.next = 0;
    this.gain = 1;
    this.held = true;
    this.generation = 0;
    this.expect = NaN;
    this.told = -1e12;
    // The sound played last, by sample number (modulo its length), from `since` on.
    this.played = new Float32Array(32768);
    this.since = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'play') {
        if (m.generation === this.generation) this.chunks.push(m.samples);
      } else if (m.type === 'restart') {
        this.generation = m.generation;
        this.chunks = m.samples.length ? [m.samples] : [];
        this.offset = 0;
        this.next = m.first;
        this.since = m.first;
        this.expect = NaN;
      } else if (m.type === 'hold') {
        this.held = m.held;
        if (m.held) this.back(m.at);
      } else if (m.type === 'volume') {
        this.gain = m.gain;
      }
    };
  }
  back(at) {
    const size = this.played.length;
    if (!(at >= Math.max(this.since, this.next - size) && at < this.next)) return;
    const again = new Float32Array(this.next - at);
    for (let i = 0; i < again.length; ++i) again[i] = this.played[(at + i) % size];
    if (this.chunks.length > 0) this.chunks[0] = this.chunks[0].subarray(this.offset);
    this.offset = 0;
    this.chunks.unshift(again);
    this.next = at;
    this.expect = NaN;
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    const first = this.next;
    let filled = 0;
    while (!this.held && filled < n && this.chunks.length > 0) {
      const c = this.chunks[0];
      const take = Math.min(n - filled, c.length - this.offset);
      const size = this.played.length;
      for (let k = 0; k < take; ++k) {
        out[filled + k] = c[this.offset + k] * this.gain;
        this.played[(first + filled + k) % size] = c[this.offset + k];
      }
      filled += take;
      this.offset += take;
      if (this.offset >= c.length) { this.chunks.shift(); this.offset = 0; }
    }
    out.fill(0, filled);
    this.next += filled;
    const sample = filled > 0 ? first : -1;
    if (sample !== this.expect || filled < n && filled > 0 || currentFrame - this.told >= 4096) {
      this.port.postMessage({ frame: currentFrame, sample, filled, generation: this.generation });
      this.told = currentFrame;
    }
    this.expect = filled === n ? first + n : filled === 0 ? -1 : NaN;
    return true;
  }
}
registerProcessor('morlavex-feed', MorlavexFeed);
