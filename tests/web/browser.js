// What the web tests share: the built folder served by Python's plain static server (as
// ./run.sh --web serves it) and Debian's Chromium, headless, driven by puppeteer-core.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const zlib = require('zlib');

const chromium = process.env.MORLAVEX_CHROMIUM || '/usr/bin/chromium';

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

// Headless Chromium with a fresh profile; extra flags appended.
async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morlavex-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-quic', '--mute-audio', ...extraArgs],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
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

// Serves the site and launches Chromium (with extra flags), runs body(browser, url), and closes
// both whatever happens; an exception ends the test with status 1.
function withBrowser(site, flags, body) {
  const run = async () => {
    const server = await serve(site);
    const { browser, close } = await launch(flags);
    try {
      return await body(browser, server.url);
    } finally {
      await close();
      server.stop();
    }
  };
  return run().catch((e) => {
    console.error(e);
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

module.exports = { serve, serveCompressed, launch, watchErrors, checklist, withBrowser, wavData, wavSamples };
