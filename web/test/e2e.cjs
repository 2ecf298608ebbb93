// End-to-end test of the browser build: Debian's Chromium, headless, on a
// phone-sized landscape page with a touch screen, driven by taps and drags as
// a person would, checked through screenshots and the game's own trace (read
// from the page's file system).
//
// Usage: node e2e.cjs SITE_DIR OUT_DIR   (env CHROMIUM: the browser; exit 77: skipped)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { checkInstalledGame } = require('./pwa.cjs');

const VIEW = { width: 844, height: 390 };  // a phone held sideways, in CSS pixels
const TRACE = '/rally-trace.jsonl';

function skip(msg) {
  console.log('SKIP: ' + msg);
  process.exit(77);
}
class Failure extends Error {}
function fail(msg) {
  throw new Failure(msg);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let playwright;
try {
  playwright = require('playwright-core');
} catch (e) {
  skip('playwright-core is not installed (web/test/run.sh installs it)');
}

const MIME = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

// A static server for the site, on the loopback address only.
function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The game's trace, as written so far inside the page.
async function traceEvents(page) {
  const text = await page.evaluate((p) => {
    try {
      return window.Module && Module.FS ? Module.FS.readFile(p, { encoding: 'utf8' }) : '';
    } catch (e) {
      return '';
    }
  }, TRACE);
  const out = [];
  for (const line of text.split('\n')) {
    if (!line.trim()) continue;
    try {
      out.push(JSON.parse(line));
    } catch (e) { /* a line being written */ }
  }
  return out;
}

async function waitFor(page, pred, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = (await traceEvents(page)).find(pred);
    if (hit) return hit;
    await sleep(50);
  }
  fail('timed out waiting for ' + what);
}

// Picture checks run in a page of their own, on the screenshot's PNG.
async function analyse(lab, png, job) {
  return lab.evaluate(async ({ url, job }) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const [cx, cy, cw, ch] = job.crop || [0, 0, img.width, img.height];
    const d = g.getImageData(cx, cy, cw, ch).data;
    let n = 0, sum = 0, sum2 = 0, hits = 0;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    const tol = job.tol || 40;
    for (let y = 0; y < ch; y++) {
      for (let x = 0; x < cw; x++) {
        const i = (y * cw + x) * 4;
        const r = d[i], gg = d[i + 1], b = d[i + 2];
        const lum = (0.299 * r + 0.587 * gg + 0.114 * b) / 255;
        n++;
        sum += lum;
        sum2 += lum * lum;
        if (job.rgb && Math.abs(r - job.rgb[0]) <= tol && Math.abs(gg - job.rgb[1]) <= tol &&
            Math.abs(b - job.rgb[2]) <= tol) {
          hits++;
          x0 = Math.min(x0, x);
          y0 = Math.min(y0, y);
          x1 = Math.max(x1, x);
          y1 = Math.max(y1, y);
        }
      }
    }
    const mean = sum / n;
    const spread = Math.sqrt(Math.max(sum2 / n - mean * mean, 0));
    const box = hits ? { x: cx + x0, y: cy + y0, w: x1 - x0 + 1, h: y1 - y0 + 1, hits } : null;
    return { width: img.width, height: img.height, spread, box };
  }, { url: 'data:image/png;base64,' + png.toString('base64'), job });
}

