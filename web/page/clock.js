// The audio clock: which frame of the audio context's output the listener hears at a moment of
// the page's clock (milliseconds of performance.now()).
Page.clock = (() => {
  'use strict';
  return {
    // The audio clock's frame heard at page time t.
    frameAt(c, t) {
      const ts = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
      if (ts && ts.contextTime > 0 && ts.performanceTime > 0)
        return (ts.contextTime + (t - ts.performanceTime) / 1000) * c.sampleRate;
      return (c.currentTime - (c.outputLatency || 0) - (c.baseLatency || 0)) * c.sampleRate;
    },
  };
})();
