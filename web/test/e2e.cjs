// End-to-end test of the browser build: Debian's Chromium, headless, on
// phone-sized landscape pages at three pixels a CSS pixel with a touch screen,
// driven by taps and drags as a person would, checked through screenshots and
// the game's own trace (read from the page's file system).
//
// Sizes: a control is as big as the press area its `control_rect` announces
// (screen pixels), a text as big as the font size its `text_rect` announces
// (screen pixels, the em size it is rasterized at); both are divided by the
// page's devicePixelRatio to give CSS pixels. The screenshots back this up:
// the smallest text's letters are measured, and a chosen swatch's ring is
// found within its control's area.
//
// Usage: node e2e.cjs SITE_DIR OUT_DIR   (env CHROMIUM: the browser; exit 77: skipped)
'use strict';
const fs = require('fs');
const path = require('path');
const { checkInstalledGame } = require('./pwa.cjs');
const { Failure, fail, skip, sleep, serve, launch, traceEvents: readTrace } = require('./page.cjs');

// Phones held sideways, in CSS pixels: a 6-inch one and a 4.7-inch one.
const PHONE = { width: 844, height: 390 };
const SMALL_PHONE = { width: 667, height: 375 };
const DPR = 3;
let VIEW = PHONE;
const TRACE = '/rally-trace.jsonl';

const traceEvents = (page) => readTrace(page, TRACE);

async function waitFor(page, pred, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = (await traceEvents(page)).find(pred);
    if (hit) return hit;
    await sleep(50);
  }
  const tail = (await traceEvents(page))
    .slice(-15)
    .map((e) => JSON.stringify(e))
    .join('\n');
  fail('timed out waiting for ' + what + '; the trace ends:\n' + tail);
}

