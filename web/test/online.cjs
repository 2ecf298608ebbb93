// Online play through the game, in Debian's Chromium, headless, on loopback:
// one page hosts a knockout match from its menu, a second, whose menu holds
// other choices in everything, joins with the room's code; the two play the
// host's match in lockstep, each by touch on its own page, to the same trace,
// each page's paddle following its own finger on both pages; each menu keeps
// its own choices; both press PLAY AGAIN and the next match starts in the same
// room, where a page closed brings the other back to the menu at once with
// "the other player left".
//
// Usage: node online.cjs SITE_DIR OUT_DIR   (env CHROMIUM: the browser; exit 77: skipped)
'use strict';
const fs = require('fs');
const path = require('path');
const {
  Failure,
  fail,
  skip,
  sleep,
  serve,
  launch,
  startSignal,
  until,
  traceEvents: readTrace,
} = require('./page.cjs');

// A small phone held sideways, at one pixel per point: two pages draw every
// frame, and on a loaded machine their drawing is what slows the match down.
const VIEW = { width: 667, height: 375 };
const DPR = 1;
const TRACE = '/rally-trace.jsonl';

if (!fs.existsSync(path.join(__dirname, '..', 'signal', 'node_modules', 'ws')))
  skip("the signalling service's packages are not installed (web/signal/setup.sh)");

const traceEvents = (page) => readTrace(page, TRACE);

const scenes = async (page) =>
  (await traceEvents(page)).filter((e) => e.event === 'scene').map((e) => e.name);

// Where a control was last laid out, as a point on the page in CSS pixels.
async function controlAt(page, name, kind = 'control_rect') {
  const events = await traceEvents(page);
  const c = events.filter((e) => e.event === kind && e.object === name && e.active).pop();
  if (!c) fail('no ' + name + ' on the page');
  const h = VIEW.height * DPR;
  return { x: (c.x + c.w / 2) / DPR, y: (h - (c.y + c.h / 2)) / DPR };
}

async function tap(page, name) {
  // A control just shown is laid out in a frame or two.
  await until(name + ' on the page', 5000, async () =>
    (await traceEvents(page)).some(
      (e) => e.event === 'control_rect' && e.object === name && e.active,
    ),
  ).catch(() => {});
  const at = await controlAt(page, name);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger that drags up and down the page now and then, as a player would.
async function drag(page, from, to) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  const point = (y) => [{ x: VIEW.width / 2, y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= 8; i++)
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove',
      touchPoints: point(from + ((to - from) * i) / 8),
    });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A match's events, as both pages must have them: from its scene's load to the
