// The signalling service under floods from many addresses, all on loopback
// (127.0.0.0/8 is this machine's, every address of it): code guessing,
// rooms, connections and silent sockets, each while a real pair hosts and
// joins through its link, and the TURN passwords and pairings each address
// gets. The service runs with a low descriptor limit and small limits, so
// that each flood fills it within seconds.
//
// Usage: node web/signal/test/load.cjs   (needs web/signal/setup.sh first)
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const netSock = require('net');
const os = require('os');
const path = require('path');

const SIGNAL_DIR = path.join(__dirname, '..');
const SERVER = path.join(SIGNAL_DIR, 'server.js');
const FD_LIMIT = 360;
const TURN_SECRET = 'shared with the TURN server';
const UPGRADE_MS = 1500;
const KEEP_MS = 4000; // long enough for a slow machine to fill the rooms twice over
const OPTIONS = [
  '--max-rooms',
  '60',
  '--upgrade-ms',
  String(UPGRADE_MS),
  '--hello-ms',
  '2000',
  '--room-keep-ms',
  String(KEEP_MS),
];

class Failure extends Error {}
const fail = (msg) => {
  throw new Failure(msg);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let WebSocket;
try {
  WebSocket = require(path.join(SIGNAL_DIR, 'node_modules', 'ws'));
} catch (e) {
  // Not a skip: without its package the service is not tested at all.
  console.log("FAIL: the service's package is not installed (run web/signal/setup.sh)");
  process.exit(1);
}
const { addressKey, guessesFindPerDay, LIMITS } = require(SERVER);

const procs = [];
// The service on a free loopback port, under `fdLimit` descriptors if given.
function startService(args, fdLimit) {
  const cmd = [process.execPath, SERVER, '--host', '127.0.0.1', '--port', '0', ...args];
  const p = fdLimit
    ? spawn('sh', ['-c', `ulimit -n ${fdLimit} && exec "$@"`, 'sh', ...cmd], {
        stdio: ['ignore', 'pipe', 'pipe'],
      })
    : spawn(cmd[0], cmd.slice(1), { stdio: ['ignore', 'pipe', 'pipe'] });
  procs.push(p);
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Failure('the service did not start: ' + out)), 10000);
    const take = (chunk) => {
      out += chunk;
      const m = /listening on ws:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ port: +m[1], proc: p, out: () => out });
      }
    };
    p.stdout.on('data', take);
    p.stderr.on('data', take);
    p.on('exit', (code) => {
      p.exited = code;
      reject(new Failure(`the service stopped (${code}): ${out}`));
    });
  });
}

