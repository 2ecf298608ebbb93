// Online play through the game, in Debian's Chromium, headless, on loopback:
// one page hosts from its menu, a second opens the room's link and joins; the
// two play a whole knockout match in lockstep, each by touch on its own page, to the
// same trace; then, in a second match, a page closed brings the other back
// to the menu with "connection lost".
//
// Usage: node online.cjs SITE_DIR OUT_DIR   (env CHROMIUM: the browser; exit 77: skipped)
'use strict';
const fs = require('fs');
const path = require('path');
const { Failure, fail, skip, sleep, serve, launch, startSignal, until, traceEvents: readTrace } = require('./page.cjs');

// A small phone held sideways, at one pixel per point: two pages draw every
// frame, and on a loaded machine their drawing is what slows the match down.
const VIEW = { width: 667, height: 375 };
const DPR = 1;
const TRACE = '/rally-trace.jsonl';

if (!fs.existsSync(path.join(__dirname, '..', 'signal', 'node_modules', 'ws')))
  skip('the signalling service\'s packages are not installed (web/signal/setup.sh)');

const traceEvents = (page) => readTrace(page, TRACE);

const scenes = async (page) => (await traceEvents(page)).filter((e) => e.event === 'scene').map((e) => e.name);

// Where a control was last laid out, as a point on the page in CSS pixels.
async function controlAt(page, name, kind = 'control_rect') {
  const events = await traceEvents(page);
  const c = events.filter((e) => e.event === kind && e.object === name && e.active).pop();
  if (!c) fail('no ' + name + ' on the page');
  const h = VIEW.height * DPR;
  return { x: (c.x + c.w / 2) / DPR, y: (h - (c.y + c.h / 2)) / DPR };
}

