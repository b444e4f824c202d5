// The web build in headless Chromium: it loads without errors, a tap starts the round, a drag
// moves the runner, the canvas shows a picture, "Next level" after a win is still there after a
// reload (with a second tab open that must not put the old level back), and a browser without
// WebGL is told so.
// Usage: node browser_test.mjs BUILD_WEB_DIR
// Exits 77 (skipped) when there is no web build, unless LEXIRUN_REQUIRE_WEB=1 says there must be.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const SKIP = 77;
const dir = path.resolve(process.argv[2] || 'build-web');
const required = process.env.LEXIRUN_REQUIRE_WEB === '1';

function skipOrFail(why) {
  if (required) {
    console.error(`FAIL: ${why}`);
    process.exit(1);
  }
  console.log(`SKIP: ${why}`);
  process.exit(SKIP);
}

if (!fs.existsSync(path.join(dir, 'index.html'))) skipOrFail(`no web build in ${dir} (./web --build-only makes one)`);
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

// Only the build folder, on the loopback address, at a free port.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  let rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(dir, path.normalize(rel));
  if (!file.startsWith(dir + path.sep)) {
    res.writeHead(403).end();
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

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
let exitCode = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, hasTouch: true, isMobile: true });
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  const state = () => page.evaluate(() => (window.lexirun && window.lexirun()) || null);
  async function waitFor(pred, ms, what) {
    const until = Date.now() + ms;
    for (;;) {
      const s = await state();
      if (s && pred(s)) return s;
      if (Date.now() > until) {
        check(false, `${what} within ${ms / 1000} s (last state ${JSON.stringify(s)})`);
        throw new Error('gave up');
      }
      await sleep(100);
    }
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

  // Progress: the computer wins a round, the player taps "Next level" on the end screen, and
  // that level is still there after a reload.
  await page.goto(url + '?autoplay');
  const before = await waitFor((s) => s.frames >= 1, 60000, 'the page with autoplay');
  // A second tab on the same page, opened at the old level: it plays but never writes, so the
  // first tab's progress is not put back by it.
  const second = await browser.newPage();
  await second.setViewport({ width: W, height: H, hasTouch: true, isMobile: true });
  second.on('pageerror', (e) => problems.push(`second tab: ${e.message}`));
  await second.goto(url);
  await second.waitForFunction(() => window.lexirun && window.lexirun() && window.lexirun().frames >= 5 &&
    Module.lexirunWriter !== undefined, { timeout: 60000 });
  const secondStart = await second.evaluate(() => ({ writer: Module.lexirunWriter, levelNo: window.lexirun().levelNo,
    note: document.getElementById('another-tab').offsetParent !== null ? document.getElementById('another-tab').textContent : '' }));
  check(secondStart.writer === false && /another tab/.test(secondStart.note),
    `a second tab plays without saving and says so ("${secondStart.note}")`);
  check(await page.evaluate(() => Module.lexirunWriter === true), 'the first tab keeps writing');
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
  check(await second.evaluate(() => (Module.lexirunSynced | 0) === 0), 'the second tab wrote nothing');
  await page.goto(url);
  const after = await waitFor((s) => s.frames >= 5, 60000, 'the reloaded page');
  check(after.levelNo === won.levelNo && after.level !== before.level,
    `the won level survives a reload beside the second tab (level number ${after.levelNo}, "${after.level}" after "${before.level}")`);
  // The reload let go of the lock: one tab, and only one, writes again, and both show the won level.
  let writers = [];
  for (let i = 0; i < 100; ++i) {
    writers = await Promise.all([page, second].map((p) => p.evaluate(() =>
      window.Module && window.lexirun && window.lexirun() && window.lexirun().frames >= 5 ?
        { writer: Module.lexirunWriter, levelNo: window.lexirun().levelNo } : null).catch(() => null)));
    if (writers.every((w) => w && w.writer !== undefined) && writers.filter((w) => w.writer === true).length === 1) break;
    await sleep(200);
  }
  check(writers.every((w) => w && w.levelNo === won.levelNo) && writers.filter((w) => w && w.writer === true).length === 1,
    `after the first tab reloads one tab writes and both are at level ${won.levelNo} (${JSON.stringify(writers)})`);
  await second.close();

  check(problems.length === 0, `no errors in the page${problems.length ? ': ' + problems.join('; ') : ''}`);
  console.log(`figures: first frame ${firstFrame.toFixed(2)} s after navigation, ${fps.toFixed(1)} frames/s in a round`);
} catch (e) {
  if (e.message !== 'gave up') check(false, `the test ran through: ${e.stack || e}`);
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
  server.close();
}
if (failures.length) exitCode = 1;
process.exit(exitCode);