// A page's connection from `from`; resolves once it is open or refused.
function connect(svc, from, headers = {}) {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${svc.port}/`, {
      localAddress: from,
      headers,
      handshakeTimeout: 5000,
    });
    const c = { ws, from, heard: [], closed: null, refused: null, opened: false };
    c.wait = (t, ms = 3000) =>
      waitFor(() => c.heard.find((m) => m.t === t) || c.closed !== null, ms, t).then(() =>
        c.heard.find((m) => m.t === t),
      );
    c.reason = () => (c.heard.find((m) => m.t === 'error') || {}).reason;
    c.done = new Promise((r) => {
      c.end = r;
    });
    ws.on('message', (m) => {
      try {
        c.heard.push(JSON.parse(String(m)));
      } catch (e) {
        c.heard.push({});
      }
    });
    ws.on('open', () => {
      c.opened = true;
      resolve(c);
    });
    ws.on('close', () => {
      c.closed = true;
      c.end();
      resolve(c);
    });
    ws.on('unexpected-response', (req, res) => {
      c.refused = res.statusCode;
      c.closed = true;
      res.resume();
      req.destroy();
      c.end();
      resolve(c);
    });
    ws.on('error', () => {
      c.closed = true;
      c.end();
      resolve(c);
    });
  });
}
async function waitFor(probe, ms, what) {
  const end = Date.now() + ms;
  while (!probe()) {
    if (Date.now() > end) fail('timed out waiting for ' + what);
    await sleep(5);
  }
}
const say = (c, msg) =>
  c.opened && c.ws.readyState === WebSocket.OPEN && c.ws.send(JSON.stringify(msg));
const randomCode = () =>
  Array.from({ length: 6 }, () => 'ACDEFHJKMNPRTWXY'[crypto.randomInt(16)]).join('');

async function host(svc, from) {
  const c = await connect(svc, from);
  c.madeAt = Date.now();
  say(c, { t: 'host', build: 'b1' });
  c.room = await c.wait('room');
  return c;
}
// A join answered: the page's messages until it is paired or closed.
async function join(svc, from, code, secret, headers) {
  const c = await connect(svc, from, headers);
  const msg = { t: 'join', code, build: 'b1' };
  if (secret !== undefined) msg.secret = secret;
  say(c, msg);
  await waitFor(
    () => c.heard.some((m) => m.t === 'joined') || c.closed !== null,
    3000,
    'a join answered',
  );
  c.answer = c.heard.some((m) => m.t === 'joined')
    ? 'joined'
    : c.reason() || 'refused ' + c.refused;
  return c;
}
// A real pair: a host and a guest through the host's link, both told.
async function realPair(svc, hostFrom, guestFrom, what) {
  const h = await host(svc, hostFrom);
  if (!h.room) fail(`${what}: a real host was refused (${h.reason() || h.refused})`);
  const g = await join(svc, guestFrom, h.room.code, h.room.secret);
  if (g.answer !== 'joined') fail(`${what}: a real guest with the link was refused (${g.answer})`);
  const told = await h.wait('guest');
  if (!told) fail(`${what}: the real host was not told of its guest`);
  say(h, { t: 'relay', data: { kind: 'offer', sdp: 'v=0' } });
  const relayed = await g.wait('relay');
  if (!relayed || relayed.data.sdp !== 'v=0') fail(`${what}: the real pair's offer did not pass`);
  return [h, g];
}
const closeAll = async (list) => {
  for (const c of list)
    if (c.ws.readyState === WebSocket.OPEN || c.ws.readyState === WebSocket.CONNECTING)
      c.ws.terminate();
  await sleep(100);
};
const count = (list, f) => list.filter(f).length;
const fdsOf = (pid) => {
  try {
    return fs.readdirSync(`/proc/${pid}/fd`).length;
  } catch (e) {
    return -1;
  }
};

// Typed codes from 40 addresses, 20 each, as fast as they are answered,
// against a service whose ceilings are `perAddress` and `inAll` a minute.
async function guessing(svc, perAddress, inAll, what) {
  const t0 = Date.now();
  const results = [];
  const flood = Promise.all(
    Array.from({ length: 40 }, async (_, i) => {
      const mine = [];
      for (let k = 0; k < 20; k++) {
        const c = await join(svc, `127.1.0.${i + 1}`, randomCode());
        mine.push(c.answer);
        results.push(c.answer);
      }
      return mine;
    }),
  );
  await waitFor(() => results.length >= 200, 10000, 'the guessing flood');
  const pair = await realPair(svc, '127.1.1.1', '127.1.1.2', 'while codes are guessed');
  const answers = await flood;
  const seconds = (Date.now() - t0) / 1000;
  // A page that never guessed types a real room's code: past the ceiling in
  // all it is told to wait too.
  const h = await host(svc, '127.1.1.3');
  const typed = await join(svc, '127.1.1.4', h.room.code);
  const typedWant = inAll < 800 ? 'rate' : 'joined';
  if (typed.answer !== typedWant)
    fail(`${what}: a typed code after the flood was answered ${typed.answer}`);
  await closeAll([...pair, h, typed]);

  const allowed = (perMinute) => perMinute + perMinute * (seconds / 60) + 1;
  const worst = Math.max(...answers.map((a) => count(a, (r) => r !== 'rate')));
  if (worst > allowed(perAddress))
    fail(`${what}: one address had ${worst} typed codes answered in ${seconds} s`);
  const answered = count(results, (r) => r !== 'rate');
  if (answered > allowed(inAll)) fail(`${what}: ${answered} typed codes were answered in all`);
  if (inAll >= 800 && answered < 40 * perAddress)
    fail(`${what}: only ${answered} typed codes were answered`);
  const other = results.filter((r) => !['rate', 'no-room'].includes(r));
  if (other.length) fail(`${what}: guesses answered with ` + [...new Set(other)].join());
  console.log(
    `guessing (${what}): 800 typed codes from 40 addresses in ${seconds.toFixed(1)} s: ${answered} ` +
      `answered, ${count(results, (r) => r === 'rate')} "rate"; at most ${worst} from one address; ` +
      `a real pair paired through its link meanwhile; a typed code after: "${typed.answer}"`,
  );
}

