// The web build in headless Chromium, served from its deployable folder by ./web's own server: it
// loads without errors, a tap starts the round, a drag moves the runner, the canvas shows a picture,
// "Next level" after a win is still there after a reload (with a second tab open that must not put
// the old level back), the manifest and service worker are found, a hidden page goes quiet, a phone
// held sideways is asked to turn, the page plays offline on a second visit, a failed download says
// so, and a browser without WebGL is told so.
// Usage: node browser_test.mjs BUILD_WEB_DIR
// Exits 77 (skipped) when there is no web build, unless LEXIRUN_REQUIRE_WEB=1 says there must be.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const SKIP = 77;
const dir = path.resolve(process.argv[2] || 'build-web');
const site = path.join(dir, 'site');
const serveScript = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'scripts', 'web-serve.py');
const required = process.env.LEXIRUN_REQUIRE_WEB === '1';

function skipOrFail(why) {
  if (required) {
    console.error(`FAIL: ${why}`);
    process.exit(1);
  }
  console.log(`SKIP: ${why}`);
  process.exit(SKIP);
}

if (!fs.existsSync(path.join(site, 'index.html'))) skipOrFail(`no web build in ${site} (./web --build-only makes one)`);
const cache = process.env.LEXIRUN_WEB_CACHE ||
  path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'), 'lexirun-web');
