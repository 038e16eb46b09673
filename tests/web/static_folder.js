// The built folder is a static site: exactly index.html, morlavex.js and morlavex.wasm, served by
// Python's plain http.server with no special headers, and the page asks for nothing else (no
// other file, no other host) to run.
// Usage: node static_folder.js ENGINE SITE_DIR
'use strict';
const fs = require('fs');
const { serve, launch, watchErrors, checklist, engineArgs } = require('./browser');

const [engine, site] = engineArgs('SITE_DIR');
const { check, finish } = checklist();

(async () => {
  const files = fs.readdirSync(site).sort();
  check(JSON.stringify(files) === JSON.stringify(['index.html', 'morlavex.js', 'morlavex.wasm']),
        `the folder holds index.html, morlavex.js and morlavex.wasm (${files.join(', ')})`);
  const server = await serve(site);
  const { browser, close } = await launch([], engine);
  try {
    for (const [name, type] of [['', 'text/html'], ['morlavex.js', 'javascript'], ['morlavex.wasm', 'application/wasm']]) {
      const response = await fetch(server.url + name);
      const got = response.headers.get('content-type') || '';
      check(response.ok && got.includes(type), `/${name} is served as ${got}`);
    }
    const page = await browser.newPage();
    const errors = watchErrors(page);
    const requested = [];
    page.on('request', (r) => requested.push(r.url()));
    await page.goto(server.url + '?capture=50');
    await page.waitForFunction('window.morlavex && window.morlavex.next');
    const first = await page.evaluate(() => window.morlavex.next());
    check(first.frame === 0 && first.elapsed_ms === 0, `the page runs (frame ${first.frame} at ${first.elapsed_ms} ms)`);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    check(!isolated, 'it needs no cross-origin isolation headers (the page is not isolated and runs)');
    const foreign = requested.filter((u) => !u.startsWith(server.url) && !u.startsWith('data:'));
    const names = [...new Set(requested.filter((u) => u.startsWith(server.url)).map((u) => new URL(u).pathname))].sort();
    check(foreign.length === 0, `no request leaves the site${foreign.length ? ': ' + foreign.join(', ') : ''}`);
    check(JSON.stringify(names) === JSON.stringify(['/', '/morlavex.js', '/morlavex.wasm']), `the page loads ${names.join(', ')}`);
    check(errors.length === 0, `no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
  } finally {
    await close();
    server.stop();
  }
  finish();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
