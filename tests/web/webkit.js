// WebKit (the engine of Safari) for the web tests: Debian's WebKitGTK, its MiniBrowser driven by
// WebKitWebDriver over classic W3C WebDriver (plain HTTP and JSON), in an Xvfb display of its own.
// puppeteer cannot drive WebKitGTK, so this file gives the tests what they use of a puppeteer
// browser and page: newPage, goto, evaluate with arguments, waitForFunction, a script run before
// the page's own (evaluateOnNewDocument: WebDriver has none, so every page is loaded through a
// small proxy that puts the scripts at the top of each HTML document), click, tap, keys, the mouse
// and the touch screen, the window's size, screenshots, and the events watchErrors listens to.
// Everything started here (Xvfb, the driver and the browser it starts, the proxy, a temporary
// profile) is stopped by close(), and at the latest when the test's process exits.
'use strict';
const { spawn } = require('child_process');
const EventEmitter = require('events');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const zlib = require('zlib');

const driverBinary = process.env.MORLAVEX_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';

// MiniBrowser is installed beside the WebKitGTK library, in a folder named after its API version.
function miniBrowser() {
  if (process.env.MORLAVEX_MINIBROWSER) return process.env.MORLAVEX_MINIBROWSER;
  for (const lib of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    if (!fs.existsSync(lib)) continue;
    for (const dir of fs.readdirSync(lib).filter((d) => /^webkit2?gtk-\d/.test(d)).sort().reverse()) {
      const binary = path.join(lib, dir, 'MiniBrowser');
      if (fs.existsSync(binary)) return binary;
    }
  }
  return null;
}

// Process groups started here, killed when the test's process exits whatever way it ends.
const groups = new Set();
process.on('exit', () => {
  for (const pid of groups) {
    try { process.kill(-pid, 'SIGKILL'); } catch (e) { /* gone already */ }
  }
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    console.error(`webkit: ${signal}: the browser stopped`);
    process.exit(1);
  });
}
function startGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  groups.add(child.pid);
  child.on('exit', () => groups.delete(child.pid));
  return child;
}
function stopGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      try { process.kill(-child.pid, 'SIGKILL'); } catch (e) { /* gone already */ }
      resolve();
    }, 3000);
    child.once('exit', () => {
      clearTimeout(timer);
      // What the group's leader left behind (the browser's own processes).
      try { process.kill(-child.pid, 'SIGKILL'); } catch (e) { /* none left */ }
      resolve();
    });
    try { process.kill(-child.pid, 'SIGTERM'); } catch (e) { resolve(); }
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// An X display of our own: Xvfb picks a free display number and tells it on a pipe.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = startGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp', '-noreset'],
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    let errors = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start: ' + errors)), 20000);
    x.stderr.on('data', (c) => { errors += c; });
    x.stdio[3].on('data', (c) => {
      said += c;
      if (said.includes('\n')) {
        clearTimeout(timer);
        resolve({ display: ':' + said.trim(), process: x });
      }
    });
    x.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// One WebDriver command; resolves to its value, rejects with the driver's error.
function command(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : JSON.stringify(body);
    const headers = data ? { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(data) } : {};
    const request = http.request({ host: '127.0.0.1', port, method, path: route, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => {
        let reply = {};
        try { reply = JSON.parse(Buffer.concat(chunks).toString('utf8') || '{}'); } catch (e) { /* not JSON */ }
        const value = reply.value === undefined ? null : reply.value;
        if (response.statusCode >= 400 || (value && value.error)) {
          const e = new Error(`WebDriver ${method} ${route}: ${value ? `${value.error}: ${value.message}` : response.statusCode}`);
          e.webdriver = value && value.error;
          reject(e);
        } else {
          resolve(value);
        }
      });
    });
    request.on('error', reject);
    if (data) request.write(data);
    request.end();
  });
}

