// Online play's link: the signalling service (web/signal/server.js) and the
// page's transport (web/net.js). First the service alone, from Node, with
// its limits made small: what it holds stays bounded and what is not its
// protocol is refused. Then Debian's Chromium, headless, on loopback: one
// page hosts, another joins through the link, bytes cross the data channel
// both ways, a third page is refused, closing a page is seen by the other,
// and pages of two builds refuse each other.
//
// Usage: node net.cjs SITE_DIR OUT_DIR   (env CHROMIUM: the browser; exit 77: skipped)
'use strict';
const crypto = require('crypto');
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
  client,
} = require('./page.cjs');

const ROOT = path.resolve(__dirname, '..', '..');
const SIGNAL_DIR = path.join(ROOT, 'web', 'signal');
const VIEW = { width: 844, height: 390 };
const CODE = /^[ACDEFHJKMNPRTWXY]{6}$/;
const SECRET = /^[A-Za-z0-9_-]{22}$/;

try {
  require.resolve(path.join(SIGNAL_DIR, 'node_modules', 'ws'));
} catch (e) {
  skip("the signalling service's packages are not installed (web/signal/setup.sh)");
}

const heard = (c, t) => c.heard.find((m) => m.t === t);
const error = (c) => (heard(c, 'error') || {}).reason;

async function hostRoom(url) {
  const c = await client(url);
  c.ws.send(JSON.stringify({ t: 'host', build: 'b1' }));
  await until('a room', 3000, () => heard(c, 'room') || c.closed !== null);
  return c;
}

async function checkService(url, turnSecret) {
  // Wrong from the first message: each is refused with its reason.
  const refusals = [
    ['not JSON', 'hello', 'bad'],
    ['an unknown kind', { t: 'dance' }, 'bad'],
    ['a build with spaces', { t: 'host', build: 'a b' }, 'bad'],
    ['a code with look-alikes', { t: 'join', code: 'O0I1LQ', build: 'b1' }, 'bad'],
    ['a relay outside a room', { t: 'relay', data: { kind: 'bye' } }, 'bad'],
    ['a room nobody made', { t: 'join', code: 'AAAAAA', build: 'b1' }, 'no-room'],
  ];
  for (const [what, msg, reason] of refusals) {
    const c = await client(url);
    c.ws.send(typeof msg === 'string' ? msg : JSON.stringify(msg));
    await until(what + ' refused', 3000, () => c.closed !== null);
    if (error(c) !== reason) fail(`${what}: refused with ${error(c)}, not ${reason}`);
  }

  // A message over the size limit closes the connection.
  const big = await hostRoom(url);
  big.ws.send(JSON.stringify({ t: 'relay', data: { kind: 'offer', sdp: 'x'.repeat(5000) } }));
  await until('an oversized message refused', 3000, () => big.closed !== null);
  if (big.closed !== 1009) fail('an oversized message closed with ' + big.closed + ', not 1009');

  // A room takes one guest; the relay passes only what it knows, rebuilt.
  const host = await hostRoom(url);
  const code = heard(host, 'room').code;
  if (!CODE.test(code)) fail('a room code is ' + code);
  const guest = await client(url);
  guest.ws.send(JSON.stringify({ t: 'join', code, build: 'b2' }));
  await until('the pairing', 3000, () => heard(guest, 'joined') && heard(host, 'guest'));
  if (heard(guest, 'joined').build !== 'b1' || heard(host, 'guest').build !== 'b2')
    fail('the builds were not handed over: ' + JSON.stringify([guest.heard, host.heard]));
  // Both get the TURN server with a password that coturn's use-auth-secret takes.
  for (const ice of [heard(guest, 'joined').iceServers, heard(host, 'guest').iceServers]) {
    const t = ice && ice[0];
    const expiry = t && +String(t.username).split(':')[0];
    if (
      !t ||
      t.urls.join() !== 'turn:127.0.0.1:3478' ||
      !(expiry > Date.now() / 1000 + 3000) ||
      t.credential !== crypto.createHmac('sha1', turnSecret).update(t.username).digest('base64')
    )
      fail('the TURN server handed out: ' + JSON.stringify(ice));
  }
  host.ws.send(
    JSON.stringify({
      t: 'relay',
      data: { kind: 'candidate', candidate: 'c', sdpMid: '0', sdpMLineIndex: 0, extra: 'dropped' },
    }),
  );
  await until('the relay', 3000, () => heard(guest, 'relay'));
  const relayed = heard(guest, 'relay').data;
  if (
    JSON.stringify(relayed) !==
    '{"kind":"candidate","candidate":"c","sdpMid":"0","sdpMLineIndex":0}'
  )
    fail('the relay passed ' + JSON.stringify(relayed));
  const third = await client(url);
  third.ws.send(JSON.stringify({ t: 'join', code, build: 'b1' }));
  await until('a third page refused', 3000, () => third.closed !== null);
  if (error(third) !== 'full') fail('a third page was refused with ' + error(third) + ', not full');
  // A flood is cut off.
  for (let i = 0; i < 40; i++) host.ws.send(JSON.stringify({ t: 'relay', data: { kind: 'bye' } }));
  await until('a flood cut off', 3000, () => host.closed !== null);
  if (error(host) !== 'rate') fail('a flood was refused with ' + error(host) + ', not rate');
  await until('the guest told', 3000, () => guest.closed !== null);
  if (!heard(guest, 'left')) fail('the guest was not told that the host left');

  // Rooms are bounded in number and in age, connections per address, join
  // attempts per address; a silent connection is closed.
  await sleep(200); // the service counts the closed connections out
  const rooms = [await hostRoom(url), await hostRoom(url)];
  const over = await hostRoom(url);
  if (error(over) !== 'busy')
    fail('a room past the limit was refused with ' + error(over) + ', not busy');
  const many = [];
  for (let i = 0; i < 3; i++) many.push(await client(url));
  if (many[0].refused || many[1].refused || many[2].refused !== 429)
    fail('connections past the limit of one address: ' + many.map((c) => c.refused).join());
  for (const c of many) c.ws.close();
  await sleep(200);
  await until('expired rooms', 5000, () => rooms.every((r) => r.closed !== null));
  if (!rooms.every((r) => error(r) === 'expired'))
    fail('a room outlived its age: ' + rooms.map(error).join());
  const silent = await client(url);
  await until('a silent connection closed', 4000, () => silent.closed !== null);
  // Three joins were tried above from this address, a limit of four a minute.
  const tries = [];
  for (const c of ['CCCCCC', 'DDDDDD']) {
    const j = await client(url);
    j.ws.send(JSON.stringify({ t: 'join', code: c, build: 'b1' }));
    await until('a join answered', 3000, () => j.closed !== null);
    tries.push(error(j));
  }
  if (tries.join() !== 'no-room,rate') fail('join attempts past the limit: ' + tries.join());
}

