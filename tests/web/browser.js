// What the web tests share: the built folder served by Python's plain static server (as
// ./run.sh --web serves it), the browser engines (Debian's Chromium and Firefox ESR, headless,
// driven by puppeteer-core: Chromium over its DevTools protocol, Firefox over WebDriver BiDi),
// and a sound server of their own (PulseAudio with a null sink) for tests that need one.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const zlib = require('zlib');

const chromium = process.env.MORLAVEX_CHROMIUM || '/usr/bin/chromium';
const firefox = process.env.MORLAVEX_FIREFOX || '/usr/bin/firefox-esr';

// The engines, one entry each: the program that must be there (else the test is skipped), how a
// browser is launched headless with a fresh profile (resolving to a puppeteer-like Browser), and
// what its driver can do beyond the common ground (pages, evaluate, clicks, keys, viewport):
//   trace     the browser's own trace of the main thread (page.tracing)
//   intercept requests held and failed (page.setRequestInterception)
//   contexts  a second, fresh profile in the same browser (browser.createBrowserContext)
//   media     emulated media features (page.emulateMediaFeatures)
//   touch     a touch screen (setViewport's hasTouch, page.tap, page.touchscreen)
//   sound     Web Audio reaches an output without a sound server (else the test starts one)
//   closeSound a page's audio contexts are closed before the page (see closeSoundFirst)
// `sound`: launch flag that lets Web Audio start without a click (the tests click anyway where a
// viewer would). Adding an engine: an entry here and its name in tests/web.cmake's list.
const puppeteerLaunch = (options) => puppeteer.launch(options);
const engines = {
  chromium: {
    executable: chromium,
    features: ['trace', 'intercept', 'contexts', 'media', 'touch', 'sound'],
    launch: (profile, extraArgs, env) => puppeteerLaunch({
      executablePath: chromium,
      headless: true,
      userDataDir: profile,
      env,
      args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--disable-quic', '--mute-audio', ...extraArgs],
    }),
  },
  firefox: {
    executable: firefox,
    features: ['intercept', 'contexts', 'touch', 'closeSound'],
    launch: (profile, extraArgs, env) => puppeteerLaunch({
      browser: 'firefox',
      protocolTimeout: 60000,
      executablePath: firefox,
      headless: true,
      userDataDir: profile,
      env,
      args: extraArgs.filter((a) => !a.startsWith('--autoplay-policy')),
      extraPrefsFirefox: {
        'media.autoplay.default': 0,
        'media.autoplay.block-webaudio': !extraArgs.includes('--autoplay-policy=no-user-gesture-required'),
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
      },
    }),
  },
};
// WebKit (WebKitGTK's MiniBrowser under WebKitWebDriver, in an Xvfb display) through our own
// WebDriver adapter, tests/web/webkit.js.
// (contexts: a second MiniBrowser; media: matchMedia answered by a script before the page's;
// touch: WebKitGTK's driver delivers a touch as a mouse pointer.)
engines.webkit = { executable: '/usr/bin/WebKitWebDriver', features: ['contexts', 'media', 'touch'],
                   launch: (...a) => require('./webkit').launch(...a) };
const engineNames = Object.keys(engines);
const has = (engine, feature) => engines[engine].features.includes(feature);

// Every test script's arguments: the engine first, then its own. An unknown engine is an error;
// an engine whose program is missing skips the test (status 77, as ctest is told).
function engineArgs(usage) {
  const [engine, ...rest] = process.argv.slice(2);
  if (!engines[engine]) {
    console.error(`usage: node ${path.basename(process.argv[1])} ENGINE ${usage}  (ENGINE: ${engineNames.join(', ')})`);
    process.exit(2);
  }
  if (!fs.existsSync(engines[engine].executable)) {
    console.log(`${engine}: ${engines[engine].executable} is missing (scripts/packages-test.txt): skipped`);
    process.exit(77);
  }
  return [engine, ...rest];
}

// A sound server of the test's own: PulseAudio with one null sink, in a temporary runtime folder,
// never left running. Resolves to { env (for the browser), stop }.
function soundServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morlavex-pulse-'));
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, HOME: dir, PULSE_SERVER: `unix:${dir}/pulse/native` };
  const server = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--disallow-exit', '--use-pid-file=no',
                                      '--load=module-native-protocol-unix', '--load=module-null-sink sink_name=nul',
                                      '--load=module-always-sink'],
                       { env, stdio: 'ignore' });
  const stop = () => {
    server.kill('SIGTERM');
    setTimeout(() => fs.rmSync(dir, { recursive: true, force: true }), 500);
  };
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      // Ready once it answers with its sink listed: a browser that connects while the server
      // still loads its modules may wait on it for good.
      if (fs.existsSync(`${dir}/pulse/native`) &&
          spawnSync('pactl', ['list', 'short', 'sinks'], { env, encoding: 'utf8', timeout: 5000 }).stdout.includes('nul'))
        return resolve({ env, stop });
      if (server.exitCode !== null || Date.now() - started > 15000) {
        stop();
        return reject(new Error('the sound server did not start'));
      }
      setTimeout(poll, 100);
    };
    poll();
  });
}