// Put before everything else in each document: the scripts the test asked for, after a watch on
// the page's errors (console.error, uncaught exceptions and rejections), which the adapter reads
// with every call it makes into the page.
const errorWatch = `(() => {
  const errors = [];
  Object.defineProperty(window, '__morlavexErrors', { value: errors });
  const error = console.error;
  console.error = function (...args) { errors.push(['console', args.map(String).join(' ')]); return error.apply(this, args); };
  addEventListener('error', (e) => errors.push(['pageerror', e.message || String(e.error)]));
  addEventListener('unhandledrejection', (e) => errors.push(['pageerror', 'unhandled rejection: ' + (e.reason && e.reason.message || e.reason)]));
})();`;

// The proxy in front of the test's server: passes everything through, puts the scripts at the
// top of HTML documents, and reports each request, each failed one and each status of 400 or
// more (so the adapter sees the requests to the test's server only, not those to other hosts).
function startProxy(target, scripts, emit) {
  const to = new URL(target);
  const server = http.createServer((request, response) => {
    // Told as the test's server's addresses, which the test knows.
    const address = new URL(request.url, target).href;
    emit('request', { url: () => address });
    const upstream = http.request({ host: to.hostname, port: to.port, method: request.method, path: request.url,
                                    headers: { ...request.headers, host: to.host, 'accept-encoding': 'identity' } }, (reply) => {
      if (reply.statusCode >= 400) emit('response', { status: () => reply.statusCode, url: () => address });
      const type = String(reply.headers['content-type'] || '');
      if (!type.startsWith('text/html')) {
        response.writeHead(reply.statusCode, reply.headers);
        reply.pipe(response);
        return;
      }
      const chunks = [];
      reply.on('data', (c) => chunks.push(c));
      reply.on('end', () => {
        const tags = [errorWatch, ...scripts()].map((s) => `<script>${s.replace(/<\/script/gi, '<\\/script')}</script>`).join('');
        // A compressed document is compressed again as it came.
        const gzip = reply.headers['content-encoding'] === 'gzip';
        const html = (gzip ? zlib.gunzipSync(Buffer.concat(chunks)) : Buffer.concat(chunks)).toString('utf8');
        const at = html.search(/<head[^>]*>/i);
        const text = at < 0 ? tags + html : html.replace(/<head[^>]*>/i, (m) => m + tags);
        const body = gzip ? zlib.gzipSync(text) : Buffer.from(text);
        const headers = { ...reply.headers, 'content-length': body.length, 'cache-control': 'no-store' };
        delete headers['transfer-encoding'];
        response.writeHead(reply.statusCode, headers);
        response.end(body);
      });
    });
    upstream.on('error', () => {
      emit('requestfailed', { url: () => address });
      response.destroy();
    });
    request.pipe(upstream);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ origin: `http://127.0.0.1:${server.address().port}`, stop: () => server.close() }));
  });
}

// WebDriver's codes for the keys the tests press by their puppeteer names.
const keyCodes = {
  Space: ' ', Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Backspace: '\uE003',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Minus: '-', Equal: '=', Period: '.', Comma: ',', Home: '\uE011', End: '\uE010',
};
function keyCode(name) {
  if (keyCodes[name]) return keyCodes[name];
  if (/^Key[A-Z]$/.test(name)) return name.slice(3).toLowerCase();
  if (/^Digit\d$/.test(name)) return name.slice(5);
  if ([...name].length === 1) return name;
  throw new Error(`webkit: no WebDriver code for the key ${name}`);
}

// A function and its arguments as a script for WebDriver's asynchronous execute: its result (or
// a promise's) comes back with the page's errors since the last call.
function asyncScript(fn, args) {
  const body = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
  return {
    script: `const done = arguments[arguments.length - 1];
const errors = () => (window.__morlavexErrors ? window.__morlavexErrors.splice(0) : []);
try {
  Promise.resolve((${body})(...${JSON.stringify(args)}))
    .then((value) => done({ value: value === undefined ? null : value, errors: errors() }),
          (e) => done({ thrown: String(e) + (e && e.stack ? "\\n" + e.stack : ""), errors: errors() }));
} catch (e) { done({ thrown: String(e) + (e && e.stack ? "\\n" + e.stack : ""), errors: errors() }); }`,
    args: [],
  };
}

