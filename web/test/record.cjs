// End-to-end test of recordings in the browser build: a visit with ?record
// writes a recording, the page offers it for download and keeps it for the
// next visit, and the desktop build replays it headless to the very trace the
// page wrote (when RALLY_NATIVE names that build's rally).
//
// Usage: node record.cjs SITE_DIR OUT_DIR   (env CHROMIUM, RALLY_NATIVE; exit 77: skipped)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Failure, fail, skip, sleep, serve, launch } = require('./page.cjs');

const VIEW = { width: 844, height: 390 };
const TRACE = '/rally-trace.jsonl';
const REC = '/rally-session.rec';

async function readFs(page, p) {
  return page.evaluate((p) => {
    try {
      return Module.FS.readFile(p, { encoding: 'utf8' });
    } catch (e) {
      return '';
    }
  }, p);
}

async function waitForText(page, p, re, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (re.test(await readFs(page, p))) return;
    await sleep(100);
  }
  fail('timed out waiting for ' + what);
}

async function saveDownload(page, buttonId, out, name) {
  const [dl] = await Promise.all([
    page.waitForEvent('download', { timeout: 10000 }),
    page.click('#' + buttonId),
  ]);
  const file = path.join(out, name);
  await dl.saveAs(file);
  return fs.readFileSync(file, 'utf8');
}

// The trace, recording and their frame: read between two frames, so that both
// hold exactly the frames up to the last one run.
async function snapshot(page) {
  return page.evaluate(
    ([t, r]) => {
      const read = (p) => {
        try {
          return Module.FS.readFile(p, { encoding: 'utf8' });
        } catch (e) {
          return '';
        }
      };
      return { trace: read(t), rec: read(r) };
    },
    [TRACE, REC],
  );
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: record.cjs SITE_DIR OUT_DIR');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(site);
  const base = 'http://127.0.0.1:' + server.address().port;
  const { context, profile } = await launch(VIEW);
  const errors = [];
  let ok = false;
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (e) => errors.push(String(e)));
    const url = base + '/index.html?record&seed=9&trace=' + encodeURIComponent(TRACE);
    await page.goto(url);
    await waitForText(page, TRACE, /"event":"scene","index":1/, 60000, 'the menu');
    await sleep(800);
    // A finger on the menu, then on the start control's spot, and a drag.
    const cdp = await context.newCDPSession(page);
    const touch = (type, pts) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: pts });
    const rects = (await readFs(page, TRACE))
      .split('\n')
      .filter((l) => l.includes('"control_rect"'))
      .map((l) => JSON.parse(l));
    const start = rects.filter((r) => r.object === 'StartButton').pop();
    if (!start) fail('no StartButton in the menu');
    const px = await page.evaluate(() => [canvas.width, canvas.height]);
    const sx = VIEW.width / px[0],
      sy = VIEW.height / px[1];
    await page.touchscreen.tap(
      (start.x + start.w / 2) * sx,
      (px[1] - (start.y + start.h / 2)) * sy,
    );
    await waitForText(page, TRACE, /"event":"scene","index":[23]/, 5000, 'a match');
    await sleep(600);
    await touch('touchStart', [{ x: VIEW.width - 100, y: 100, id: 3 }]);
    for (let i = 1; i <= 8; i++) {
      await touch('touchMove', [{ x: VIEW.width - 100, y: 100 + i * 25, id: 3 }]);
      await sleep(40);
    }
    await touch('touchEnd', []);
    // Past the serve: the ball's flight and its contacts are physics on the
    // recorded steps, which the desktop build must repeat to the bit.
    await waitForText(page, TRACE, /"event":"sound","clip":"(wall|paddle)"/, 15000, 'a contact');
    await sleep(1000);

    const snap = await snapshot(page);
    if (!/^rally-recording 1\n/.test(snap.rec))
      fail('no recording in the page: ' + snap.rec.slice(0, 80));
    if (!/\ntouch 0 down /.test(snap.rec)) fail('the finger is not in the recording');
    const frames = (snap.rec.match(/\nframe /g) || []).length;
    fs.writeFileSync(path.join(out, 'page.rec'), snap.rec);
    fs.writeFileSync(path.join(out, 'page.jsonl'), snap.trace);

    // The page hands this session's recording over as a download.
    const saved = await saveDownload(page, 'save-session', out, 'saved.rec');
    if (
      !saved.startsWith(snap.rec.slice(0, 200)) ||
      (saved.match(/\nframe /g) || []).length < frames
    )
      fail("the downloaded recording is not the session's");

    // The next visit offers it as the last session's (as saved before the reload).
    await sleep(3500);
    const before = await readFs(page, REC);
    await page.goto(url);
    await page
      .waitForSelector('#save-last', { timeout: 20000 })
      .catch(() => fail('no last session offered'));
    const last = await saveDownload(page, 'save-last', out, 'last.rec');
    if (
      !last.startsWith('rally-recording 1\n') ||
      !before.startsWith(last.slice(0, last.lastIndexOf('\nframe ')))
    )
      fail("the last session's recording is not the visit before's");

    // The desktop build replays the page's session to the same trace.
    const native = process.env.RALLY_NATIVE;
    let replayed = 'no desktop build to replay it (RALLY_NATIVE)';
    if (native && fs.existsSync(native)) {
      const t = path.join(out, 'replay.jsonl');
      try {
        execFileSync(
          native,
          ['--headless', '--replay', path.join(out, 'page.rec'), '--any-version', '--trace', t],
          { stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 },
        );
      } catch (e) {
        fail('the desktop replay failed: ' + (e.stderr || e));
      }
      const a = snap.trace.split('\n').filter((l) => l.trim());
      const b = fs
        .readFileSync(t, 'utf8')
        .split('\n')
        .filter((l) => l.trim());
      for (let i = 0; i < Math.max(a.length, b.length); i++)
        if (a[i] !== b[i])
          fail(`trace line ${i + 1} differs:\n  page:    ${a[i]}\n  desktop: ${b[i]}`);
      replayed = `replayed on the desktop build to the same ${a.length} trace lines`;
    }
    if (errors.length) fail('errors on the page: ' + errors.join(' | '));
    ok = true;
    console.log(
      `PASS: ${frames} frames recorded in the page, downloaded, kept for the next visit; ${replayed}`,
    );
  } finally {
    await context.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    if (!ok) console.log('kept ' + out);
  }
}

main().then(
  () => process.exit(0),
  (e) => {
    console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
    process.exit(1);
  },
);
