// Captions as text: the engine's caption of the moment shown, in a live region over the picture,
// turned on and off with the CC button or the captions key.
Page.captions = (() => {
  'use strict';
  const $ = Page.$;
  const call = Page.call;
  let shownText = '';
  const captions = {
    on: false,
    show(text) {
      if (text === shownText) return;
      shownText = text;
      $('captions').textContent = text;
    },
    set(on) {
      captions.on = on;
      $('captions').hidden = !on;
      $('cc').setAttribute('aria-pressed', on ? 'true' : 'false');
      if (!on) captions.show('');
    },
    toggle() { captions.set(!captions.on); },
    // Each frame while they are on.
    update() { if (captions.on) captions.show(call('web_captions_now', 'string', [], [])); },
  };
  return captions;
})();