class Page extends EventEmitter {
  constructor(browser, handle) {
    super();
    this.browser = browser;
    this.handle = handle;
    this.initScripts = [];
    const emit = (type, what) => this.emit(type, what);
    this.keyboard = { press: (key) => this.press(key) };
    const at = (x, y) => ({ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y) });
    this.mouse = {
      move: (x, y) => this.pointer('mouse', [at(x, y)]),
      click: (x, y) => this.pointer('mouse', [at(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]),
    };
    this.touchscreen = { tap: (x, y) => this.tapAt(x, y) };
    this.emitFromPage = emit;
  }

  async call(method, route, body) {
    await this.browser.select(this.handle);
    return this.browser.call(method, route, body);
  }

  async goto(url) {
    const address = new URL(url);
    const origin = await this.browser.proxyFor(address.origin);
    await this.browser.withScripts(this, () => this.call('POST', '/url', { url: origin + address.pathname + address.search + address.hash }));
  }

  evaluateOnNewDocument(fn, ...args) {
    this.initScripts.push(typeof fn === 'function' ? `(${fn})(...${JSON.stringify(args)});` : String(fn));
  }

  // Media features as the page's matchMedia() answers them (WebDriver cannot set the browser's
  // own): in the documents loaded from now on.
  emulateMediaFeatures(features) {
    this.initScripts.push(`(() => {
  const set = ${JSON.stringify(features.map((f) => [f.name, f.value]))};
  const matchMedia = window.matchMedia.bind(window);
  window.matchMedia = (query) => {
    const list = matchMedia(query);
    const asked = query.split(' ').join('');
    for (const [name, value] of set) {
      if (asked.startsWith('(' + name + ':') && asked.endsWith(')'))
        Object.defineProperty(list, 'matches', { value: asked.slice(name.length + 2, -1) === value });
    }
    return list;
  };
})();`);
  }

  async evaluate(fn, ...args) {
    const reply = await this.call('POST', '/execute/async', asyncScript(fn, args));
    for (const [type, text] of reply.errors || []) {
      if (type === 'console') this.emit('console', { type: () => 'error', text: () => text });
      else this.emit('pageerror', new Error(text));
    }
    if (reply.thrown !== undefined) throw new Error('evaluate: ' + reply.thrown);
    return reply.value;
  }

  // Polled in the page every animation frame (and at least every 100 ms) until truthy.
  async waitForFunction(fn, options = {}, ...args) {
    const timeout = options.timeout === undefined ? 30000 : options.timeout;
    const body = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    return this.evaluate(new Function(`return (timeout, args) => new Promise((resolve, reject) => {
  const test = ${body};
  const started = performance.now();
  const poll = () => {
    let value;
    try { value = test(...args); } catch (e) { reject(e); return; }
    if (value) { resolve(value); return; }
    if (timeout > 0 && performance.now() - started > timeout) { reject(new Error('waitForFunction timed out after ' + timeout + ' ms')); return; }
    setTimeout(poll, document.hidden ? 100 : 16);
  };
  poll();
})`)(), timeout, args);
  }

