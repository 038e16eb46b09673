// The page as a video player: a link to a moment starts there after the click, on exactly the
// frame a 50 fps capture has there; ten seeks, the page's own work never 100 ms at once; the
// scrubber is an accessible slider of the demo's time; the control bar comes and goes; before the engine has
// arrived the overlay shows its progress and keys do nothing, and a failed download offers a
// retry; the photosensitivity notice stands before the start, the reduced mode is preselected
// where the browser asks for reduced motion, and the choice is remembered; a link the page did
// not make does not stop it, nor a server that compresses the download; a gamepad's buttons act
// like keys.
// Usage: node controls.js ENGINE SITE_DIR CAPTURE50_DIR (a 50 fps capture holding frame_08500.png)
'use strict';
const path = require('path');
const { withBrowser, serveCompressed, watchErrors, checklist, engineArgs, has } = require('./browser');
const { readIndexedPng } = require('./png');

const [engine, site, capture50] = engineArgs('SITE_DIR CAPTURE50_DIR');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { check, finish } = checklist();
const stats = (page) => page.evaluate(() => window.morlavex.stats());
const ready = (page) => page.waitForFunction('!document.getElementById("start").disabled', { timeout: 60000 });

// The canvas's pixels against a capture's PNG.
async function differing(page, file) {
  const want = readIndexedPng(file).rgba;
  const got = await page.evaluate(() => {
    const c = document.getElementById('screen');
    // (as base64: a long array crosses some drivers' protocols very slowly)
    return (() => { const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); return btoa(s); })();
  }).then((text) => Buffer.from(text, 'base64'));
  let n = 0;
  for (let i = 0; i < got.length; i += 4)
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++n;
  return n;
}

// The page's own work while `during` runs: its animation frames, timers and event handlers, each
// by the main thread's CPU time in the browser's trace (so that the time other programs on a busy
// machine take from it does not count), and by the page's own timing (morlavex.takeLongestWork(),
// by the clock). Returns the longest of each, and the longest task the browser reported.
// An engine whose driver gives no trace is judged by the page's own timing.
async function pageWork(page, during) {
  await page.evaluate(() => { window.__long = []; window.morlavex.takeLongestWork(); });
  const traced = has(engine, 'trace');
  if (traced) await page.tracing.start({ categories: ['devtools.timeline'] });
  await during();
  const wall = await page.evaluate(() => window.morlavex.takeLongestWork());
  if (!traced) return { cpu: wall, cpuWall: wall, wall, said: `longest: ${wall.toFixed(0)} ms by the page's clock (no trace here)` };
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
  const long = await page.evaluate(() => window.__long.slice());
  const calls = events.filter((e) => e.ph === 'X' && e.tdur !== undefined &&
                               ['FireAnimationFrame', 'TimerFire', 'EventDispatch', 'FunctionCall'].includes(e.name));
  let top = { tdur: 0, dur: 0 };
  for (const e of calls) if (e.tdur > top.tdur) top = e;
  const cpu = top.tdur / 1000;
  const cpuWall = Math.max(0, ...calls.map((e) => e.dur / 1000));
  const said = `longest: ${cpu.toFixed(0)} ms of CPU (${(top.dur / 1000).toFixed(0)} ms by the clock), ` +
               `${wall.toFixed(0)} ms by the page's clock; the browser's long tasks: ${long.map((d) => d.toFixed(0)).join(', ') || 'none over 50 ms'}`;
  return { cpu, cpuWall, wall, said };
}

// The page's own work under 100 ms at once, judged by CPU time where the browser's trace gives
// it; by the clock alone (which counts the time a busy machine takes from the page, and in
// Firefox the first seconds of WebAssembly before its optimising compiler is done) it is printed.
function judgeWork(work, when) {
  if (has(engine, 'trace')) check(work.cpu < 100, `the page's own work takes no 100 ms at once ${when} (${work.said})`);
  else console.log(`     not judged without a trace: the page's own work ${when}: ${work.said}`);
}