// Behind a proxy, IPv6 addresses named by X-Forwarded-For: one /64 is one
// address, for join attempts and for connections.
async function ipv6(svc) {
  const xff = (a) => ({ 'X-Forwarded-For': a });
  const answers = [];
  for (let i = 1; i <= 14; i++)
    answers.push(
      (
        await join(
          svc,
          '127.0.0.1',
          randomCode(),
          undefined,
          xff(`2001:db8:5:6::${i.toString(16)}`),
        )
      ).answer,
    );
  const ok = count(answers, (r) => r === 'no-room');
  if (ok !== LIMITS['joins-per-minute'] || count(answers, (r) => r === 'rate') !== 14 - ok)
    fail('typed codes from 14 addresses of one /64: ' + answers.join());
  const beside = await join(svc, '127.0.0.1', randomCode(), undefined, xff('2001:db8:5:7::1'));
  if (beside.answer !== 'no-room') fail('the next /64 was answered ' + beside.answer);
  const open = [];
  for (let i = 1; i <= LIMITS['per-address'] + 1; i++)
    open.push(await connect(svc, '127.0.0.1', xff(`2001:db8:5:8:${i}::1`)));
  if (
    count(open, (c) => c.opened) !== LIMITS['per-address'] ||
    open[open.length - 1].refused !== 429
  )
    fail('connections from one /64: ' + open.map((c) => c.refused || 'open').join());
  await closeAll([...open, beside]);
  console.log(
    `ipv6: 14 addresses of one /64 had ${ok} typed codes answered, the next /64 its own; ` +
      `connections from one /64 stop at ${LIMITS['per-address']}`,
  );
}

