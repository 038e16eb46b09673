// Gamepads, through the Gamepad API's standard mapping: a button acts once as it goes down, as a
// key does, by the engine's one table of keys and buttons (web_pad_button). The API has no events
// for buttons, so the pads are read at every animation frame of the live demo.
Page.gamepad = (() => {
  'use strict';
  const call = Page.call;
  const held = new Map();  // a pad's index: which of its buttons were down at the last look

  return {
    poll() {
      const pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (const pad of pads) {
        if (!pad || pad.mapping !== 'standard') continue;
        const before = held.get(pad.index) || [];
        const now = Array.from(pad.buttons, (b) => b.pressed);
        let acted = false;
        for (let i = 0; i < now.length; ++i) {
          if (now[i] && !before[i] && call('web_pad_button', 'string', ['number'], [i]) !== 'none') acted = true;
        }
        held.set(pad.index, now);
        if (acted) {
          Page.controls.wake();
          Page.live.poke();
        }
      }
    },
  };
})();