  async element(selector) {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }
  async click(selector) {
    const id = await this.element(selector);
    await this.call('POST', `/element/${id}/click`, {});
  }
  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }
  async centre(selector) {
    const box = await this.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, selector);
    if (!box) throw new Error(`webkit: no element ${selector}`);
    return box;
  }
  async tap(selector) {
    const { x, y } = await this.centre(selector);
    await this.tapAt(x, y);
  }

  // A press of a finger: a touch pointer where WebDriver can make one, else a mouse click there
  // (WebKitGTK's driver simulates only mouse and pen pointers; the page acts on pointer events
  // of any kind).
  async tapAt(x, y) {
    const at = { type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y) };
    const press = [at, { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 }, { type: 'pointerUp', button: 0 }];
    if (this.browser.touch !== false) {
      try {
        await this.pointer('touch', press);
        this.browser.touch = true;
        return;
      } catch (e) {
        if (this.browser.touch === true) throw e;
        this.browser.touch = false;
      }
    }
    await this.pointer('mouse', press);
  }
  async pointer(kind, actions) {
    await this.call('POST', '/actions', { actions: [{ type: 'pointer', id: kind, parameters: { pointerType: kind }, actions }] });
    await this.call('DELETE', '/actions');
  }
  async press(key) {
    const value = keyCode(key);
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
  }

  // The viewport (the page's inner size) made width x height: the window is sized to it, less
  // what its toolbar takes. A device scale cannot be set; touch and mobile are taken as given.
  async setViewport({ width, height }) {
    for (let tries = 0; tries < 3; ++tries) {
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      const rect = await this.call('GET', '/window/rect');
      await this.call('POST', '/window/rect', { width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
      await sleep(100);
    }
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    if (inner[0] !== width || inner[1] !== height) throw new Error(`webkit: the viewport is ${inner.join('x')}, not ${width}x${height}`);
  }
  async screenshot({ path: file } = {}) {
    const png = Buffer.from(await this.call('GET', '/screenshot'), 'base64');
    if (file) fs.writeFileSync(file, png);
    return png;
  }
  // The page in front, the others hidden: under Xvfb no window covers another, so the other
  // windows are minimized (their pages hidden, as a tab behind is) and this one restored.
  async bringToFront() {
    for (const p of this.browser.pages) {
      if (p === this) continue;
      await this.browser.select(p.handle);
      await this.browser.call('POST', '/window/minimize', {});
    }
    await this.browser.select(this.handle);
    const rect = await this.browser.call('GET', '/window/rect');
    await this.browser.call('POST', '/window/rect', { width: rect.width, height: rect.height });
  }
  async close() {
    await this.browser.closePage(this);
  }
}

// The browser: one WebDriver session (one MiniBrowser with a fresh profile) in one display.
class Browser {
  constructor(port, session, base) {
    this.port = port;
    this.session = session;
    this.base = base;          // the window the session opened with, kept so that the session lives on
    this.current = base;
    this.pages = new Set();
    this.proxies = new Map();  // test server's origin -> the proxy in front of it
    this.loading = null;       // the page whose scripts go into the document being loaded
    this.active = null;        // the page loaded last
  }

  call(method, route, body) { return command(this.port, method, `/session/${this.session}${route}`, body); }

  async select(handle) {
    if (this.current === handle) return;
    await command(this.port, 'POST', `/session/${this.session}/window`, { handle });
    this.current = handle;
  }

  async proxyFor(origin) {
    if (!this.proxies.has(origin)) {
      this.proxies.set(origin, await startProxy(origin, () => (this.loading ? this.loading.initScripts : []),
                                                (type, what) => this.active && this.active.emitFromPage(type, what)));
    }
    return this.proxies.get(origin).origin;
  }
  async withScripts(page, load) {
    this.loading = page;
    this.active = page;  // the page the requests from now on are told to
    try {
      return await load();
    } finally {
      this.loading = null;
    }
  }

  // A second browser with a fresh profile of its own (as a puppeteer browser context is).
  async createBrowserContext() {
    const home = fs.mkdtempSync(path.join(require('os').tmpdir(), 'morlavex-webkit-'));
    const other = await launch(home, this.extraArgs, this.env).catch((e) => {
      fs.rmSync(home, { recursive: true, force: true });
      throw e;
    });
    const close = other.close;
    other.close = async () => {
      await close();
      fs.rmSync(home, { recursive: true, force: true });
    };
    return other;
  }

  async newPage() {
    let handle = this.base;
    if ([...this.pages].some((p) => p.handle === this.base)) {
      handle = (await this.call('POST', '/window/new', { type: 'window' })).handle;
    }
    const page = new Page(this, handle);
    this.pages.add(page);
    await this.select(handle);
    await page.setViewport({ width: 800, height: 600 });  // as puppeteer's pages start
    return page;
  }

  async closePage(page) {
    if (!this.pages.delete(page)) return;
    if (page.handle === this.base) {
      await page.call('POST', '/url', { url: 'about:blank' });
      return;
    }
    await this.select(page.handle);
    await this.call('DELETE', '/window');
    this.current = null;
  }
}

// A MiniBrowser under a WebDriver session, in a fresh X display, with the fresh profile folder
// as its home. extraArgs: puppeteer's flags; --autoplay-policy=no-user-gesture-required lets Web
// Audio start without a click. env: the browser's environment (a sound server's, or none).
// Resolves to the browser; its close() stops everything started here.
async function launch(home, extraArgs = [], env = process.env) {
  const binary = miniBrowser();
  if (!binary) throw new Error('webkit: no MiniBrowser found (webkit2gtk-driver)');
  // The browser window's toolbar is made small, so that a phone-sized viewport fits the window.
  fs.mkdirSync(path.join(home, '.config', 'gtk-3.0'), { recursive: true });
  fs.writeFileSync(path.join(home, '.config', 'gtk-3.0', 'gtk.css'),
                   '* { min-width: 0; min-height: 0; padding: 0; margin: 0; font-size: 1px; }\n');
  let xvfb = null;
  let driver = null;
  let browser = null;
  const stop = async () => {
    if (browser) {
      for (const p of browser.proxies.values()) p.stop();
      await Promise.race([command(browser.port, 'DELETE', `/session/${browser.session}`).catch(() => {}), sleep(10000)]);
    }
    await stopGroup(driver);
    await stopGroup(xvfb);
  };
  try {
    const x = await startXvfb();
    xvfb = x.process;
    const port = await freePort();
    const browserEnv = { ...env, DISPLAY: x.display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
                         XDG_DATA_HOME: path.join(home, '.local', 'share'), XDG_CACHE_HOME: path.join(home, '.cache'),
                         GTK_THEME: 'Adwaita', NO_AT_BRIDGE: '1',
                         // Software compositing under Xvfb: a canvas scaled up costs less drawn without layers.
                         WEBKIT_DISABLE_COMPOSITING_MODE: process.env.WK_COMP || '1' };
    let driverOut = '';
    driver = startGroup(driverBinary, [`--port=${port}`], { env: browserEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    driver.stdout.on('data', (c) => { driverOut = (driverOut + c).slice(-4000); });
    driver.stderr.on('data', (c) => { driverOut = (driverOut + c).slice(-4000); });
    const started = Date.now();
    for (;;) {
      try {
        const status = await command(port, 'GET', '/status');
        if (status && status.ready !== false) break;
      } catch (e) { /* not listening yet */ }
      if (driver.exitCode !== null || Date.now() - started > 20000) throw new Error('webkit: WebKitWebDriver did not start: ' + driverOut);
      await sleep(100);
    }
    const autoplay = extraArgs.includes('--autoplay-policy=no-user-gesture-required') ? 'allow' : 'deny';
    const created = await command(port, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': {
            binary,
            args: ['--automation', `--autoplay-policy=${autoplay}`, '--enable-webaudio=true', '--enable-media=true',
                   '--media-playback-requires-user-gesture=false'],
          },
        },
      },
    });
    const session = created.sessionId;
    await command(port, 'POST', `/session/${session}/timeouts`, { script: 600000, pageLoad: 120000 });
    const base = await command(port, 'GET', `/session/${session}/window`);
    browser = new Browser(port, session, base);
    browser.close = stop;
    browser.extraArgs = extraArgs;
    browser.env = env;
  } catch (e) {
    await stop();
    throw e;
  }
  return browser;
}

module.exports = { launch, miniBrowser };