async function roomsFlood(svc) {
  const cap = LIMITS['rooms-per-address'];
  const first = await Promise.all(Array.from({ length: cap + 1 }, () => host(svc, '127.2.0.1')));
  if (count(first, (c) => c.room) !== cap || count(first, (c) => c.reason() === 'busy') !== 1)
    fail(
      `${cap + 1} rooms from one address: ` +
        first.map((c) => (c.room ? 'room' : c.reason())).join(),
    );
  const flood = first.filter((c) => c.room);
  for (let a = 2; a <= 15; a++)
    flood.push(
      ...(await Promise.all(Array.from({ length: cap }, () => host(svc, `127.2.0.${a}`)))),
    );
  if (count(flood, (c) => c.room) !== 60)
    fail(`the flood holds ${count(flood, (c) => c.room)} rooms, not 60`);
  // All 60 rooms taken by 15 addresses: a real host takes the oldest room of one of the busiest.
  const pair = await realPair(svc, '127.2.1.1', '127.2.1.2', 'with every room taken');
  await sleep(50);
  const evicted = flood.filter((c) => c.reason() === 'expired');
  if (evicted.length !== 1) fail(`${evicted.length} rooms went for a real host, not one`);
  // Then hosts of one room each: the busiest give way down to one room
  // each; past that the oldest room without a guest goes only once it has
  // had its time.
  const spread = [];
  const room = (c) => c.room && !c.reason();
  for (let a = 1; a <= 45; a++) spread.push(await host(svc, `127.2.2.${a}`));
  const kept = [];
  for (let a = 2; a <= 15; a++)
    kept.push(count(flood, (c) => c.from === `127.2.0.${a}` && room(c)));
  kept.push(count(first, room));
  const oldest = flood.find(room);
  if (Date.now() - oldest.madeAt > KEEP_MS) fail(`filling the rooms took over ${KEEP_MS} ms`);
  if (count(spread, room) !== 44 || spread[44].reason() !== 'busy' || kept.some((n) => n !== 1))
    fail(
      `one room per address: ${count(spread, room)} made, then ${spread[44].reason()}; the flood kept ${kept}`,
    );
  await sleep(oldest.madeAt + KEEP_MS + 100 - Date.now());
  const pair2 = await realPair(
    svc,
    '127.2.1.4',
    '127.2.1.5',
    'with every room taken by one address each',
  );
  await sleep(50);
  if (oldest.reason() !== 'expired' || count(spread, room) !== 44)
    fail('the oldest room did not go for the second real host');
  if (pair.some((c) => c.closed)) fail('a paired room went for new hosts');
  await closeAll([...first, ...flood, ...spread, ...pair, ...pair2]);
  console.log(
    `rooms: ${cap} per address; with all 60 held by 15 addresses a real host took one of ` +
      "theirs and paired; new hosts take the busiest's rooms down to one each, then wait until the " +
      'oldest has had its time; the paired room stayed',
  );
}

async function connectionsFlood(svc, maxSockets) {
  const per = LIMITS['per-address'];
  const one = [];
  for (let i = 0; i <= per; i++) one.push(await connect(svc, '127.3.0.1'));
  if (count(one, (c) => c.opened) !== per || one[per].refused !== 429)
    fail(`${per + 1} connections from one address: ` + one.map((c) => c.refused || 'open').join());
  const flood = [...one];
  let most = 0;
  const watch = setInterval(() => {
    most = Math.max(most, fdsOf(svc.proc.pid));
  }, 20);
  const batches = [];
  for (let a = 2; a <= 48; a++)
    batches.push(...Array.from({ length: per }, () => connect(svc, `127.3.0.${a}`)));
  flood.push(...(await Promise.all(batches)));
  const pair = await realPair(svc, '127.3.1.1', '127.3.1.2', 'with every connection held');
  await waitFor(
    () => flood.every((c) => c.closed),
    LIMITS['hello-ms'] + 3000,
    "the flood's connections closed",
  );
  clearInterval(watch);
  if (most >= FD_LIMIT) fail(`the service had ${most} descriptors open, its limit ${FD_LIMIT}`);
  await closeAll(pair);
  console.log(
    `connections: ${per} per address; ${flood.length} from 48 addresses, at most ${most} descriptors ` +
      `open of ${FD_LIMIT} (${maxSockets} for connections); a real pair paired meanwhile; each closed ` +
      'within its time to say hello',
  );
}