let puppeteer;
try {
  puppeteer = createRequire(path.join(cache, 'node') + '/')('puppeteer-core');
} catch (e) {
  skipOrFail(`puppeteer-core is not installed in ${cache}/node (./web installs it)`);
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// ./web's server on the deployable folder, on the loopback address, at a free port.
async function freePort() {
  const probe = http.createServer();
  await new Promise((ok) => probe.listen(0, '127.0.0.1', ok));
  const port = probe.address().port;
  await new Promise((ok) => probe.close(ok));
  return port;
}
async function startServer(root = site, port = 0) {
  if (!port) port = await freePort();
  const child = spawn('python3', [serveScript, root, String(port)], { stdio: ['ignore', 'pipe', 'ignore'] });
  await new Promise((ok, fail) => {
    child.stdout.once('data', ok);
    child.once('exit', (code) => fail(new Error(`the server exited with status ${code}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    stop: () => new Promise((ok) => { child.once('exit', ok); child.kill(); }),
  };
}
let server = await startServer();
let url = server.url;

// What the server sends for a path: status, headers, body length.
function head(rel, encoding) {
  return new Promise((ok, fail) => {
    http.get(url + rel, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (res) => {
      let n = 0;
      res.on('data', (c) => { n += c.length; });
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, bytes: n }));
    }).on('error', fail);
  });
}

// Pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced), to tell a picture from a blank.
function pngPixels(buf) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (v + p) & 255;
    }
  }
  return { width, height, channels, data: out };
}

// Distinct colours (to 4 bits a channel) and the share of the commonest one.
function colourSpread(png) {
  const counts = new Map();
  for (let i = 0; i < png.data.length; i += png.channels) {
    const key = ((png.data[i] >> 4) << 8) | ((png.data[i + 1] >> 4) << 4) | (png.data[i + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const top = Math.max(...counts.values());
  return { colours: counts.size, topShare: top / (png.width * png.height) };
}

// The folder holds what a server needs and nothing of the build; large files come compressed.
for (const stray of ['CMakeCache.txt', 'build.ninja', 'cmake_install.cmake', 'index.wasm.map'])
  check(!fs.existsSync(path.join(site, stray)), `the deployable folder holds no ${stray}`);
{
  const page = await head('', 'gzip, br');
  check(page.status === 200 && /text\/html/.test(page.headers['content-type']) && page.headers['content-encoding'] === 'br',
    `the page comes as brotli HTML (${page.status}, ${page.headers['content-type']}, ${page.headers['content-encoding']})`);
  const wasm = await head('index.wasm', 'gzip');
  check(wasm.status === 200 && wasm.headers['content-type'] === 'application/wasm' && wasm.headers['content-encoding'] === 'gzip',
    `the wasm comes gzipped as application/wasm (${wasm.headers['content-type']}, ${wasm.headers['content-encoding']})`);
  const data = await head('index.data', 'br'), plainData = await head('index.data');
  check(data.headers['content-encoding'] === 'br' && plainData.headers['content-encoding'] === undefined &&
    data.bytes < plainData.bytes && data.headers.vary === 'Accept-Encoding',
    `the data comes compressed to a browser that takes it (${data.bytes} against ${plainData.bytes} bytes)`);
  for (const rel of ['CMakeCache.txt', 'build.ninja', '..%2FCMakeCache.txt', 'index.data.br', '.ninja_log'])
    check((await head(rel)).status === 404, `the server does not give out ${rel}`);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lexirun-chromium-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
// Chromium's sandbox cannot start as root; anyone else keeps it.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.LEXIRUN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args,
});
const W = 360, H = 640;
const problems = [];
const warnings = [];
let exitCode = 0;
try {
  const page = await browser.newPage();
  // A loaded machine (or CI's two cores) running two pages of software-rendered WebGL is slow to
  // navigate; the checks below wait on what they need, so a page load may take its time.
  page.setDefaultNavigationTimeout(120000);
  await page.setViewport({ width: W, height: H, hasTouch: true, isMobile: true });
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
    if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  // A tab that takes over reloads itself, so a look may find no page for a moment.
  const state = () => page.evaluate(() => (window.lexirun && window.lexirun()) || null).catch(() => null);
  async function waitFor(pred, ms, what) {
    const until = Date.now() + ms;
    for (;;) {
      const s = await state();
      if (s && pred(s)) return s;
      if (Date.now() > until) {
        const there = await page.evaluate(() => `${document.visibilityState}, writer ${window.Module && Module.lexirunWriter}, ` +
          `says "${document.getElementById('problem').textContent}"`).catch((e) => String(e));
        check(false, `${what} within ${ms / 1000} s (last state ${JSON.stringify(s)}; ${there})`);
        throw new Error('gave up');
      }
      await sleep(100);
    }
  }
  // Waits until tab `p` keeps progress; a tab that takes over reloads, so a look may meet no page.
  async function waitForWriter(p, ms) {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(200)) {
      const w = await p.evaluate(() => (window.Module && Module.lexirunWriter === true && window.lexirun &&
        window.lexirun() && window.lexirun().frames >= 5 ? window.lexirun() : null)).catch(() => null);
      if (w) return w;
    }
    return null;
  }

  const t0 = Date.now();
  await page.goto(url);
  await waitFor((s) => s.frames >= 1, 60000, 'the first frame');
  const firstFrame = (Date.now() - t0) / 1000;
  const menu = await waitFor((s) => s.frames >= 30 && s.runner, 30000, 'the menu with the runner');
  check(menu.state === 0 && menu.level !== '', `the menu shows level "${menu.level}"`);

  const shot = colourSpread(pngPixels(await page.screenshot({ type: 'png' })));
  check(shot.colours > 40 && shot.topShare < 0.8,
    `the screenshot is a picture (${shot.colours} colours, commonest ${Math.round(shot.topShare * 100)}%)`);

  // A tap low on the screen starts the round.
  await page.touchscreen.tap(W / 2, H * 0.85);
  const started = await waitFor((s) => s.state === 1, 10000, 'a tap starts the round');
  check(started.state === 1, 'a tap starts the round');

  // Without a touch the runner stands; a drag up and to the side steers it.
  await sleep(500);
  const from = (await state()).runner;
  const still = Math.hypot(from.x - started.runner.x, from.z - started.runner.z);
  check(still < 0.5, `the runner stands without a touch (${still.toFixed(2)} units)`);
  await page.touchscreen.touchStart(W / 2, H * 0.8);
  for (let i = 1; i <= 30; ++i) {
    await page.touchscreen.touchMove(W / 2 + i * 3, H * 0.8 - i * 5);
    await sleep(40);
  }
  const f0 = await state(), ft0 = Date.now();
  await sleep(2000);
  const f1 = await state(), fps = (f1.frames - f0.frames) / ((Date.now() - ft0) / 1000);
  await page.touchscreen.touchEnd();
  const moved = Math.hypot(f1.runner.x - from.x, f1.runner.z - from.z);
  check(moved > 1, `a drag moves the runner (${moved.toFixed(2)} units)`);

  // The installable page: its manifest, its home-screen icons and its service worker.
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    if (!link) return null;
    const m = await (await fetch(link.href)).json();
    const icons = [];
    for (const i of m.icons || []) icons.push({ sizes: i.sizes, ok: (await fetch(new URL(i.src, link.href))).ok });
    const touch = document.querySelector('link[rel=apple-touch-icon]');
    return { m, icons, touch: touch ? (await fetch(touch.href)).ok : false,
      theme: (document.querySelector('meta[name=theme-color]') || {}).content };
  });
  check(manifest && manifest.m.display === 'standalone' && manifest.m.orientation === 'portrait' &&
    /^#[0-9a-f]{6}$/i.test(manifest.m.theme_color) && manifest.theme === manifest.m.theme_color,
    `the manifest is found: standalone, portrait, theme colour (${JSON.stringify(manifest && manifest.m)})`);
  check(manifest && ['192x192', '512x512'].every((z) => manifest.icons.some((i) => i.sizes === z && i.ok)) && manifest.touch,
    'the 192 and 512 px icons and the apple-touch-icon are there');
  const worker = await page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then((r) => !!r.active),
    new Promise((ok) => setTimeout(() => ok(false), 20000))]));
  check(worker, 'the service worker is found and active');

  // A page put away goes quiet and saves once; it sounds again when it comes back.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  const heard = await audio();
  const syncsBefore = await page.evaluate(() => Module.lexirunSyncs | 0);
  await hide(true);
  await sleep(300);
  const quiet = await audio();
  const syncsHidden = (await page.evaluate(() => Module.lexirunSyncs | 0)) - syncsBefore;
  check(heard === 'running' && quiet === 'suspended', `a hidden page suspends its sound (${heard} -> ${quiet})`);
  check(syncsHidden >= 1 && syncsHidden <= 2, `a hidden page saves (${syncsHidden} write(s) since it was put away)`);
  await hide(false);
  await sleep(300);
  check((await audio()) === 'running', 'the sound comes back with the page');

  // A phone held sideways is asked to turn; held upright, it plays.
  await page.setViewport({ width: H, height: W, hasTouch: true, isMobile: true });
  const hint = await page.waitForFunction(() => {
    const e = document.getElementById('upright');
    return getComputedStyle(e).display !== 'none' ? e.textContent : '';
  }, { timeout: 10000 }).then((h) => h.jsonValue()).catch(() => '');
  const seenSize = await page.evaluate(() => `${innerWidth}x${innerHeight}, touch points ${navigator.maxTouchPoints}`);
  check(/upright/.test(hint), `a phone held sideways is asked to turn ("${hint}", ${seenSize})`);
  await page.setViewport({ width: W, height: H, hasTouch: true, isMobile: true });
  await sleep(300);
  check(await page.$eval('#upright', (e) => getComputedStyle(e).display === 'none'), 'held upright, the hint goes');

  // Progress: the computer wins a round, the player taps "Next level" on the end screen, and
  // that level is still there after a reload.
  await page.goto(url + '?autoplay');
  const before = await waitFor((s) => s.frames >= 1, 60000, 'the page with autoplay');
  // A second tab on the same page, opened at the old level: it never writes, so the first tab's
  // progress is not put back by it, and it says so. It stays behind the first, which plays on in
  // front (two pages of software-rendered WebGL in view at once starve each other of frames here);
  // what decides its writing is the page's lock, which runs behind as in front.
  const second = await browser.newPage();
  second.setDefaultNavigationTimeout(120000);
  second.on('pageerror', (e) => problems.push(`second tab: ${e.message}`));
  await second.goto(url);
  await page.bringToFront();
  const writerOf = (p) => p.evaluate(() => (window.Module ? Module.lexirunWriter : undefined)).catch(() => undefined);
  let secondStart = null;
  for (const until = Date.now() + 60000; Date.now() < until && !secondStart; await sleep(200)) {
    secondStart = await second.evaluate(() => (window.Module && Module.lexirunWriter !== undefined ? {
      writer: Module.lexirunWriter,
      note: document.getElementById('another-tab').style.display === 'block' ? document.getElementById('another-tab').textContent : '',
    } : null)).catch(() => null);
  }
  check(secondStart && secondStart.writer === false && /another tab/.test(secondStart.note),
    `a second tab keeps nothing and says so (${JSON.stringify(secondStart)})`);
  check((await writerOf(page)) === true, 'the first tab keeps writing');
  await waitFor((s) => s.state === 2, 120000, 'autoplay wins a round');
  let won = null;
  // The end screen comes a moment after the win and animates in: tap until it takes the tap.
  for (let i = 0; i < 30 && !won; ++i) {
    await sleep(1000);
    await page.touchscreen.tap(W / 2, H * 0.78);
    await sleep(500);
    const s = await state();
    if (s.levelNo > Math.max(before.levelNo, 0)) won = s;
  }
  check(won !== null, 'a tap on "Next level" moves on to the next level');
  if (!won) throw new Error('gave up');
  const synced = await page.evaluate(() => Module.lexirunSynced | 0);
  await page.waitForFunction((n) => (Module.lexirunSynced | 0) > n, { timeout: 10000 }, synced);
  // Long enough for the second tab's once-a-second writes, had it any.
  await sleep(3000);
  check(await second.evaluate(() => (Module.lexirunSynced | 0) === 0 && Module.lexirunWriter === false),
    'the second tab wrote nothing');
  await page.goto(url);
  const after = await waitFor((s) => s.frames >= 5, 60000, 'the reloaded page');
  check(after.levelNo === won.levelNo && after.level !== before.level,
    `the won level survives a reload beside the second tab (level number ${after.levelNo}, "${after.level}" after "${before.level}")`);
  // The reload let go of the lock: one tab, and only one, writes again (the waiting one takes over
  // by reloading with the stored progress, or the reloaded one takes it back).
  let writers = [];
  for (let i = 0; i < 150; ++i) {
    writers = await Promise.all([page, second].map(writerOf));
    if (writers.every((w) => w !== undefined) && writers.filter((w) => w === true).length === 1) break;
    await sleep(200);
  }
  check(writers.filter((w) => w === true).length === 1 && writers.every((w) => w !== undefined),
    `after the first tab reloads exactly one tab writes (${JSON.stringify(writers)})`);
  await second.close();
  // With the second tab gone the first writes again (reloading itself if it was the one waiting).
  const writing = await waitForWriter(page, 30000);
  check(writing && writing.levelNo === won.levelNo, `the tab left writes, at level ${won.levelNo} (${JSON.stringify(writing)})`);
  check(!problems.some((p) => /syncfs operations in flight/.test(p)), 'no two saves run at once');

  // A second visit with the server gone: the service worker has the page, and it plays.
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the service worker controls the page');
  await server.stop();
  const seen = problems.length;
  await page.goto(url);
  const offline = await waitFor((s) => s.frames >= 5, 60000, 'the page with the server stopped');
  await page.touchscreen.tap(W / 2, H * 0.85);
  await waitFor((s) => s.state === 1, 10000, 'a tap starts the round offline');
  check(offline.levelNo === won.levelNo, `offline, the page plays, at the level reached (${offline.levelNo})`);
  // Requests the worker answers never reach the network; anything else that failed is a fault.
  problems.splice(seen).forEach((p) => problems.push(`offline: ${p}`));

  check(problems.length === 0, `no errors in the page${problems.length ? ': ' + problems.join('; ') : ''}`);
  console.log(`figures: first frame ${firstFrame.toFixed(2)} s after navigation, ${fps.toFixed(1)} frames/s in a round`);

  // A new build (here: the same files under a new version) replaces the kept files on the next visit.
  const rebuilt = fs.mkdtempSync(path.join(os.tmpdir(), 'lexirun-site-'));
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(rebuilt, f));
  const sw = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const oldVersion = /const VERSION = '([^']+)'/.exec(sw)[1];
  fs.writeFileSync(path.join(rebuilt, 'sw.js'), sw.replace(oldVersion, 'rebuilt' + oldVersion));
  for (const z of ['sw.js.gz', 'sw.js.br']) fs.rmSync(path.join(rebuilt, z), { force: true });
  server = await startServer(rebuilt, server.port);
  await page.goto(url);
  await waitFor((s) => s.frames >= 5, 60000, 'the page after a new build');
  const kept = await page.evaluate(async (want) => {
    for (let i = 0; i < 100; ++i) {
      const keys = await caches.keys();
      if (keys.length === 1 && keys[0] === want) return keys;
      await new Promise((ok) => setTimeout(ok, 200));
    }
    return caches.keys();
  }, 'lexirun-rebuilt' + oldVersion);
  check(kept.length === 1 && kept[0] === 'lexirun-rebuilt' + oldVersion,
    `a new build's files replace the old ones (caches ${JSON.stringify(kept)})`);
  await server.stop();
  fs.rmSync(rebuilt, { recursive: true, force: true });

  // A download that fails says so in words, in a fresh profile with nothing kept.
  server = await startServer();
  url = server.url;
  const fresh = await browser.createBrowserContext();
  const failing = await fresh.newPage();
  await failing.setRequestInterception(true);
  failing.on('request', (r) => (r.url().endsWith('/index.data') ? r.respond({ status: 503, body: '' }) : r.continue()));
  await failing.goto(url);
  const said = await failing.waitForFunction(() => {
    const p = document.getElementById('problem');
    return p && p.offsetParent !== null ? p.textContent : '';
  }, { timeout: 30000 }).then((h) => h.jsonValue()).catch(() => '');
  check(/could not download/.test(said) && /index\.data/.test(said), `a failed index.data shows a message ("${said}")`);
  await fresh.close();
} catch (e) {
  if (e.message !== 'gave up') check(false, `the test ran through: ${e.stack || e}`);
  for (const w of warnings.slice(-10)) console.log(`  warning: ${w}`);
  for (const p of problems) console.log(`  ${p}`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Without WebGL the page says why in words instead of staying black.
const plain = await puppeteer.launch({
  executablePath: process.env.LEXIRUN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: [...args, '--disable-webgl'],
});
try {
  const page = await plain.newPage();
  await page.goto(url);
  const text = await page.$eval('#problem', (e) => (e.offsetParent !== null ? e.textContent : ''));
  check(/WebGL 2/.test(text), `without WebGL the page says so ("${text}")`);
} catch (e) {
  check(false, `the page without WebGL: ${e.message}`);
} finally {
  await plain.close();
  await server.stop();
}
if (failures.length) exitCode = 1;
process.exit(exitCode);
