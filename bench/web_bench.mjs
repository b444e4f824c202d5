// Frame rate and memory of the web page in headless Chromium (software WebGL): the computer plays
// the first level at W x H with no frame-rate cap (the browser's frame callback runs as soon as the
// last frame is done, not at the display's refresh). The game times FRAMES frames of the round
// itself, after a warm-up, at a fixed game time per frame and seed, as the window's --time-frames
// does, so both sides time the same frames. Prints one JSON line: frames per second over the timed
// frames and the wasm heap (HEAP8.length) once the round is over.
// Usage: node web_bench.mjs BUILD_WEB_DIR [WIDTH HEIGHT FRAMES FRAME_DT SEED]
// LEXIRUN_GL_THREADS=N gives the software WebGL N rasterizer threads (as LP_NUM_THREADS does natively);
// unset, it takes one per core. LEXIRUN_CHROMIUM names another browser program.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const dir = path.resolve(process.argv[2] || 'build-web');
const W = Number(process.argv[3] || 720), H = Number(process.argv[4] || 1280);
const frames = Number(process.argv[5] || 600), frameDt = Number(process.argv[6] || 1 / 140);
const seed = Number(process.argv[7] || 1);
if (!fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`web_bench: no web build in ${dir}`);
  process.exit(2);
}
const cache = process.env.LEXIRUN_WEB_CACHE ||
  path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'), 'lexirun-web');
const puppeteer = createRequire(path.join(cache, 'node') + '/')('puppeteer-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  let rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(dir, path.normalize(rel));
  if (!file.startsWith(dir + path.sep)) return res.writeHead(403).end();
  fs.readFile(file, (err, data) => {
    if (err) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/?autoplay&seed=${seed}&frame-dt=${frameDt}&time-frames=${frames}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lexirun-bench-chromium-'));
// The software renderer reads its settings (SwiftShader.ini) from the browser program's own folder,
// where the browser steps while loading it; without them it starts one thread per core. So the
// program runs from a folder of our own: the program itself linked in (the browser finds its files
// beside the path it was started from, and a symbolic link would lead back to the system folder),
// everything else beside it as links, and the settings file.
const threads = Number(process.env.LEXIRUN_GL_THREADS || 0);
let executablePath = process.env.LEXIRUN_CHROMIUM || '/usr/bin/chromium';
// Debian's /usr/bin/chromium is a script that starts this program with the flags below.
const systemDir = '/usr/lib/chromium';
const wrapperFlags = ['--enable-gpu-rasterization', '--no-default-browser-check', '--disable-pings', '--media-router=0'];
let extraFlags = [];
if (Number.isInteger(threads) && threads > 0) {
  const dir = process.env.LEXIRUN_CHROMIUM ? path.dirname(fs.realpathSync(executablePath)) : systemDir;
  const program = process.env.LEXIRUN_CHROMIUM ? path.basename(fs.realpathSync(executablePath)) : 'chromium';
  const own = path.join(profile, 'browser');
  fs.mkdirSync(own);
  for (const name of fs.readdirSync(dir)) {
    if (name === program) {
      const from = path.join(dir, name);
      try {
        fs.linkSync(from, path.join(own, name));
      } catch {
        // Another user's file may not be linked: a copy of our own, kept in the cache per version.
        const st = fs.statSync(from);
        const copy = path.join(cache, `${name}-${st.size}-${Math.round(st.mtimeMs)}`);
        if (!fs.existsSync(copy)) {
          fs.copyFileSync(from, copy + '.part');
          fs.chmodSync(copy + '.part', 0o755);
          fs.renameSync(copy + '.part', copy);
        }
        fs.linkSync(copy, path.join(own, name));
      }
    } else {
      fs.symlinkSync(path.join(dir, name), path.join(own, name));
    }
  }
  fs.writeFileSync(path.join(own, 'SwiftShader.ini'), `[Processor]\nThreadCount=${threads}\n`);
  executablePath = path.join(own, program);
  if (!process.env.LEXIRUN_CHROMIUM) extraFlags = wrapperFlags;
}
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
  '--disable-frame-rate-limit', '--disable-gpu-vsync', `--window-size=${W},${H}`, ...extraFlags];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath, headless: true, userDataDir: profile, args,
});
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
let result = null;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 1 });
  const state = () => page.evaluate(() => (window.lexirun && window.lexirun()) || null);
  const until = async (pred, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const s = await state();
      if (s && pred(s)) return s;
      if (Date.now() > end) throw new Error(`timed out; last state ${JSON.stringify(s)}`);
      await sleep(100);
    }
  };
  await page.goto(url);
  const timed = await page.waitForFunction(() => window.Module && Module.lexirunTimed, { timeout: 600000, polling: 250 })
    .then((h) => h.jsonValue());
  if (!(timed.seconds > 0)) throw new Error('the round ended before its frames were timed');
  const fps = timed.frames / timed.seconds;
  await until((s) => s.state === 2 || s.state === 3, 300000);
  const heap = await page.evaluate(() => (typeof HEAP8 !== 'undefined' ? HEAP8.length : 0));
  result = { fps, threads, frames: timed.frames, seconds: timed.seconds, heapMiB: heap / 1048576, width: W, height: H };
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  server.close();
}
console.log(JSON.stringify(result));