// TCP connections that never send a byte, past the descriptors.
async function silentSockets(svc, maxSockets) {
  const socks = [];
  const t0 = Date.now();
  let most = 0;
  const watch = setInterval(() => {
    most = Math.max(most, fdsOf(svc.proc.pid));
  }, 20);
  for (let a = 1; a <= 100; a++) {
    for (let k = 0; k < 8; k++) {
      const s = netSock.connect({
        host: '127.0.0.1',
        port: svc.port,
        localAddress: `127.4.0.${a}`,
      });
      s.on('error', () => {});
      s.resume(); // reads what it is told, so that it sees the end
      s.on('connect', () => {
        s.openedAt = Date.now();
      });
      s.on('close', () => {
        s.closedAt = Date.now();
      });
      socks.push(s);
    }
  }
  await sleep(300);
  const pair = await realPair(svc, '127.4.1.1', '127.4.1.2', '800 silent sockets in');
  await waitFor(
    () => socks.every((s) => s.closedAt !== undefined),
    UPGRADE_MS + 5000,
    'silent sockets closed',
  );
  clearInterval(watch);
  // Its time to upgrade, or a refusal's second to read why, and a little.
  const last = Math.max(...socks.map((s) => s.closedAt - (s.openedAt || t0)));
  if (last > UPGRADE_MS + 500) fail(`a silent socket lived ${last} ms`);
  if (most >= FD_LIMIT) fail(`the service had ${most} descriptors open, its limit ${FD_LIMIT}`);
  const health = await new Promise((resolve) => {
    http
      .get({ host: '127.0.0.1', port: svc.port, path: '/', localAddress: '127.4.0.1' }, (res) => {
        let body = '';
        res.on('data', (d) => {
          body += d;
        });
        res.on('end', () => resolve(body));
      })
      .on('error', (e) => resolve(String(e)));
  });
  if (health !== 'rally signal\n')
    fail('after the silent sockets the service answered ' + JSON.stringify(health));
  await closeAll(pair);
  const again = await realPair(svc, '127.4.1.3', '127.4.1.4', 'after the silent sockets');
  await closeAll(again);
  console.log(
    `silent sockets: 800 from 100 addresses; at most ${most} descriptors open of ${FD_LIMIT} ` +
      `(${maxSockets} for connections); all closed within ${last} ms; a real pair paired meanwhile ` +
      'and after; the health check answers',
  );
}

async function turn(svc) {
  const [h, g] = await realPair(svc, '127.5.1.1', '127.5.1.2', 'for TURN');
  const ice = [(await h.wait('guest')).iceServers, (await g.wait('joined')).iceServers];
  const now = Date.now() / 1000;
  for (const list of ice) {
    const t = list && list[0];
    const expiry = t && +String(t.username).split(':')[0];
    if (
      !t ||
      !(expiry > now + 3500 && expiry <= now + 3601) ||
      t.credential !== crypto.createHmac('sha1', TURN_SECRET).update(t.username).digest('base64')
    )
      fail('the TURN password handed out: ' + JSON.stringify(list));
  }
  if (h.heard.find((m) => m.t === 'room').iceServers) fail('a host alone was given TURN');
  if (ice[0][0].username !== ice[1][0].username) fail('the two pages of a pair got two TURN users');
  await closeAll([h, g]);
  // Pairing with oneself, over and over, from one address.
  const answers = [];
  const users = new Set();
  for (let i = 0; i < LIMITS['pairs-per-hour'] + 1; i++) {
    const me = await connect(svc, '127.5.0.1');
    say(me, { t: 'host', build: 'b1' });
    const room = await me.wait('room');
    if (!room) {
      answers.push(me.reason());
      continue;
    }
    const j = await join(svc, '127.5.0.1', room.code, room.secret);
    answers.push(j.answer);
    if (j.answer === 'joined')
      users.add(j.heard.find((m) => m.t === 'joined').iceServers[0].username);
    await closeAll([me, j]);
  }
  const paired = count(answers, (r) => r === 'joined');
  if (
    paired !== LIMITS['pairs-per-hour'] ||
    answers[answers.length - 1] !== 'rate' ||
    users.size !== paired
  )
    fail('pairing with oneself: ' + answers.join());
  // A guest of many hosts, through their links.
  const asGuest = [];
  for (let i = 0; i < LIMITS['pairs-per-hour'] + 1; i++) {
    const h2 = await host(svc, `127.5.2.${i + 1}`);
    const j = await join(svc, '127.5.0.2', h2.room.code, h2.room.secret);
    asGuest.push(j.answer);
    await closeAll([h2, j]);
  }
  if (
    count(asGuest, (r) => r === 'joined') !== LIMITS['pairs-per-hour'] ||
    asGuest[asGuest.length - 1] !== 'rate'
  )
    fail('one guest of many hosts: ' + asGuest.join());
  const ttl = await startService([
    '--turn',
    'turn:127.0.0.1:3478',
    '--turn-secret',
    svc.secretFile,
    '--turn-ttl-s',
    '7200',
  ]).then(
    () => 'started',
    (e) => e.message,
  );
  if (!/stopped \(2\)/.test(ttl)) fail('a TURN password of two hours: ' + ttl);
  console.log(
    `turn: passwords for pairs only, for an hour, one user a pairing; one address paired ${paired} ` +
      'times with itself, or as the guest of as many hosts, then "rate"; a longer life is refused',
  );
}