async function linksAndSeeks(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const errors = watchErrors(page);
  // Long tasks of the main thread, as the browser reports them: printed, not judged (they hold the
  // browser's own work too, and the time other programs on a busy machine take from it).
  await page.evaluateOnNewDocument(() => {
    window.__long = [];
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
      new PerformanceObserver((list) => { for (const e of list.getEntries()) window.__long.push(e.duration); })
        .observe({ type: 'longtask', buffered: true });
    }
  });
  await page.goto(url + '#t=2:50');
  await ready(page);
  check(!(await stats(page)).running && (await page.evaluate(() => location.hash)) === '#t=2:50',
        'a link to 2:50 waits for the click');
  // Clicked at once, before the page has made its snapshots so far: the start waits for them
  // without holding the main thread 100 ms at once. While it waits, the bar shows where it is
  // going with the seeking mark, never "0:00 / 0:00".
  let waiting = null;
  const start = await pageWork(page, async () => {
    await page.click('#start');
    waiting = await page.evaluate(() => new Promise((resolve) => {
      const seen = { seeking: false, shown: false, zero: false };
      const look = () => {
        const s = window.morlavex.stats();
        const bar = document.getElementById('bar');
        const text = document.getElementById('time').textContent;
        if (s.seeking) seen.seeking = true;
        if (s.seeking && !bar.hidden && bar.classList.contains('seeking') && text.startsWith('2:50 / ')) seen.shown = true;
        if (!bar.hidden && text === '0:00 / 0:00') seen.zero = true;
        if (s.frames > 0 && !s.seeking) resolve(seen);
        else requestAnimationFrame(look);
      };
      look();
    }));
    await page.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 20000 });
  });
  check(!waiting.seeking || waiting.shown, 'while the start waits for its snapshots, the bar shows 2:50 and the seeking mark');
  check(!waiting.zero, 'the bar never shows 0:00 / 0:00 on the way there');
  const s0 = await stats(page);
  check(s0.demo_ms >= 170000 && s0.demo_ms < 172000, `#t=2:50 starts there (${s0.demo_ms} ms)`);
  judgeWork(start, 'on the way there');

  // Paused, a seek shows exactly the capture's frame of that time.
  await page.keyboard.press(' ');
  const at = await page.evaluate(() => window.morlavex.seek(170));
  check(at.shown_frame === 8500 && at.demo_ms === 170000, `seek(170) resolves with frame 8500 on the canvas (${at.shown_frame})`);
  const off = await differing(page, path.join(capture50, 'frame_08500.png'));
  check(off === 0, `the canvas is the capture's frame at 2:50, pixel for pixel (${off} differ)`);
  const step = await page.evaluate(async () => {
    const before = window.morlavex.stats().frames;
    document.dispatchEvent(new KeyboardEvent('keydown', { key: '.', bubbles: true }));
    await new Promise((r) => setTimeout(r, 300));
    return [before, window.morlavex.stats()];
  });
  check(step[1].shown_frame === 8501, `"." while paused steps one frame (${step[1].shown_frame})`);
  // Past the end a seek lands on the last frame (3:33.14 is 10657 frames); a time that is no
  // number is refused.
  const beyond = await page.evaluate(() => Promise.race([window.morlavex.seek(300).then((s) => s.shown_frame),
                                                         new Promise((r) => setTimeout(() => r('pending'), 5000))]));
  check(beyond === 10656, `seek(300) resolves on the demo's last frame (${beyond})`);
  const refused = await page.evaluate(() => window.morlavex.seek(NaN).then(() => 'resolved', (e) => e.name));
  check(refused === 'TypeError', `seek(NaN) is refused (${refused})`);
  await page.evaluate(() => window.morlavex.seek(170));
  await page.keyboard.press(' ');

  // A gamepad whose presses the test makes (the standard mapping): each button acts once as it
  // goes down, however long it is held.
  await page.evaluate(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    window.__pad = { index: 0, id: 'test pad', mapping: 'standard', connected: true, buttons };
    navigator.getGamepads = () => [window.__pad];
  });
  // Each step lasts 200 ms and at least two animation frames, so that the page, which reads the
  // pads and acts on presses once a frame, has seen it however slowly a busy machine runs it.
  const padPress = (button) => page.evaluate(async (b) => {
    const frames = (n) => new Promise((r) => { const step = () => (--n ? requestAnimationFrame(step) : r()); requestAnimationFrame(step); });
    const settle = () => Promise.all([new Promise((r) => setTimeout(r, 200)), frames(2)]);
    await frames(2);
    const before = window.morlavex.stats();
    window.__pad.buttons[b].pressed = true;
    await settle();
    window.__pad.buttons[b].pressed = false;
    await settle();
    return [before, window.morlavex.stats()];
  }, button);
  const padCases = [
    [9, 'Start pauses', (a, b) => !a.paused && b.paused],
    [0, 'A resumes', (a, b) => a.paused && !b.paused],
    [13, 'D-pad Down turns the volume down by 10', (a, b) => b.volume === a.volume - 10],
    [12, 'D-pad Up turns it up by 10', (a, b) => b.volume === a.volume + 10],
    [4, 'LB steps 5 seconds back', (a, b) => b.demo_ms < a.demo_ms - 3000],
    [5, 'RB steps 5 seconds forward', (a, b) => b.demo_ms > a.demo_ms + 3000],
    [2, 'X does nothing', (a, b) => !b.paused && b.volume === a.volume],
  ];
  for (const [button, what, ok] of padCases) {
    const [a, b] = await padPress(button);
    check(ok(a, b), `gamepad button ${button}: ${what} (paused ${a.paused} -> ${b.paused}, volume ${a.volume} -> ${b.volume}, ${a.demo_ms} -> ${b.demo_ms} ms)`);
  }
  await page.evaluate(() => { navigator.getGamepads = () => []; });

  // Ten seeks over the whole demo while it plays: none holds the main thread 100 ms or more in the
  // page's own work. (First one frame of the page's made 150 ms long on purpose, by a gamepad read
  // that takes that long: both measures do see the page's own frames.)
  const probe = await pageWork(page, async () => {
    await page.evaluate(() => {
      navigator.getGamepads = () => {
        navigator.getGamepads = () => [];
        const t = performance.now();
        while (performance.now() - t < 150) { /* a frame of the page's that blocks */ }
        return [];
      };
    });
    await sleep(500);
  });
  check(probe.wall >= 150 && probe.cpuWall >= 150 && probe.cpu > 0,
        `a frame of the page's that takes 150 ms is measured as such (${probe.said})`);
  const targets = [3, 200, 12.5, 99, 150, 60.02, 0, 210, 45, 130];
  const landed = [];
  const seeks = await pageWork(page, async () => {
    for (const t of targets) {
      const r = await page.evaluate((x) => window.morlavex.seek(x), t);
      landed.push(r.shown_frame);
      await sleep(150);
    }
  });
  const want = targets.map((t) => Math.floor(t * 50 + 1e-6));
  check(JSON.stringify(landed) === JSON.stringify(want), `ten seeks land on their frames (${landed.join(', ')})`);
  judgeWork(seeks, 'during the seeks');
  check((await page.evaluate(() => location.hash)) === '#t=2:50', 'the address is not rewritten while playing');

  // The scrubber: an accessible slider whose value is the time and whose maximum the length.
  const slider = await page.evaluate(() => {
    const s = document.getElementById('scrubber');
    return { type: s.type, max: Number(s.max), value: Number(s.value), label: s.getAttribute('aria-label'),
             text: s.getAttribute('aria-valuetext'), marks: document.querySelectorAll('#marks span').length,
             titles: Array.from(document.querySelectorAll('#marks span'), (m) => m.title) };
  });
  const s1 = await stats(page);
  check(slider.type === 'range' && Math.abs(slider.max - s1.length_ms / 1000) < 0.001 && s1.length_ms === 213140,
        `the scrubber is a range input whose maximum is the demo's length (${slider.max} s)`);
  check(Math.abs(slider.value - s1.demo_ms / 1000) < 1 && /of 3:33/.test(slider.text || '') && slider.label,
        `its value is the time (${slider.value} s, "${slider.text}")`);
  check(slider.marks === 10 && slider.titles.some((t) => t.startsWith('gallery')),
        `the ten scene windows are marked, named on hover (${slider.titles.join(', ')})`);
  // Dragging it: the keys of a focused slider move it, and each move shows its frame.
  await page.focus('#scrubber');
  await page.evaluate(() => {
    const s = document.getElementById('scrubber');
    s.value = '100';
    s.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await sleep(400);
  const dragged = await stats(page);
  check(dragged.demo_ms >= 100000 && dragged.demo_ms < 101500, `moving the scrubber to 100 s shows that time (${dragged.demo_ms} ms)`);

  // The bar hides after two seconds of stillness, with the pointer; a move brings it back.
  await page.mouse.move(640, 300);
  await sleep(300);
  const shown = await page.evaluate(() => !document.getElementById('bar').classList.contains('away'));
  await page.evaluate(() => document.activeElement.blur());
  await sleep(2600);
  const hidden = await page.evaluate(() => document.getElementById('bar').classList.contains('away') &&
                                         getComputedStyle(document.getElementById('screen')).cursor === 'none');
  check(shown && hidden, 'the control bar shows on a pointer move and hides, with the pointer, after two seconds');

  // Captions as text, on the C key.
  await page.evaluate(() => window.morlavex.seek(8));
  await page.keyboard.press('c');
  await sleep(400);
  const caption = await page.evaluate(() => ({ text: document.getElementById('captions').textContent,
                                               live: document.getElementById('captions').getAttribute('aria-live') }));
  check(caption.text === 'MORLAVEX' && caption.live === 'polite', `C shows the captions as text for screen readers ("${caption.text}")`);
  check(errors.length === 0, `no error on the console${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

async function sceneLinkOnAPhone(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const errors = watchErrors(page);
  await page.goto(url + '#gallery');
  await ready(page);
  await page.tap('#start');
  await page.waitForFunction(() => window.morlavex.stats().frames > 10, { timeout: 20000 });
  const s = await stats(page);
  check(s.position >= 1800 && s.position < 1810, `#gallery starts at the gallery (position ${s.position})`);
  await page.touchscreen.tap(180, 200);
  await sleep(200);
  const bar = await page.evaluate(() => {
    const b = document.getElementById('bar');
    const r = document.getElementById('scrubber').getBoundingClientRect();
    return { shown: !b.hidden && !b.classList.contains('away'), x: r.x, y: r.y, w: r.width, h: r.height };
  });
  check(bar.shown && bar.w > 100 && bar.x >= 0 && bar.x + bar.w <= 375, `a touch shows the bar, its scrubber on the screen (${bar.w.toFixed(0)} px wide)`);
  await page.touchscreen.tap(bar.x + bar.w * 0.25, bar.y + bar.h / 2);
  await sleep(500);
  const t = await stats(page);
  check(t.demo_ms > 40000 && t.demo_ms < 70000, `a touch on the scrubber a quarter along seeks there (${t.demo_ms} ms)`);
  check(errors.length === 0, `no error on the phone${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

// Links the page did not make: a stray % escape starts at the start, a time beyond any count of
// milliseconds at the end; neither stops the page.
async function linksNotMadeByThePage(browser, url) {
  const cases = [
    { hash: '#%E0', at: (s) => s.demo_ms < 5000, where: 'the start' },
    { hash: '#t=99999999999999999999', at: (s) => s.demo_ms >= s.length_ms - 1000, where: 'the end' },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    const errors = watchErrors(page);
    await page.goto(url + c.hash);
    await ready(page);
    await page.click('#start');
    await page.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 20000 }).catch(() => {});
    const s = await stats(page);
    check(s.frames > 0 && c.at(s) && errors.length === 0,
          `${c.hash} plays from ${c.where} (${s.frames} frames, ${s.demo_ms} ms${errors.length ? '; ' + errors.join('; ') : ''})`);
    await page.close();
  }
}

// From a server that compresses what it sends the engine loads all the same.
async function compressedDownload(browser, site) {
  const server = await serveCompressed(site);
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.goto(server.url);
  await page.waitForFunction('!document.getElementById("start").disabled || !document.getElementById("failed").hidden',
                             { timeout: 60000 });
  const failed = await page.evaluate(() => (document.getElementById('failed').hidden ? '' : document.getElementById('failed').textContent));
  check(failed === '' && errors.length === 0, `the page loads from a server that compresses it${failed ? ': ' + failed.trim() : ''}${errors.length ? '; ' + errors.join('; ') : ''}`);
  await page.close();
  server.stop();
}

async function loadingAndFailure(browser, url) {
  if (has(engine, 'intercept')) await heldDownload(browser, url);
  else console.log(`skip the held and failed download: ${engine}'s driver cannot hold a request`);
  await reducedMotion(browser, url);
}

async function heldDownload(browser, url) {
  // The engine held back: the overlay shows progress and offers no start; keys raise no error.
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.setRequestInterception(true);
  let release = null;
  const held = new Promise((r) => { release = r; });
  let fails = 1;
  page.on('request', async (request) => {
    if (!request.url().endsWith('morlavex.wasm')) return request.continue();
    if (fails > 0) {
      --fails;
      await held;
      return request.abort('failed');
    }
    return request.continue();
  });
  await page.goto(url);
  await sleep(500);
  const early = await page.evaluate(() => ({
    start: document.getElementById('start').disabled,
    loading: !document.getElementById('loading').hidden,
    notice: document.getElementById('notice').textContent,
  }));
  for (const key of [' ', 'ArrowRight', 'Enter', 'f', 'Escape']) await page.keyboard.press(key);
  await sleep(200);
  check(early.start && early.loading, 'before the engine arrives the overlay shows its progress and no start');
  check(/Photosensitivity warning/.test(early.notice) && /flashing light/.test(early.notice), 'the photosensitivity notice stands before the start');
  check(errors.length === 0, `keys pressed while loading raise no error${errors.length ? ': ' + errors.join('; ') : ''}`);
  release();
  await page.waitForFunction(() => !document.getElementById('failed').hidden, { timeout: 10000 });
  const failed = await page.evaluate(() => document.getElementById('failed').textContent);
  check(/could not be loaded/.test(failed) && /retry/.test(failed), `a failed download says so and offers a retry ("${failed.trim()}")`);
  errors.length = 0;  // the failed request itself was reported
  await page.click('#retry');
  await ready(page);
  check(!(await page.evaluate(() => document.getElementById('start').disabled)), 'the retry loads it');
  await page.close();

}

async function reducedMotion(browser, url) {
  if (!has(engine, 'media') || !has(engine, 'contexts')) {
    console.log(`skip reduced motion and the remembered choice: ${engine}'s driver emulates no media features`);
    return;
  }
  // Reduced motion asked for: the reduced mode preselected; the choice remembered (a fresh
  // profile's storage, as on a first visit).
  const visit = await browser.createBrowserContext();
  const reduced = await visit.newPage();
  await reduced.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await reduced.goto(url);
  await ready(reduced);
  check(await reduced.evaluate(() => document.getElementById('reduced').checked), 'prefers-reduced-motion: reduce preselects the reduced mode');
  await reduced.click('#start');
  await reduced.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 20000 });
  check((await stats(reduced)).reduced_flashing, 'stats() reports reduced_flashing');
  await reduced.close();
  const plain = await visit.newPage();
  await plain.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
  await plain.goto(url);
  await ready(plain);
  const remembered = await plain.evaluate(() => document.getElementById('reduced').checked);
  await plain.click('#reduced');
  await plain.click('#start');
  await plain.waitForFunction(() => window.morlavex.stats().frames > 0, { timeout: 20000 });
  const chosen = (await stats(plain)).reduced_flashing;
  await plain.close();
  const next = await visit.newPage();
  await next.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await next.goto(url);
  await ready(next);
  const kept = await next.evaluate(() => document.getElementById('reduced').checked);
  check(remembered && !chosen && !kept, 'the choice is remembered for the next visit, over the browser\'s preference');
  await next.close();
  await visit.close();
}

withBrowser(site, ['--autoplay-policy=no-user-gesture-required'], async (browser, url) => {
  await linksAndSeeks(browser, url);
  await sceneLinkOnAPhone(browser, url);
  await linksNotMadeByThePage(browser, url);
  await compressedDownload(browser, site);
  await loadingAndFailure(browser, url);
}, engine).then(finish);