// Picture checks run in a page of their own, on the screenshot's PNG.
async function analyse(lab, png, job) {
  return lab.evaluate(
    async ({ url, job }) => {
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
      let n = 0,
        sum = 0,
        sum2 = 0,
        hits = 0;
      // With job.diff: pixels unlike the crop's first pixel (the background) count.
      const bg = [d[0], d[1], d[2]];
      let x0 = Infinity,
        y0 = Infinity,
        x1 = -1,
        y1 = -1;
      const tol = job.tol || 40;
      for (let y = 0; y < ch; y++) {
        for (let x = 0; x < cw; x++) {
          const i = (y * cw + x) * 4;
          const r = d[i],
            gg = d[i + 1],
            b = d[i + 2];
          const lum = (0.299 * r + 0.587 * gg + 0.114 * b) / 255;
          n++;
          sum += lum;
          sum2 += lum * lum;
          const like = (c) =>
            Math.abs(r - c[0]) <= tol && Math.abs(gg - c[1]) <= tol && Math.abs(b - c[2]) <= tol;
          if ((job.rgb && like(job.rgb)) || (job.diff && !like(bg))) {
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
    },
    { url: 'data:image/png;base64,' + png.toString('base64'), job },
  );
}

async function shoot(page, out, name, scale = 'css') {
  const png = await page.screenshot({ path: path.join(out, name + '.png'), scale });
  return png;
}

// The events of one kind from the last announcement since `after`: the
// trace lists every control and text again after a scene load or a change
// of the screen.
function lastAnnounced(events, kind, after) {
  const all = events.filter((e) => e.event === kind && e.t >= after);
  if (!all.length) return [];
  const frame = all[all.length - 1].frame;
  return all.filter((e) => e.frame === frame);
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: e2e.cjs SITE_DIR OUT_DIR');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });

  const server = await serve(site);
  const base = 'http://127.0.0.1:' + server.address().port;
  const { context, profile } = await launch(VIEW, DPR);
  const errors = [];
  const logs = [];
  let ok = false;
  try {
    // The page's vibrations are noted rather than made.
    await context.addInitScript(() => {
      window.__vibrations = [];
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (ms) => {
          window.__vibrations.push(ms);
          return true;
        },
      });
    });
    const page = context.pages()[0] || (await context.newPage());

    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => logs.push(m.type() + ': ' + m.text()));
    const lab = await context.newPage();
    await page.bringToFront();

    await page.goto(base + '/index.html?seed=7&trace=' + encodeURIComponent(TRACE));
    // Splash, then the menu after its 2.5 s.
    const splash = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 0,
      60000,
      'the splash scene',
    );
    await sleep(700);
    const splashShot = await analyse(lab, await shoot(page, out, 'splash'), {});
    if (splashShot.spread < 0.01) fail('the splash screenshot is blank');
    const menu = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1,
      15000,
      'the menu scene',
    );
    if (menu.t - splash.t < 2.4) fail(`the menu opened ${menu.t - splash.t} s after the splash`);
    await sleep(900);
    const menuShot = await analyse(lab, await shoot(page, out, 'menu'), {});
    if (menuShot.spread < 0.03) fail('the menu screenshot is blank');

    // Screen pixels (y up, drawing-buffer pixels) to page coordinates.
    let px = await page.evaluate(() => [canvas.width, canvas.height]);
    let sx = VIEW.width / px[0],
      sy = VIEW.height / px[1];
    const toPage = (r) => ({ x: (r.x + r.w / 2) * sx, y: (px[1] - (r.y + r.h / 2)) * sy });
    // The rectangle in page coordinates, cut to the page.
    const pageBox = (r) => {
      const x0 = Math.max(0, r.x * sx),
        x1 = Math.min(VIEW.width, (r.x + r.w) * sx);
      const y0 = Math.max(0, (px[1] - (r.y + r.h)) * sy),
        y1 = Math.min(VIEW.height, (px[1] - r.y) * sy);
      return { x0, x1, y0, y1 };
    };
    // The page's text can be zoomed; gestures are kept off the game's canvas instead.
    const zoom = await page.evaluate(() => ({
      viewport: document.querySelector('meta[name=viewport]').content,
      canvas: getComputedStyle(document.getElementById('canvas')).touchAction,
    }));
    if (/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(\.0*)?\b/.test(zoom.viewport))
      fail('the page disables zoom: ' + zoom.viewport);
    if (zoom.canvas !== 'none') fail('the canvas takes gestures: touch-action ' + zoom.canvas);
    const dpr = await page.evaluate(() => devicePixelRatio);
    if (dpr !== DPR) fail('the page runs at ' + dpr + ' pixels a CSS pixel');
    const pressCount = async (name) =>
      (await traceEvents(page)).filter((e) => e.event === 'control' && e.object === name).length;
    const tapPresses = async (name, x, y) => {
      const before = await pressCount(name);
      await page.touchscreen.tap(x, y);
      const end = Date.now() + 3000;
      while (Date.now() < end) {
        if ((await pressCount(name)) > before) return;
        await sleep(40);
      }
      const tail = (await traceEvents(page))
        .slice(-12)
        .map((e) => JSON.stringify(e))
        .join('\n');
      fail(
        `a tap at (${x.toFixed(1)}, ${y.toFixed(1)}) on ${name} pressed nothing; the trace ends:\n` +
          tail,
      );
    };

    // Every control the menu announces is at least 44 CSS pixels each way and
    // a tap just inside either side edge presses it; no text under 12 CSS pixels.
    const checkMenu = async (label, after) => {
      const events = await traceEvents(page);
      const controls = lastAnnounced(events, 'control_rect', after).filter((e) => e.active);
      const texts = lastAnnounced(events, 'text_rect', after).filter((e) => e.active);
      if (controls.length < 20 || !texts.length) fail(label + ': the menu announced too little');
      for (const c of controls) {
        const w = c.w / dpr,
          h = c.h / dpr;
        if (w < 44 - 0.01 || h < 44 - 0.01)
          fail(`${label}: ${c.object} is ${w.toFixed(1)}x${h.toFixed(1)} CSS px`);
      }
      const smallest = texts.reduce((a, b) => (b.size < a.size ? b : a));
      if (smallest.size / dpr < 12 - 0.01)
        fail(`${label}: ${smallest.object} is ${(smallest.size / dpr).toFixed(1)} CSS px`);
      // The intro card first: it covers the menu until it is tapped. OPTIONS,
      // ONLINE and QUIT open a card over the menu: their size is checked above.
      const rank = (c) => (c.object === 'IntroButton' ? 0 : 1);
      const order = controls
        .filter(
          (c) => !['StartButton', 'QuitButton', 'OptionsButton', 'OnlineButton'].includes(c.object),
        )
        .sort((a, b) => rank(a) - rank(b));
      for (const c of order) {
        const box = pageBox(c),
          y = (box.y0 + box.y1) / 2;
        await tapPresses(c.object, box.x0 + 1.5, y);
        if (c.object === 'IntroButton') {
          await sleep(900); // the card fades out
          continue;
        }
        await tapPresses(c.object, box.x1 - 1.5, y);
      }
      // Its capitals, measured in a screenshot at the page's full resolution,
      // stand about 0.73 of the font size: at least 12 x 0.7 CSS pixels.
      await sleep(500); // the last choice's glow has grown in
      const shot = await shoot(page, out, 'menu_' + label, 'device');
      const events2 = await traceEvents(page);
      const b = pageBox(smallest);
      const letters = await analyse(lab, shot, {
        diff: true,
        tol: 60,
        crop: [b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0].map((v) => Math.round(v * dpr)),
      });
      if (!letters.box || letters.box.h / dpr < 12 * 0.7)
        fail(
          `${label}: the letters of ${smallest.object} stand ${letters.box ? letters.box.h / dpr : 0} CSS px`,
        );
      // A chosen swatch's ring (opaque white) lies within its control's area.
      const rings = new Map();
      for (const e of events2.filter((e) => e.event === 'colour' && /Ring$/.test(e.object)))
        rings.set(e.object, e.colour[3]);
      for (const [ring, alpha] of rings) {
        if (alpha !== 1) continue;
        const c = controls.find((e) => e.object + 'Ring' === ring);
        if (!c) continue;
        const a = pageBox(c),
          m = 8;
        const found = await analyse(lab, shot, {
          rgb: [255, 255, 255],
          tol: 40,
          crop: [a.x0 - m, a.y0 - m, a.x1 - a.x0 + 2 * m, a.y1 - a.y0 + 2 * m].map((v) =>
            Math.round(v * dpr),
          ),
        });
        if (!found.box) fail(`${label}: no ring drawn around ${c.object}`);
        const r = {
          x0: found.box.x / dpr,
          y0: found.box.y / dpr,
          x1: (found.box.x + found.box.w) / dpr,
          y1: (found.box.y + found.box.h) / dpr,
        };
        if (r.x0 < a.x0 - 1 || r.y0 < a.y0 - 1 || r.x1 > a.x1 + 1 || r.y1 > a.y1 + 1)
          fail(`${label}: ${ring} is drawn outside the press area of ${c.object}`);
      }
    };
    const resizeTo = async (view) => {
      VIEW = view;
      await page.setViewportSize(view);
      const ev = await waitFor(
        page,
        (e) =>
          e.event === 'resize' && e.width === view.width * DPR && e.height === view.height * DPR,
        5000,
        `the screen at ${view.width}x${view.height}`,
      );
      if (ev.density !== DPR) fail(`the game sees ${ev.density} pixels a point, not ${DPR}`);
      px = await page.evaluate(() => [canvas.width, canvas.height]);
      sx = VIEW.width / px[0];
      sy = VIEW.height / px[1];
      await sleep(300);
      return ev;
    };

    await checkMenu('844x390', menu.t);
    const small = await resizeTo(SMALL_PHONE);
    await checkMenu('667x375', small.t);
    // Back to a known set-up after all those taps: the computer on the left, a
    // person on the right, the timer mode, paddle colours unlike the hearts'.
    const again = await resizeTo(PHONE);
    const laidOut = lastAnnounced(await traceEvents(page), 'control_rect', again.t);
    for (const name of [
      'LeftCpuToggle',
      'RightPlayerToggle',
      'TimerModeButton',
      'LeftGreen',
      'RightBlue',
    ]) {
      const c = laidOut.find((e) => e.object === name && e.active);
      if (!c) fail(`no ${name} after the resize`);
      const at = toPage(c);
      await tapPresses(name, at.x, at.y);
    }
    const controls = async (after) =>
      (await traceEvents(page)).filter(
        (e) => e.event === 'control_rect' && e.active && e.t >= after,
      );
    const findControl = async (after, words) => {
      const all = await controls(after);
      const hit = all.filter((e) => words.some((w) => e.object.toLowerCase().includes(w)));
      if (!hit.length)
        fail(`no ${words.join('/')} control: ` + all.map((e) => e.object).join(', '));
      return hit[hit.length - 1];
    };

    // A tap on the start control opens a match.
    const start = toPage(await findControl(menu.t, ['start', 'play']));
    await page.touchscreen.tap(start.x, start.y);
    const match = await waitFor(
      page,
      (e) => e.event === 'scene' && (e.index === 2 || e.index === 3),
      5000,
      'a match scene',
    );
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
    const strips = {
      'Player 1': [0, 0, VIEW.width / 4, VIEW.height],
      'Player 2': [(VIEW.width * 3) / 4, 0, VIEW.width / 4, VIEW.height],
    };
    const paddleBox = async (png, name) => {
      const r = await analyse(lab, png, { rgb: colourOf(name), crop: strips[name], tol: 30 });
      if (!r.box || r.box.hits < 40 || r.box.h < r.box.w) fail(name + "'s paddle is not on screen");
      return r.box;
    };
    for (const name of Object.keys(strips)) {
      // At least 44 CSS pixels (7 mm) from the edge, past rounded corners.
      const box = await paddleBox(matchPng, name);
      const inset = name === 'Player 1' ? box.x + box.w / 2 : VIEW.width - (box.x + box.w / 2);
      if (inset < 44) fail(`${name}'s paddle stands ${inset} CSS px from its edge`);
    }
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
        await touch('touchMove', [
          { x, y: VIEW.height / 2 + ((target - VIEW.height / 2) * i) / 10, id: 1 },
        ]);
        await sleep(30);
      }
      await sleep(500);
      const box = await paddleBox(await shoot(page, out, 'drag_' + target), 'Player 2');
      await touch('touchEnd', []);
      ys.push(box.y + box.h / 2);
    }
    if (!(ys[0] + 60 < ys[1]))
      fail(`the paddle did not follow the finger: centre y ${ys[0]} then ${ys[1]}`);

    // A keyboard by the phone (or the page on a desktop): the arrows move it too.
    await page.keyboard.down('ArrowUp');
    await sleep(600);
    const keyed = await paddleBox(await shoot(page, out, 'arrow_up'), 'Player 2');
    await page.keyboard.up('ArrowUp');
    if (!(keyed.y + keyed.h / 2 + 60 < ys[1]))
      fail(
        `the paddle did not follow the Up arrow: centre y ${ys[1]} then ${keyed.y + keyed.h / 2}`,
      );

    // A contact or a miss vibrates the phone.
    const buzz = await waitFor(
      page,
      (e) => e.event === 'vibrate' && e.t > match.t,
      15000,
      'a vibration',
    );
    const made = await page.evaluate(() => window.__vibrations);
    if (!made.includes(buzz.ms))
      fail(`the page did not vibrate ${buzz.ms} ms: ${JSON.stringify(made)}`);

    // The phone's Back button leaves the match for the menu.
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    const back = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1 && e.t > match.t,
      5000,
      'the menu after Back',
    );
    if (!page.url().startsWith(base)) fail('Back left the page');

    // The vibration choice is kept across visits.
    await sleep(900);
    const vib = toPage(await findControl(back.t, ['vibrat']));
    await page.touchscreen.tap(vib.x, vib.y);
    const stored = await waitFor(
      page,
      (e) => e.event === 'store' && e.key === 'v' && e.t > back.t,
      3000,
      'the vibration setting to be stored',
    );
    await sleep(1000); // the page saves to IndexedDB after the write

    // Quit asks first, then the page, which cannot close, ends on a card
    // whose PLAY AGAIN opens the menu again without a reload.
    const quit = toPage(await findControl(back.t, ['quitbutton']));
    await tapPresses('QuitButton', quit.x, quit.y);
    await sleep(300);
    await shoot(page, out, 'quit-ask');
    const confirm = (await traceEvents(page))
      .filter((e) => e.event === 'control_rect' && e.object === 'QuitConfirm' && e.t >= back.t)
      .pop();
    if (!confirm) fail('the menu announced no QuitConfirm');
    const yes = toPage(confirm);
    await tapPresses('QuitConfirm', yes.x, yes.y);
    await page
      .waitForFunction(
        () => getComputedStyle(document.getElementById('over')).display !== 'none',
        null,
        { timeout: 5000 },
      )
      .catch(() => fail('no card from the page after Quit'));
    await shoot(page, out, 'quit');
    const againBox = await page.evaluate(() => {
      const r = document.getElementById('again').getBoundingClientRect();
      const f = parseFloat(getComputedStyle(document.getElementById('over')).fontSize);
      return { w: r.width, h: r.height, x: r.x + r.width / 2, y: r.y + r.height / 2, font: f };
    });
    if (againBox.w < 44 || againBox.h < 44 || againBox.font < 12)
      fail('PLAY AGAIN is under the size rules: ' + JSON.stringify(againBox));
    // The game is held behind the card.
    const quitFrame = Math.max(...(await traceEvents(page)).map((e) => e.frame));
    await sleep(600);
    if ((await traceEvents(page)).some((e) => e.frame > quitFrame + 1))
      fail('the game ran on behind the quit card');
    await page.touchscreen.tap(againBox.x, againBox.y);
    const menuAgain = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1 && e.frame > quitFrame,
      5000,
      'the menu after PLAY AGAIN',
    );
    if (
      await page.evaluate(
        () => getComputedStyle(document.getElementById('over')).display !== 'none',
      )
    )
      fail('the quit card stayed up after PLAY AGAIN');
    await sleep(900);

    // A notched phone: the page's safe area (set here through the CSS the page
    // reads it with) reaches the game, which lays the menu 12 px inside it.
    await page.addStyleTag({ content: '#safe { padding: 0px 44px 21px 47px !important; }' });
    await page.evaluate(() => Module.tellSafeArea());
    const safe = await waitFor(
      page,
      (e) => e.event === 'safe_area' && e.left === 47 && e.t >= menuAgain.t,
      3000,
      'the safe area in the game',
    );
    if (safe.top !== 0 || safe.right !== 44 || safe.bottom !== 21)
      fail('the game took another safe area: ' + JSON.stringify(safe));
    await sleep(300);
    const inside = lastAnnounced(await traceEvents(page), 'control_rect', safe.t)
      .concat(lastAnnounced(await traceEvents(page), 'text_rect', safe.t))
      .filter((e) => e.active && !['IntroButton', 'QuitCard'].includes(e.object));
    if (inside.length < 20) fail('the menu announced too little inside the safe area');
    const edge = 12 * dpr - 0.5;
    for (const e of inside)
      if (
        e.x < 47 * dpr + edge ||
        e.x + e.w > px[0] - 44 * dpr - edge ||
        e.y < 21 * dpr + edge ||
        e.y + e.h > px[1] - edge
      )
        fail(`${e.object} is not 12 CSS px inside the safe area: ${JSON.stringify(e)}`);
    await shoot(page, out, 'menu-safe-area');
    await page.addStyleTag({ content: '#safe { padding: 0px !important; }' });
    await page.evaluate(() => Module.tellSafeArea());
    await waitFor(
      page,
      (e) => e.event === 'safe_area' && e.left === 0 && e.t > safe.t,
      3000,
      'the safe area cleared',
    );

    await page.reload();
    await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 0,
      60000,
      'the splash after reload',
    );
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

    // A match, then the phone held upright: the page asks for landscape and
    // the game is held behind the veil, as on a loss of focus.
    const menu2 = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1 && e.t > 0 && (e.frame || 0) > 0,
      15000,
      'the menu after reload',
    );
    await sleep(900);
    const start2 = toPage(await findControl(menu2.t, ['start', 'play']));
    await page.touchscreen.tap(start2.x, start2.y);
    const match2 = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index >= 2 && e.t > menu2.t,
      5000,
      'a match after reload',
    );
    const clock = (events) =>
      events.filter((e) => e.event === 'text' && e.object === 'Time' && e.t > match2.t);
    await waitFor(
      page,
      (e) => e.event === 'text' && e.object === 'Time' && e.t > match2.t + 2.5,
      10000,
      'the match clock to run',
    );
    await page.setViewportSize({ width: VIEW.height, height: VIEW.width });
    await sleep(400); // a frame under way when the veil went up may finish
    await shoot(page, out, 'portrait');
    const hint = await page.evaluate(
      () => getComputedStyle(document.getElementById('turn')).display,
    );
    if (hint === 'none') fail('no landscape hint on a portrait screen');
    const veiled = await traceEvents(page);
    const lastFrame = Math.max(...veiled.map((e) => e.frame));
    const veiledAt = Date.now();
    await sleep(2500);
    const during = await traceEvents(page);
    const ran = during.filter((e) => e.frame > lastFrame);
    if (ran.length || clock(during).length !== clock(veiled).length)
      fail('the game played behind the veil: ' + JSON.stringify(ran.slice(0, 3)));

    // "Play upright anyway": back with one ordinary frame, laid out upright.
    await page.touchscreen.tap(VIEW.height / 2, VIEW.width / 2);
    const upright = await waitFor(
      page,
      (e) => e.event === 'resize' && e.frame > lastFrame && e.height > e.width,
      5000,
      'the game to run upright',
    );
    const wall = (Date.now() - veiledAt) / 1000;
    const before = veiled.filter((e) => e.frame === lastFrame).pop();
    if (upright.t - before.t > 1.2)
      fail(`the game's clock leapt ${upright.t - before.t} s over ${wall} s behind the veil`);
    // Back from the veil the match waits on its pause card; RESUME counts
    // 3-2-1, then play goes on (the narrow upright arena sees quick misses,
    // whose serves hold the clock, so any event of play will do).
    const card = await waitFor(
      page,
      (e) => e.event === 'shown' && e.object === 'Pause Card' && e.frame > lastFrame,
      5000,
      'the pause card after the veil',
    );
    const held = await traceEvents(page);
    const resumeRect = held
      .filter((e) => e.event === 'control_rect' && e.object === 'ResumeButton' && e.t >= upright.t)
      .pop();
    if (!resumeRect) fail('no RESUME on the upright pause card');
    if (resumeRect.w / dpr < 44 - 0.01 || resumeRect.h / dpr < 44 - 0.01)
      fail(
        `RESUME is ${(resumeRect.w / dpr).toFixed(1)}x${(resumeRect.h / dpr).toFixed(1)} CSS px`,
      );
    const upPx = await page.evaluate(() => [canvas.width, canvas.height]);
    const ux = VIEW.height / upPx[0],
      uy = VIEW.width / upPx[1];
    await page.touchscreen.tap(
      (resumeRect.x + resumeRect.w / 2) * ux,
      (upPx[1] - (resumeRect.y + resumeRect.h / 2)) * uy,
    );
    const counted = await waitFor(
      page,
      (e) => e.event === 'text' && e.object === 'Resume Count' && e.text === '1' && e.t > card.t,
      6000,
      'the resume count',
    );
    if (clock(await traceEvents(page)).some((e) => e.t > card.t && e.t < counted.t))
      fail('the match clock ran on the pause card or during the count');
    await waitFor(page, (e) => e.t > counted.t + 1.5, 8000, 'play after the count');
    await shoot(page, out, 'upright');

    const labels = lastAnnounced(await traceEvents(page), 'text_rect', upright.t).filter(
      (e) => e.active && /^(Time|Player [12] Score)$/.test(e.object),
    );
    if (labels.length < 3) fail('the upright match announced no clock and scores');
    // The walls' faces stand 4.5% of the height inside the top and bottom edges.
    const H = upright.height,
      W = upright.width;
    for (const l of labels)
      if (l.x < 0 || l.x + l.w > W || l.y < 0.045 * H || l.y + l.h > 0.955 * H)
        fail(`upright, ${l.object} is outside the arena: ${JSON.stringify(l)}`);

    // The menu held upright has a layout of its own, under the same size rules.
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    const uprightMenu = await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1 && e.t > upright.t,
      5000,
      'the menu upright',
    );
    await sleep(900);
    await shoot(page, out, 'upright-menu');
    {
      const events = await traceEvents(page);
      const cs = lastAnnounced(events, 'control_rect', uprightMenu.t).filter((e) => e.active);
      const ts = lastAnnounced(events, 'text_rect', uprightMenu.t).filter((e) => e.active);
      if (cs.length < 20 || !ts.length) fail('the upright menu announced too little');
      for (const c of cs)
        if (
          !['IntroButton', 'QuitCard'].includes(c.object) &&
          (c.w / dpr < 44 - 0.01 || c.h / dpr < 44 - 0.01)
        )
          fail(
            `upright, ${c.object} is ${(c.w / dpr).toFixed(1)}x${(c.h / dpr).toFixed(1)} CSS px`,
          );
      for (const t of ts)
        if (t.size / dpr < 12 - 0.01)
          fail(`upright, ${t.object} is ${(t.size / dpr).toFixed(1)} CSS px`);
    }

    // Installed and offline, on a copy of the site.
    await checkInstalledGame({ context, site, serve, waitFor, trace: TRACE, fail });

    if (errors.length) fail('errors on the page: ' + errors.join(' | '));
    ok = true;
    console.log(
      'PASS: splash, menu sizes and edge taps at 844x390 and 667x375 at 3x, start by touch, ' +
        'sound, paddles and ball, finger drag, arrow key, vibration, Back, quit asked and PLAY AGAIN, ' +
        'safe-area insets, setting kept across a reload, held behind the upright veil, the pause card ' +
        'and its count on the way back, upright match and menu layouts; screenshots in ' +
        out,
    );
  } finally {
    if (!ok && logs.length) console.log('page console:\n' + logs.slice(-40).join('\n'));
    await context.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(
  () => process.exit(0),
  (e) => {
    console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
    process.exit(1);
  },
);