async function shoot(page, out, name) {
  const png = await page.screenshot({ path: path.join(out, name + '.png'), scale: 'css' });
  return png;
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: e2e.cjs SITE_DIR OUT_DIR');
  const chromium = process.env.CHROMIUM;
  if (!chromium || !fs.existsSync(chromium)) skip('no chromium (set CHROMIUM)');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });

  const server = await serve(site);
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rally-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromium,
    headless: true,
    chromiumSandbox: !isRoot,  // the sandbox refuses to run as root
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: VIEW,
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: true,
    timeout: 60000,
  });
  const errors = [];
  const logs = [];
  let ok = false;
  try {
    // The page's vibrations are noted rather than made.
    await context.addInitScript(() => {
      window.__vibrations = [];
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (ms) => { window.__vibrations.push(ms); return true; },
      });
    });
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => logs.push(m.type() + ': ' + m.text()));
    const lab = await context.newPage();
    await page.bringToFront();

    await page.goto(base + '/index.html?seed=7&trace=' + encodeURIComponent(TRACE));
    // Splash, then the menu after its 2.5 s.
    const splash = await waitFor(page, (e) => e.event === 'scene' && e.index === 0, 60000, 'the splash scene');
    await sleep(700);
    const splashShot = await analyse(lab, await shoot(page, out, 'splash'), {});
    if (splashShot.spread < 0.01) fail('the splash screenshot is blank');
    const menu = await waitFor(page, (e) => e.event === 'scene' && e.index === 1, 15000, 'the menu scene');
    if (menu.t - splash.t < 2.4) fail(`the menu opened ${menu.t - splash.t} s after the splash`);
    await sleep(900);
    const menuShot = await analyse(lab, await shoot(page, out, 'menu'), {});
    if (menuShot.spread < 0.03) fail('the menu screenshot is blank');

    // Screen pixels (y up, drawing-buffer pixels) to page coordinates.
    const px = await page.evaluate(() => [canvas.width, canvas.height]);
    const sx = VIEW.width / px[0], sy = VIEW.height / px[1];
    const toPage = (r) => ({ x: (r.x + r.w / 2) * sx, y: (px[1] - (r.y + r.h / 2)) * sy });
    const controls = async (after) =>
      (await traceEvents(page)).filter((e) => e.event === 'control_rect' && e.active && e.t >= after);
    const findControl = async (after, words) => {
      const all = await controls(after);
      const hit = all.filter((e) => words.some((w) => e.object.toLowerCase().includes(w)));
      if (!hit.length) fail(`no ${words.join('/')} control: ` + all.map((e) => e.object).join(', '));
      return hit[hit.length - 1];
    };

    // A tap on the start control opens a match.
    const start = toPage(await findControl(menu.t, ['start', 'play']));
    await page.touchscreen.tap(start.x, start.y);
    const match = await waitFor(page, (e) => e.event === 'scene' && (e.index === 2 || e.index === 3), 5000,
                                'a match scene');
    await sleep(1000);
    // The first touch let the page's sound start.
    const audio = await page.evaluate(() => {
      const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return c ? c.state : 'none';
    });
    if (audio !== 'running') fail('the sound is not running after a touch: ' + audio);
    const matchPng = await shoot(page, out, 'match');
    const events = await traceEvents(page);
    const colourOf = (name) => {
      const c = events.filter((e) => e.event === 'colour' && e.object === name && e.t >= match.t);
      if (!c.length) fail('the match never painted ' + name);
      return c[c.length - 1].colour.slice(0, 3).map((v) => Math.round(v * 255));
    };
    const strips = { 'Player 1': [0, 0, VIEW.width / 4, VIEW.height],
                     'Player 2': [VIEW.width * 3 / 4, 0, VIEW.width / 4, VIEW.height] };
    const paddleBox = async (png, name) => {
      const r = await analyse(lab, png, { rgb: colourOf(name), crop: strips[name], tol: 30 });
      if (!r.box || r.box.hits < 40 || r.box.h < r.box.w) fail(name + "'s paddle is not on screen");
      return r.box;
    };
    for (const name of Object.keys(strips)) await paddleBox(matchPng, name);
    // The ball waits at the centre for its first serve.
    const mid = [VIEW.width / 2 - 30, VIEW.height / 2 - 30, 60, 60];
    const centre = await analyse(lab, matchPng, { crop: mid });
    if (centre.spread < 0.05) fail('no ball at the centre of the arena');

    // The person's paddle (the right one by default) follows a finger on its half.
    const cdp = await context.newCDPSession(page);
    const touch = (type, pts) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: pts });
    const ys = [];
    for (const target of [60, VIEW.height - 60]) {
      const x = VIEW.width - 120;
      await touch('touchStart', [{ x, y: VIEW.height / 2, id: 1 }]);
      for (let i = 1; i <= 10; i++) {
        await touch('touchMove', [{ x, y: VIEW.height / 2 + ((target - VIEW.height / 2) * i) / 10, id: 1 }]);
        await sleep(30);
      }
      await sleep(500);
      const box = await paddleBox(await shoot(page, out, 'drag_' + target), 'Player 2');
      await touch('touchEnd', []);
      ys.push(box.y + box.h / 2);
    }
    if (!(ys[0] + 60 < ys[1])) fail(`the paddle did not follow the finger: centre y ${ys[0]} then ${ys[1]}`);

    // A keyboard by the phone (or the page on a desktop): the arrows move it too.
    await page.keyboard.down('ArrowUp');
    await sleep(600);
    const keyed = await paddleBox(await shoot(page, out, 'arrow_up'), 'Player 2');
    await page.keyboard.up('ArrowUp');
    if (!(keyed.y + keyed.h / 2 + 60 < ys[1]))
      fail(`the paddle did not follow the Up arrow: centre y ${ys[1]} then ${keyed.y + keyed.h / 2}`);

    // A contact or a miss vibrates the phone.
    const buzz = await waitFor(page, (e) => e.event === 'vibrate' && e.t > match.t, 15000, 'a vibration');
    const made = await page.evaluate(() => window.__vibrations);
    if (!made.includes(buzz.ms)) fail(`the page did not vibrate ${buzz.ms} ms: ${JSON.stringify(made)}`);

    // The phone's Back button leaves the match for the menu.
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    const back = await waitFor(page, (e) => e.event === 'scene' && e.index === 1 && e.t > match.t, 5000,
                               'the menu after Back');
    if (!page.url().startsWith(base)) fail('Back left the page');

    // The vibration choice is kept across visits.
    await sleep(900);
    const vib = toPage(await findControl(back.t, ['vibrat']));
    await page.touchscreen.tap(vib.x, vib.y);
    const stored = await waitFor(page, (e) => e.event === 'store' && e.key === 'v' && e.t > back.t, 3000,
                                 'the vibration setting to be stored');
    await sleep(1000);  // the page saves to IndexedDB after the write

    // Quit: a page cannot close, so it says the game is over.
    const quit = toPage(await findControl(back.t, ['quit', 'exit']));
    await page.touchscreen.tap(quit.x, quit.y);
    await page.waitForFunction(() => /Thanks for playing/.test(document.getElementById('status').textContent) &&
                               getComputedStyle(document.getElementById('status')).display !== 'none',
                               null, { timeout: 5000 })
      .catch(() => fail('no word from the page after Quit'));
    await shoot(page, out, 'quit');

    await page.reload();
    await waitFor(page, (e) => e.event === 'scene' && e.index === 0, 60000, 'the splash after reload');
    const kept = await page.evaluate(() => {
      const hit = [];
      const walk = (dir) => {
        for (const n of Module.FS.readdir(dir)) {
          if (n === '.' || n === '..') continue;
          const p = dir + '/' + n;
          if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p);
          else if (n === 'settings.txt') hit.push(Module.FS.readFile(p, { encoding: 'utf8' }));
        }
      };
      walk('/libsdl');
      return hit.join('\n');
    });
    if (!new RegExp('^v=' + stored.value + '$', 'm').test(kept))
      fail(`the setting v=${stored.value} was not kept across a reload: ${JSON.stringify(kept)}`);

    // Upright, the page asks for landscape.
    await page.setViewportSize({ width: VIEW.height, height: VIEW.width });
    await sleep(300);
    await shoot(page, out, 'portrait');
    const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    if (hint === 'none') fail('no landscape hint on a portrait screen');

    // Installed and offline, on a copy of the site.
    await checkInstalledGame({ context, site, serve, waitFor, trace: TRACE, fail });

    if (errors.length) fail('errors on the page: ' + errors.join(' | '));
    ok = true;
    console.log('PASS: splash, menu, start by touch, sound, paddles and ball, finger drag, arrow key, vibration, ' +
                'Back, quit, setting kept across a reload, landscape hint; screenshots in ' + out);
  } finally {
    if (!ok && logs.length) console.log('page console:\n' + logs.slice(-40).join('\n'));
    await context.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
  process.exit(1);
});