// The environment for a browser that has no sound server: none named, none to be found.
function noSoundEnv() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morlavex-nosound-'));
  return { ...process.env, XDG_RUNTIME_DIR: dir, PULSE_SERVER: `unix:${dir}/none` };
}

// Serves dir on a free loopback port; resolves to { url, stop }.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the static server did not start: ' + out)), 20000);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill('SIGTERM') });
      }
    });
    server.stderr.on('data', () => {});  // one line per request
    server.on('exit', (code) => reject(new Error('the static server ended with ' + code)));
  });
}

// Serves dir as many web servers do, every file gzip-compressed (its Content-Length the
// compressed size); resolves to { url, stop }.
function serveCompressed(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const body = zlib.gzipSync(fs.readFileSync(file));
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Content-Encoding': 'gzip', 'Content-Length': body.length });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() }));
  });
}

// A headless browser of the engine (default Chromium) with a fresh profile; extra flags
// appended; env the browser's environment (a sound server's, or none).
async function launch(extraArgs = [], engine = 'chromium', env = process.env) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `morlavex-${engine}-`));
  const browser = await engines[engine].launch(profile, extraArgs, env);
  if (has(engine, 'closeSound')) closeSoundFirst(browser);
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Every page's audio contexts closed, and their closing waited for, before the page is: Firefox's
// sound (over its audio process to PulseAudio) could leave the next page's main thread waiting
// for good when a page went with its output stream still open.
function closeSoundFirst(browser) {
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => {
    const page = await newPage(...args);
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      const made = [];
      window.__closeSound = () => Promise.all(made.map((c) => (c.state === 'closed' ? null : c.close().catch(() => {}))));
      window.AudioContext = new Proxy(Real, {
        construct(target, args, newTarget) {
          const c = Reflect.construct(target, args, newTarget);
          made.push(c);
          return c;
        },
      });
    });
    const close = page.close.bind(page);
    page.close = async (...closeArgs) => {
      await Promise.race([page.evaluate(() => window.__closeSound && window.__closeSound()).catch(() => {}),
                          new Promise((r) => setTimeout(r, 3000))]);
      return close(...closeArgs);
    };
    return page;
  };
}

// Collects what the page reports as errors: console errors, uncaught exceptions, failed requests.
function watchErrors(page) {
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('exception: ' + e.message));
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  return errors;
}

// Checks printed as they are made; finish() prints how many failed and exits, with 1 on any.
function checklist() {
  const failures = [];
  const check = (ok, text) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${text}`);
    if (!ok) failures.push(text);
  };
  const finish = () => {
    console.log(`${failures.length === 0 ? 'passed' : 'failed'}: ${failures.length} failure(s)`);
    process.exit(failures.length === 0 ? 0 : 1);
  };
  return { check, finish };
}

// Serves the site and launches the engine's browser (with extra flags), runs body(browser, url),
// and closes both whatever happens; an exception ends the test with status 1. env: the browser's
// environment; by default the test's own, with a sound server of the test's own for an engine
// that has no sound output without one.
function withBrowser(site, flags, body, engine = 'chromium', env = null) {
  const run = async () => {
    const sound = env || has(engine, 'sound') ? null : await soundServer();
    const server = await serve(site);
    try {
      const { browser, close } = await launch(flags, engine, env || (sound ? sound.env : process.env));
      try {
        return await body(browser, server.url);
      } finally {
        await close();
      }
    } finally {
      server.stop();
      if (sound) sound.stop();
    }
  };
  return run().catch((e) => {
    console.error(e);
    if (has(engine, 'closeSound') && /timed out|Waiting failed/.test(String(e)) && !process.env.MORLAVEX_WEB_AGAIN) {
      // Firefox's sound (its audio process's client of PulseAudio) now and then stops answering
      // when a page opens its output, and the page's main thread waits with it (seen here in
      // about one launch of four on a busy machine). Such a run says nothing of the page: it is
      // run once more, afresh, and that run's result is the test's.
      console.log(`${engine} stopped answering (${String(e).split('\n')[0]}): the test runs once more`);
      const again = spawnSync(process.execPath, process.argv.slice(1), { stdio: 'inherit', env: { ...process.env, MORLAVEX_WEB_AGAIN: '1' } });
      process.exit(again.status === null ? 1 : again.status);
    }
    process.exit(1);
  });
}

// The bytes of a WAV file's data chunk, and its 16-bit samples.
function wavData(file) {
  const data = fs.readFileSync(file);
  let at = 12;
  while (at + 8 <= data.length) {
    const id = data.toString('latin1', at, at + 4);
    const size = data.readUInt32LE(at + 4);
    if (id === 'data') return data.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error(file + ': no data chunk');
}
function wavSamples(file) {
  const bytes = wavData(file);
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

module.exports = { serve, serveCompressed, launch, watchErrors, checklist, withBrowser, wavData, wavSamples,
                   engines, engineNames, engineArgs, has, soundServer, noSoundEnv };