async function main() {
  const t0 = Date.now();
  // The addresses' keys first: what every per-address limit counts by.
  const keys = [
    ['127.0.0.1', '127.0.0.1'],
    ['::ffff:10.1.2.3', '10.1.2.3'],
    ['2001:db8:1:2:3:4:5:6', '2001:db8:1:2::/64'],
    ['2001:DB8:1:2::1', '2001:db8:1:2::/64'],
    ['2001:db8:1:3::1', '2001:db8:1:3::/64'],
    ['fe80::1%eth0', 'fe80:0:0:0::/64'],
    ['64:ff9b::1.2.3.4', '64:ff9b:0:0::/64'],
    ['not an address', null],
  ];
  for (const [a, want] of keys)
    if (addressKey(a) !== want) fail(`${a} counts as ${addressKey(a)}, not ${want}`);
  if (!(guessesFindPerDay(LIMITS) < 1))
    fail('the default limits let guessing find a room a day or more');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rally-signal-'));
  try {
    const secretFile = path.join(dir, 'turn-secret');
    fs.writeFileSync(secretFile, TURN_SECRET + '\n');
    const svc = await startService(
      [...OPTIONS, '--turn', 'turn:127.0.0.1:3478', '--turn-secret', secretFile],
      FD_LIMIT,
    );
    svc.secretFile = secretFile;
    const m = /(\d+) descriptors, (\d+) open: at most (\d+) connections/.exec(svc.out());
    if (!m || +m[1] !== FD_LIMIT || +m[3] !== FD_LIMIT - +m[2] - LIMITS['fd-reserve'])
      fail('the service did not keep its descriptor reserve: ' + svc.out());
    const maxSockets = +m[3];
    await guessing(
      svc,
      LIMITS['joins-per-minute'],
      LIMITS['failed-joins-per-minute'],
      'the ceiling in all',
    );
    // With the ceiling in all out of the way, the one per address; behind
    // a proxy, IPv6.
    const proxied = await startService(['--trust-proxy', '--failed-joins-per-minute', '1000']);
    await guessing(proxied, LIMITS['joins-per-minute'], 1000, 'per address');
    await ipv6(proxied);
    await roomsFlood(svc);
    await connectionsFlood(svc, maxSockets);
    await silentSockets(svc, maxSockets);
    await turn(svc);
    if (svc.proc.exited !== undefined) fail('the service stopped');
    console.log(
      `PASS: every limit held and real pairs paired through each flood (${((Date.now() - t0) / 1000).toFixed(1)} s); ` +
        `guessing at the ceiling in all finds ${guessesFindPerDay(LIMITS).toFixed(2)} rooms a day with ` +
        `${LIMITS['max-rooms']} rooms open`,
    );
  } finally {
    for (const p of procs) p.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().then(
  () => process.exit(0),
  (e) => {
    console.log('FAIL: ' + (e instanceof Failure ? e.message : e.stack || e));
    for (const p of procs) p.kill();
    process.exit(1);
  },
);