// The page's transport, driven as the game will.
const net = (page, fn, arg) => page.evaluate(fn, arg);
async function waitState(page, want, ms, what) {
  return until(what, ms, async () => {
    const s = await net(page, () => window.rallyNet && rallyNet.state());
    return s === want ? s : null;
  }).catch(async (e) => {
    const s = await net(
      page,
      () => window.rallyNet && [rallyNet.state(), rallyNet.reason()].join(' '),
    );
    fail(`${e.message} (the page is ${s})`);
  });
}

async function checkPages(context, base, signalUrl) {
  await context.route('**/config.json', (route) =>
    route.fulfill({
      contentType: 'application/json',
      body: JSON.stringify({ signal: signalUrl, iceServers: [] }),
    }),
  );
  const errors = [];
  const open = async (url) => {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await page.waitForFunction(() => window.rallyNet, null, { timeout: 20000 });
    return page;
  };
  const a = await open(base + '/index.html');
  await net(a, () => rallyNet.host());
  const link = await until('a room code', 10000, () => net(a, () => rallyNet.link()));
  const code = await net(a, () => rallyNet.code());
  const secret = new URL(link).searchParams.get('key');
  if (
    !CODE.test(code) ||
    !SECRET.test(secret) ||
    link !== base + '/index.html?join=' + code + '&key=' + secret
  )
    fail(`room ${code}, link ${link}`);

  // The guest opens the link; a reload afterwards would not join again.
  const b = await open(link);
  if ((await net(b, () => rallyNet.linkCode())) !== code) fail("the link's code is not read");
  await net(b, () => rallyNet.join(rallyNet.linkCode()));
  await waitState(b, 'connected', 20000, 'the guest connected');
  await waitState(a, 'connected', 5000, 'the host connected');
  if (
    /join=|key=/.test(await net(b, () => location.search)) ||
    (await net(b, () => rallyNet.linkCode()))
  )
    fail('the link stays after joining');

  // Bytes both ways, as sent; the link's limits hold on the sending side.
  const result = await net(a, () => ({
    sent:
      rallyNet.send(new Uint8Array([1, 2, 3, 255])) &&
      rallyNet.send(new Uint8Array(rallyNet.MAX_PACKET)),
    tooBig: rallyNet.send(new Uint8Array(rallyNet.MAX_PACKET + 1)),
  }));
  if (!result.sent || result.tooBig) fail('send: ' + JSON.stringify(result));
  const takeAll = (page, n) =>
    until(`${n} packets`, 5000, async () => {
      const got = await net(page, () => {
        const out = [];
        for (let p; (p = rallyNet.receive());) out.push(Array.from(p));
        return out;
      });
      page.got = (page.got || []).concat(got);
      return page.got.length >= n ? page.got : null;
    });
  const atB = await takeAll(b, 2);
  if (atB[0].join() !== '1,2,3,255' || atB[1].length !== 1024 || atB[1].some((x) => x !== 0))
    fail('the guest got ' + JSON.stringify(atB[0]) + ' and ' + atB[1].length + ' bytes');
  await net(b, () => rallyNet.send(new Uint8Array([9, 8, 7])));
  if ((await takeAll(a, 1))[0].join() !== '9,8,7') fail('the host got ' + JSON.stringify(a.got));
  const rtt = await until('a round trip', 5000, () =>
    net(a, () => (rallyNet.rttMs() >= 0 ? rallyNet.rttMs() : null)),
  );
  if (!(rtt < 1000)) fail('round trip ' + rtt + ' ms on loopback');

  // A page that stops running for a while (as a phone may hold a page in
  // the background) falls silent for the other, and is heard again after.
  const stuck = net(b, () => {
    for (const end = Date.now() + 4500; Date.now() < end;);
  });
  await waitState(a, 'silent', 6000, 'the host to hear the guest fall silent');
  await stuck;
  await waitState(a, 'connected', 4000, 'the host to hear the guest again');

  // A third page is refused; the two stay connected.
  const c = await open(base + '/index.html');
  await net(c, (k) => rallyNet.join(k.toLowerCase()), code);
  await waitState(c, 'closed', 10000, 'the third page refused');
  const cw = await net(c, () => [rallyNet.reason(), rallyNet.message()]);
  if (cw[0] !== 'full') fail('the third page was refused for ' + cw.join(': '));
  await net(c, () => rallyNet.join('no'));
  if ((await net(c, () => rallyNet.reason())) !== 'bad-code')
    fail('a code of two letters was tried');
  await c.close();
  if ((await net(a, () => rallyNet.state())) !== 'connected') fail('the third page broke the pair');

  // Closing a page is seen by the other.
  await b.close();
  await waitState(a, 'closed', 10000, 'the host to see the guest gone');
  if ((await net(a, () => rallyNet.reason())) !== 'left')
    fail('the host closed for ' + (await net(a, () => rallyNet.reason())));

  // A page of another build: both refuse, each saying why.
  const old = await context.newPage();
  old.on('pageerror', (e) => errors.push(String(e)));
  await old.route('**/build.js', (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      body: 'self.RALLY_BUILD = "0123456789abcdef";\n',
    }),
  );
  await old.goto(base + '/index.html');
  await old.waitForFunction(() => window.rallyNet, null, { timeout: 20000 });
  if ((await net(old, () => rallyNet.build())) === (await net(a, () => rallyNet.build())))
    fail('the builds are alike');
  await net(a, () => rallyNet.host());
  const code2 = await until('a second room', 10000, () => net(a, () => rallyNet.code()));
  await net(old, (k) => rallyNet.join(k), code2);
  for (const [who, page] of [
    ['the older page', old],
    ['the host', a],
  ]) {
    await waitState(page, 'closed', 10000, who + ' to refuse');
    const w = await net(page, () => [rallyNet.reason(), rallyNet.message()]);
    if (w[0] !== 'version' || w[1] !== 'The other player runs another version.')
      fail(`${who} closed with ${w.join(': ')}`);
  }
  if (errors.length) fail('errors on the pages: ' + errors.join(' | '));
}

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) fail('usage: net.cjs SITE_DIR OUT_DIR');
  if (!fs.existsSync(path.join(site, 'index.html'))) skip('no browser build in ' + site);
  fs.mkdirSync(out, { recursive: true });
  const procs = [];
  let server = null,
    context = null,
    profile = null;
  try {
    const secretFile = path.join(out, 'turn-secret');
    fs.writeFileSync(secretFile, 'shared with the TURN server\n');
    const small = await startSignal(
      [
        '--turn',
        'turn:127.0.0.1:3478',
        '--turn-secret',
        secretFile,
        '--turn-ttl-s',
        '3600',
        '--max-rooms',
        '2',
        '--room-wait-ms',
        '2500',
        '--per-address',
        '4',
        '--hello-ms',
        '1000',
        '--max-message',
        '4096',
        '--burst',
        '20',
        '--joins-per-minute',
        '4',
      ],
      procs,
    );
    await checkService(small, 'shared with the TURN server');
    const signalUrl = await startSignal([], procs);
    server = await serve(site);
    const base = 'http://127.0.0.1:' + server.address().port;
    ({ context, profile } = await launch(VIEW, 2, {
      args: [
        '--allow-loopback-in-peer-connection',
        '--disable-features=WebRtcHideLocalIpsWithMdns',
      ],
      serviceWorkers: 'block', // page.route sees every request
    }));
    await checkPages(context, base, signalUrl);
    console.log(
      'PASS: the signalling service keeps its limits; two pages pair through the link, ' +
        'bytes cross both ways, a third page and another build are refused, a page closed is seen',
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