async function tap(page, name) {
  const at = await controlAt(page, name);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger that drags up and down the page now and then, as a player would.
async function drag(page, from, to) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  const point = (y) => [{ x: VIEW.width / 2, y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= 8; i++)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(from + ((to - from) * i) / 8) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A match's events, as both pages must have them: from its scene's load to the
// menu's, frames counted from the load, without times and screen places.
function matchTrace(events, nth) {
  const out = [];
  let start = -1, seen = 0;
  for (const e of events) {
    if (e.event === 'scene') {
      if (start >= 0) {
        out.push('scene ' + e.name);
        break;
      }
      if (/Match$/.test(e.name) && ++seen === nth) start = e.frame;
    }
    if (start < 0 || /_rect$|^resize$|^focus$/.test(e.event)) continue;
    const copy = Object.assign({}, e, { t: 0, frame: e.frame - start });
    out.push(JSON.stringify(copy));
  }
  return out;
}

async function play(context, base, out) {
  const errors = [];
  const open = async (url) => {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await until('the menu', 30000, async () => (await scenes(page)).includes('Menu'));
    await sleep(300);
    return page;
  };
  const sep = (u) => (u.includes('?') ? '&' : '?');
  const host = await open(base + '/index.html?seed=3&trace=' + encodeURIComponent(TRACE));
  // The host picks the knockout mode, which ends after a few misses.
  // The intro card's tap area covers the screen, PLAY too: a tap on its hint.
  const hint = await controlAt(host, 'IntroPrompt', 'text_rect');
  await host.touchscreen.tap(hint.x, hint.y);
  await sleep(800);
  await tap(host, 'KnockoutModeButton');
  await sleep(300);
  await tap(host, 'OnlineHostButton');
  const link = await until('a room', 10000, () => host.evaluate(() => rallyNet.link()));
  const guest = await open(link + sep(link) + 'seed=4&trace=' + encodeURIComponent(TRACE));

  // The host's knockout match on both pages, each moved by its own finger: the
  // host's paddle kept at the top, the guest's at the bottom, so that misses
  // come soon. A loaded machine runs the pages' frames slowly, so the match
  // gets as long as it needs while it moves on; a match whose traces stand
  // still for STALL_MS is stuck.
  for (const page of [host, guest])
    await until('the match on both pages', 20000, async () => (await scenes(page)).includes('KnockoutMatch'));
  const STALL_MS = 45000, MATCH_MS = 220000;
  const began = Date.now();
  let lastEvent = '', movedAt = Date.now(), turn = 0;
  while (true) {
    const page = turn++ % 2 ? guest : host;
    const edge = page === host ? 20 : VIEW.height - 20;
    await drag(page, VIEW.height / 2, edge).catch(() => {});
    await sleep(700);
    const events = await Promise.all([host, guest].map(traceEvents));
    const done = events.map((ev) => ev.filter((e) => e.event === 'scene').map((e) => e.name).slice(-1)[0] === 'Menu');
    if (done[0] && done[1]) break;
    const now = JSON.stringify(events.map((ev) => ev.length + ':' + (ev.length ? ev[ev.length - 1].frame : -1)));
    if (now !== lastEvent) {
      lastEvent = now;
      movedAt = Date.now();
    }
    const why = Date.now() - movedAt > STALL_MS ? 'stood still for ' + STALL_MS / 1000 + ' s'
      : Date.now() - began > MATCH_MS ? 'was not over after ' + MATCH_MS / 1000 + ' s' : '';
    if (why) {
      const where = events.map((ev, i) => ['host', 'guest'][i] + ' at frame ' + (ev.length ? ev[ev.length - 1].frame : -1) +
        (done[i] ? ' (menu)' : ''));
      const status = await Promise.all([host, guest].map((p) => p.evaluate(() => rallyNet.state()).catch((e) => String(e))));
      fail('the match ' + why + ': ' + where.join(', ') + '; links ' + status.join(', ') +
        (errors.length ? '; errors on the pages: ' + errors.join(' | ') : ''));
    }
  }
  const hostEvents = await traceEvents(host), guestEvents = await traceEvents(guest);
  fs.writeFileSync(path.join(out, 'host.jsonl'), hostEvents.map((e) => JSON.stringify(e)).join('\n'));
  fs.writeFileSync(path.join(out, 'guest.jsonl'), guestEvents.map((e) => JSON.stringify(e)).join('\n'));
  const a = matchTrace(hostEvents, 1), b = matchTrace(guestEvents, 1);
  if (a[a.length - 1] !== 'scene Menu' || b[b.length - 1] !== 'scene Menu')
    fail('the match did not end on both pages' + (errors.length ? '; errors on the pages: ' + errors.join(' | ') : ''));
  for (let i = 0; i < Math.max(a.length, b.length); i++)
    if (a[i] !== b[i]) fail(`the pages' matches differ at event ${i}:\n  host:  ${a[i]}\n  guest: ${b[i]}`);
  if (a.filter((l) => /"clip":"(miss|lastlife)"/.test(l)).length < 5) fail('the match ended before five misses');

  // A second match; the guest's page closes in it.
  await sleep(1000);
  await tap(host, 'OnlineHostButton');
  const link2 = await until('a second room', 10000, () => host.evaluate(() => rallyNet.link()));
  await guest.close();
  const guest2 = await open(link2 + sep(link2) + 'seed=5&trace=' + encodeURIComponent(TRACE));
  await until('the second match', 20000, async () =>
    (await scenes(host)).filter((s) => s === 'KnockoutMatch').length === 2 &&
    (await scenes(guest2)).includes('KnockoutMatch'));
  await sleep(3000);
  await guest2.close();
  const lost = await until('the host back at the menu', 25000, async () => {
    const ev = await traceEvents(host);
    return ev.find((e) => e.event === 'text' && e.object === 'LastResultLabel' && /connection lost/.test(e.text));
  });
  if ((await scenes(host)).slice(-1)[0] !== 'Menu') fail('the host is not at the menu: ' + JSON.stringify(lost));
  if (errors.length) fail('errors on the pages: ' + errors.join(' | '));
  return a.length;
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: online.cjs SITE_DIR OUT_DIR');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });
  const procs = [];
  let server = null, context = null, profile = null;
  try {
    const signalUrl = await startSignal([], procs);
    server = await serve(site);
    const base = 'http://127.0.0.1:' + server.address().port;
    ({ context, profile } = await launch(VIEW, DPR, {
      // Both pages draw their frames, as two phones would: none is a tab in
      // the background.
      args: ['--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns',
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
             '--disable-backgrounding-occluded-windows'],
      serviceWorkers: 'block',
    }));
    await context.route('**/config.json', (route) => route.fulfill({
      contentType: 'application/json', body: JSON.stringify({ signal: signalUrl, iceServers: [] }),
    }));
    const n = await play(context, base, out);
    console.log(`PASS: two pages played a whole match online to the same ${n} events; ` +
                'a page closed mid-match brought the other back to the menu with "connection lost"');
  } finally {
    if (context) await context.close().catch(() => {});
    if (server) server.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    for (const p of procs) p.kill();
  }
}

main().then(() => process.exit(0), (e) => {
  console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
  process.exit(1);
});
