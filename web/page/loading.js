// Loading the engine's module (Module.instantiateWasm): a progress bar while it downloads, and
// on failure a message and a retry, not a black page.
Page.loading = (() => {
  'use strict';
  const $ = Page.$;
  return {
    instantiateWasm(imports, done) {
      const progress = $('progress');
      const loadedText = $('loaded');
      const fail = (why) => {
        $('loading').hidden = true;
        $('why').textContent = 'The demo could not be loaded: ' + why + '.';
        $('failed').hidden = false;
      };
      const attempt = async () => {
        $('failed').hidden = true;
        $('loading').hidden = false;
        try {
          const response = await fetch('morlavex.wasm', { cache: 'default' });
          if (!response.ok) throw new Error('HTTP ' + response.status);
          // A server that compresses the download gives the compressed length, while the body
          // reads as the bytes it unpacks to: then there is no share of it to show.
          const encoding = response.headers.get('content-encoding');
          const total = encoding && encoding !== 'identity' ? 0 : Number(response.headers.get('content-length')) || 0;
          let bytes;
          if (response.body && total > 0) {
            const reader = response.body.getReader();
            const chunks = [];
            let at = 0;
            for (;;) {
              const part = await reader.read();
              if (part.done) break;
              chunks.push(part.value);
              at += part.value.length;
              progress.value = Math.min(1, at / total);
              loadedText.textContent = 'loading ' + Math.min(100, Math.floor(100 * at / total)) + ' %';
            }
            bytes = new Uint8Array(at);
            let to = 0;
            for (const c of chunks) {
              bytes.set(c, to);
              to += c.length;
            }
          } else {
            bytes = new Uint8Array(await response.arrayBuffer());
          }
          const result = await WebAssembly.instantiate(bytes, imports);
          done(result.instance, result.module);
        } catch (e) {
          fail(e && e.message ? e.message : String(e));
        }
      };
      $('retry').addEventListener('click', attempt);
      attempt();
      return {};
    },
  };
})();
