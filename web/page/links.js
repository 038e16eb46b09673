// Links to a moment: the page's address with #t=2:50 (or #t=170, seconds) or a scene's name
// (#gallery) starts there; the link button copies the address of the moment shown.
Page.links = (() => {
  'use strict';
  const call = Page.call;
  const tenths = Page.tenths;
  return {
    // The frame the address names; 0 for none.
    linkedFrame() {
      let hash;
      try {
        hash = decodeURIComponent(location.hash.replace(/^#/, ''));
      } catch (e) {
        return 0;  // not a link the page made (a stray % escape): the start
      }
      if (!hash) return 0;
      const time = /^t=(.+)$/.exec(hash);
      const frame = time ? call('web_frame_of', 'number', ['string', 'number'], [time[1], 1])
                         : call('web_frame_of', 'number', ['string', 'number'], [hash, 0]);
      return frame > 0 ? frame : 0;
    },
    // A link to the moment shown: the page's address with #t=m:ss.s.
    copy() {
      const url = location.href.replace(/#.*$/, '') + '#t=' + tenths(Module._web_live_time_ms());
      const done = () => Page.controls.toast('link copied: ' + url);
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(url).then(done, () => Page.controls.toast(url));
      } else {
        Page.controls.toast(url);
      }
    },
  };
})();