// menu's, frames counted from the load, without times and screen places.
function matchTrace(events, nth) {
  const out = [];
  let start = -1,
    seen = 0;
  for (const e of events) {
    if (e.event === 'scene') {
      if (start >= 0) {
        out.push('scene ' + e.name);
        break;
      }
      if (/Match$/.test(e.name) && ++seen === nth) start = e.frame;
    }
    if (start < 0 || /_rect$|^resize$|^focus$/.test(e.event)) continue;
    // What each page tells its own player: how to move, the result in their words.
    if (
      / Move Hint$/.test(e.object || '') ||
      (e.event === 'text' && /^Result( Score)?$/.test(e.object))
    )
      continue;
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
  const pastIntro = async (page) => {
    // The intro card's tap area covers the screen, PLAY too: a tap on its hint.
    const hint = await controlAt(page, 'IntroPrompt', 'text_rect');
    await page.touchscreen.tap(hint.x, hint.y);
    await sleep(800);
  };
  const query = '&record&trace=' + encodeURIComponent(TRACE);
  const host = await open(base + '/index.html?seed=3' + query);
  // The two menus differ in mode, colours and arena (the lengths are the
  // native test's): the host's knockout, the guest's timer.
  await pastIntro(host);
  for (const name of ['KnockoutModeButton', 'LeftBlue', 'RightRed', 'Background3']) {
    await tap(host, name);
    await sleep(200);
  }
  const guest = await open(base + '/index.html?seed=4' + query);
  await pastIntro(guest);
  for (const name of ['TimerModeButton', 'LeftPink', 'RightGreen', 'Background6']) {
    await tap(guest, name);
    await sleep(200);
  }
  const menuLook = async (page) =>
    (await traceEvents(page))
      .filter((e) => e.event === 'colour' && e.object === 'MenuBackground')
      .map((e) => JSON.stringify(e.colour))
      .pop();
  const own = [await menuLook(host), await menuLook(guest)];
  if (!own[0] || own[0] === own[1]) fail('the two menus do not differ: ' + own.join(' / '));
  await tap(host, 'OnlineButton');
  await tap(host, 'OnlineHostButton');
  const code = await until('a room', 10000, () => host.evaluate(() => rallyNet.code()));
  // The guest types the code on the game's code card: its first letter on the
  // card's own key, the rest on the keyboard, in lower case.
  await tap(guest, 'OnlineButton');
  await tap(guest, 'OnlineJoinButton');
  await tap(guest, 'OnlineKey' + code[0]);
  await guest.keyboard.type(code.slice(1).toLowerCase(), { delay: 50 });
  await tap(guest, 'OnlineCodeJoin');

  // The host's knockout match on both pages, each moved by its own finger: the
  // host's paddle kept at the top, the guest's at the bottom, so that misses
  // come soon. A loaded machine runs the pages' frames slowly, so the match
  // gets as long as it needs while it moves on; a match whose traces stand
  // still for STALL_MS is stuck.
  for (const page of [host, guest])
    await until('the match on both pages', 20000, async () =>
      (await scenes(page)).includes('KnockoutMatch'),
    );
  const STALL_MS = 45000,
    MATCH_MS = 220000;
  const began = Date.now();
  let lastEvent = '',
    movedAt = Date.now(),
    turn = 0;
  while (true) {
    const page = turn++ % 2 ? guest : host;
    const edge = page === host ? 20 : VIEW.height - 20;
    await drag(page, VIEW.height / 2, edge).catch(() => {});
    await sleep(700);
    const events = await Promise.all([host, guest].map(traceEvents));
    const done = events.map(
      (ev) =>
        ev
          .filter((e) => e.event === 'scene')
          .map((e) => e.name)
          .slice(-1)[0] === 'Menu',
    );
    if (done[0] && done[1]) break;
    const now = JSON.stringify(
      events.map((ev) => ev.length + ':' + (ev.length ? ev[ev.length - 1].frame : -1)),
    );
    if (now !== lastEvent) {
      lastEvent = now;
      movedAt = Date.now();
    }
    const why =
      Date.now() - movedAt > STALL_MS
        ? 'stood still for ' + STALL_MS / 1000 + ' s'
        : Date.now() - began > MATCH_MS
          ? 'was not over after ' + MATCH_MS / 1000 + ' s'
          : '';
    if (why) {
      const where = events.map(
        (ev, i) =>
          ['host', 'guest'][i] +
          ' at frame ' +
          (ev.length ? ev[ev.length - 1].frame : -1) +
          (done[i] ? ' (menu)' : ''),
      );
      const status = await Promise.all(
        [host, guest].map((p) => p.evaluate(() => rallyNet.state()).catch((e) => String(e))),
      );
      fail(
        'the match ' +
          why +
          ': ' +
          where.join(', ') +
          '; links ' +
          status.join(', ') +
          (errors.length ? '; errors on the pages: ' + errors.join(' | ') : ''),
      );
    }
  }
  const hostEvents = await traceEvents(host),
    guestEvents = await traceEvents(guest);
  fs.writeFileSync(
    path.join(out, 'host.jsonl'),
    hostEvents.map((e) => JSON.stringify(e)).join('\n'),
  );
  fs.writeFileSync(
    path.join(out, 'guest.jsonl'),
    guestEvents.map((e) => JSON.stringify(e)).join('\n'),
  );
  const a = matchTrace(hostEvents, 1),
    b = matchTrace(guestEvents, 1);
  if (a[a.length - 1] !== 'scene Menu' || b[b.length - 1] !== 'scene Menu')
    fail(
      'the match did not end on both pages' +
        (errors.length ? '; errors on the pages: ' + errors.join(' | ') : ''),
    );
  for (let i = 0; i < Math.max(a.length, b.length); i++)
    if (a[i] !== b[i])
      fail(`the pages' matches differ at event ${i}:\n  host:  ${a[i]}\n  guest: ${b[i]}`);
  if (a.filter((l) => /"clip":"(miss|lastlife)"/.test(l)).length < 5)
    fail('the match ended before five misses');
  // The host's choices on both pages: its arena's colour in both matches.
  if (!a.some((l) => /"object":"Background","colour"/.test(l)))
    fail('no arena colour in the match');
  // Each page's own paddle followed its own finger, on both pages: the host's
  // at the top, the guest's at the bottom, in each page's recording of both
  // sides' intents.
  for (const [who, page] of [
    ['host', host],
    ['guest', guest],
  ]) {
    const rec = await page.evaluate(() => {
      try {
        return Module.FS.readFile('/rally-session.rec', { encoding: 'utf8' });
      } catch (e) {
        return '';
      }
    });
    const targets = (side) =>
      [...rec.matchAll(new RegExp('\\nintent ' + side + ' target (-?\\d+)', 'g'))].map((m) =>
        Number(m[1]),
      );
    const left = targets(1),
      right = targets(2);
    if (!left.some((v) => v > 2500) || left.some((v) => v < -2500))
      fail(
        `on the ${who}'s page the host's paddle did not follow the host's finger: ${left.slice(-8)}`,
      );
    if (!right.some((v) => v < -2500) || right.some((v) => v > 2500))
      fail(
        `on the ${who}'s page the guest's paddle did not follow the guest's finger: ${right.slice(-8)}`,
      );
  }
  // Each menu has its own choices back.
  const after = [await menuLook(host), await menuLook(guest)];
  if (after[0] !== own[0] || after[1] !== own[1])
    fail('a menu did not keep its own choices: ' + own.join(' / ') + ' then ' + after.join(' / '));

  // Both press PLAY AGAIN: the next match in the same room; the guest's page
  // closes in it.
  for (const page of [host, guest]) {
    await until('PLAY AGAIN', 15000, async () =>
      (await traceEvents(page)).some(
        (e) => e.event === 'control_rect' && e.object === 'OnlineAgainButton' && e.active,
      ),
    );
    await tap(page, 'OnlineAgainButton');
  }
  await until(
    'the second match',
    20000,
    async () =>
      (await scenes(host)).filter((s) => s === 'KnockoutMatch').length === 2 &&
      (await scenes(guest)).filter((s) => s === 'KnockoutMatch').length === 2,
  );
  await sleep(3000);
  await guest.close();
  const closedAt = Date.now();
  const left = await until('the host back at the menu', 10000, async () => {
    const ev = await traceEvents(host);
    return ev.find(
      (e) =>
        e.event === 'text' &&
        e.object === 'LastResultLabel' &&
        /the other player left/.test(e.text),
    );
  });
  if ((await scenes(host)).slice(-1)[0] !== 'Menu')
    fail('the host is not at the menu: ' + JSON.stringify(left));
  const took = Date.now() - closedAt;
  if (took > 3000) fail('the host was told the other player left after ' + took + ' ms');
  if (errors.length) fail('errors on the pages: ' + errors.join(' | '));
  return a.length;
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: online.cjs SITE_DIR OUT_DIR');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });
  const procs = [];
  let server = null,
    context = null,
    profile = null;
  try {
    const signalUrl = await startSignal([], procs);
    server = await serve(site);
    const base = 'http://127.0.0.1:' + server.address().port;
    ({ context, profile } = await launch(VIEW, DPR, {
      // Both pages draw their frames, as two phones would: none is a tab in
      // the background.
      args: [
        '--allow-loopback-in-peer-connection',
        '--disable-features=WebRtcHideLocalIpsWithMdns',
        '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding',
        '--disable-backgrounding-occluded-windows',
      ],
      serviceWorkers: 'block',
    }));
    await context.route('**/config.json', (route) =>
      route.fulfill({
        contentType: 'application/json',
        body: JSON.stringify({ signal: signalUrl, iceServers: [] }),
      }),
    );
    const n = await play(context, base, out);
    console.log(
      `PASS: two pages with differing menus played the host's match online to the same ${n} events, ` +
        'each paddle following its own finger; PLAY AGAIN started the next in the same room, where a page ' +
        'closed brought the other back to the menu with "the other player left"',
    );
  } finally {
    if (context) await context.close().catch(() => {});
    if (server) server.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    for (const p of procs) p.kill();
  }
}

main().then(
  () => process.exit(0),
  (e) => {
    console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
    process.exit(1);
  },
);
