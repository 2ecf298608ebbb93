#!/usr/bin/env node
// Rally's signalling service: pairs two pages in a room so that they can open
// a WebRTC data channel between them, then stays out of the game. A host gets
// a short room code and a long room secret for its link; one guest joins with
// either; the two exchange their offer, answer and ICE candidates through
// here, and each hears when the other leaves. Nothing of the match itself
// passes through.
//
// Usage: node server.js [--host ADDR] [--port N] [--cert FILE --key FILE]
//                       [--origin URL]... [--trust-proxy]
//                       [--turn URL... --turn-secret FILE] [--LIMIT N]...
//   --host, --port   where to listen (127.0.0.1:8081; port 0: any free one)
//   --cert, --key    PEM files: listen for wss:// (pages on HTTPS need it,
//                    unless a reverse proxy in front speaks TLS)
//   --origin URL     only pages of this origin may connect (repeatable;
//                    default: any)
//   --trust-proxy    the client's address is the last hop of X-Forwarded-For
//                    (behind a reverse proxy; never when reached directly)
//   --turn URL       a TURN server (turn:host:3478, turns:host:5349; repeatable)
//                    handed to both pages of a room at pairing, with a
//                    password of its own that expires (coturn's use-auth-secret,
//                    the secret shared with it read from --turn-secret FILE)
//   --LIMIT N        any of the names in LIMITS below, e.g. --max-rooms 200
//
// Protocol (JSON text messages, one object each; `t` names the kind):
//   page -> service  {t:'host', build}          make a room
//                    {t:'join', code, build[, secret]}   join a room
//                    {t:'relay', data}          to the other page of the room
//   service -> page  {t:'room', code, secret}   the host's room is made
//                    {t:'guest', build, iceServers}   to the host: a guest joined
//                    {t:'joined', build, iceServers}  to the guest: in the room
//                    {t:'relay', data}          from the other page
//                    {t:'left'}                 the other page left
//                    {t:'error', reason}        then the service closes
//   `data` is {kind:'offer'|'answer', sdp} or {kind:'candidate', candidate,
//   sdpMid, sdpMLineIndex} or {kind:'bye'}; `build` names the page's build,
//   handed to the other page, which refuses to pair with another build;
//   `iceServers` (RTCPeerConnection's) holds the TURN servers, if any.
//   A join with the room's secret (from the link) is not a guess; one
//   without it (a typed code) is rationed, per address and in all.
//   Reasons: bad, busy, rate, no-room, full, expired.
//
// Addresses: an IPv4 address counts alone, an IPv6 address by its /64 (one
// home or phone holds a whole /64).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const net = require('net');
const { WebSocketServer } = require('ws');

// Everything the service holds is bounded by these.
const LIMITS = {
  'max-rooms': 1000, // rooms at once
  'rooms-per-address': 4, // rooms hosted at once from one address
  'room-wait-ms': 10 * 60e3, // a room with no guest yet closes after this
  'room-life-ms': 4 * 3600e3, // a room closes after this, guest or not
  'room-keep-ms': 60e3, // when all rooms are taken, a room without a guest is safe this long
  'upgrade-ms': 3e3, // a socket must start its WebSocket within this of its accept
  'hello-ms': 5e3, // a connection must host or join within this
  'max-connections': 2200, // sockets at once from their accept, all addresses
  'per-address': 8, // sockets at once from one address
  'fd-reserve': 64, // descriptors kept free for everything but the sockets
  'max-message': 16 * 1024, // bytes in one message
  burst: 60, // messages a connection may send at once...
  'per-second': 10, // ...and on average after that
  'joins-per-minute': 10, // joins by a typed code from one address
  'failed-joins-per-minute': 10, // joins by a typed code that found no room, all addresses
  'pairs-per-hour': 12, // pairings an address takes part in
  'max-addresses': 50000, // addresses whose tries are remembered
  'turn-ttl-s': 3600, // how long a TURN password given at pairing works
};
const LIMIT_MAX = { 'turn-ttl-s': 3600 };

// No look-alikes (0/O/Q, 1/I/L, 2/Z, 5/S, 6/G, 8/B, U/V): a code read out
// or typed from a photo of a screen still works. 16^6: about 16.8 million.
const ALPHABET = 'ACDEFHJKMNPRTWXY';
const CODE_LENGTH = 6;
const CODE_SPACE = ALPHABET.length ** CODE_LENGTH;
const CODE = new RegExp(`^[${ALPHABET}]{${CODE_LENGTH}}$`);
// The link's secret: 128 random bits, base64url.
const SECRET = /^[A-Za-z0-9_-]{22}$/;
const BUILD = /^[0-9A-Za-z._-]{1,64}$/;
const MAX_SDP = 12000;
const MAX_CANDIDATE = 1024;
const PING_MS = 30e3;
// A page starts its WebSocket and says host or join at once: a socket that
// has done neither for this long is the first to go when all are taken.
const IDLE_MS = 1000;
const GRACE_MS = 1000; // a refused socket's time to read why before it is cut

function parseArgs(argv) {
  const opts = {
    host: '127.0.0.1',
    port: 8081,
    cert: '',
    key: '',
    origins: [],
    trustProxy: false,
    turn: [],
    turnSecret: '',
    limits: { ...LIMITS },
  };
  const usage = (msg) => {
    console.error(
      `signal: ${msg}\nusage: node server.js [--host ADDR] [--port N] ` +
        '[--cert FILE --key FILE] [--origin URL]... [--trust-proxy] [--LIMIT N]...',
    );
    process.exit(2);
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    const number = (min, max) => {
      const v = value();
      if (!/^\d+$/.test(v) || +v < min || +v > max)
        usage(`${a} wants a number from ${min} to ${max}`);
      return +v;
    };
    if (a === '--host') opts.host = value();
    else if (a === '--port') opts.port = number(0, 65535);
    else if (a === '--cert') opts.cert = value();
    else if (a === '--key') opts.key = value();
    else if (a === '--origin') opts.origins.push(value().replace(/\/$/, ''));
    else if (a === '--trust-proxy') opts.trustProxy = true;
    else if (a === '--turn') {
      const u = value();
      if (!/^turns?:[^\s]+$/.test(u) || u.length > 256)
        usage(`${u} is not a turn: or turns: address`);
      opts.turn.push(u);
    } else if (a === '--turn-secret') opts.turnSecret = value();
    else if (a.startsWith('--') && Object.hasOwn(LIMITS, a.slice(2))) {
      opts.limits[a.slice(2)] = number(1, LIMIT_MAX[a.slice(2)] || 1e9);
    } else usage(`unknown option ${a}`);
  }
  if (!opts.cert !== !opts.key) usage('--cert and --key go together');
  if (!opts.turn.length !== !opts.turnSecret) usage('--turn and --turn-secret go together');
  return opts;
}

// A small file (a PEM file, a secret), or the service does not start.
function readSmall(file) {
  const fd = fs.openSync(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  try {
    const st = fs.fstatSync(fd);
    if (!st.isFile() || st.size > 1 << 20)
      throw new Error(`${file} is not a file of at most 1 MiB`);
    return fs.readFileSync(fd);
  } finally {
    fs.closeSync(fd);
  }
}

// The soft limit on open descriptors and how many are open, where the
// system tells (Linux).
function descriptors() {
  try {
    const text = readSmall('/proc/self/limits').toString('utf8');
    const m = /^Max open files\s+(\d+)/m.exec(text);
    return { limit: m ? +m[1] : Infinity, open: fs.readdirSync('/proc/self/fd').length };
  } catch (e) {
    return { limit: Infinity, open: 0 };
  }
}

// What limits count an address by: IPv4 alone (also when mapped into IPv6),
// IPv6 by its first 64 bits. null for what is no address.
function addressKey(raw) {
  let a = String(raw || '')
    .trim()
    .toLowerCase();
  if (a.includes('%')) a = a.slice(0, a.indexOf('%'));
  if (a.startsWith('::ffff:') && net.isIPv4(a.slice(7))) a = a.slice(7);
  if (net.isIPv4(a)) return a;
  if (!net.isIPv6(a)) return null;
  const groups = (s) => {
    const g = s ? s.split(':') : [];
    const last = g[g.length - 1];
    if (last && last.includes('.')) {
      const b = last.split('.').map(Number);
      g.splice(
        g.length - 1,
        1,
        ((b[0] << 8) | b[1]).toString(16),
        ((b[2] << 8) | b[3]).toString(16),
      );
    }
    return g;
  };
  const gap = a.indexOf('::');
  let all;
  if (gap < 0) {
    all = groups(a);
  } else {
    const head = groups(a.slice(0, gap)),
      tail = groups(a.slice(gap + 2));
    all = head.concat(Array(8 - head.length - tail.length).fill('0'), tail);
  }
  return (
    all
      .slice(0, 4)
      .map((g) => parseInt(g, 16).toString(16))
      .join(':') + '::/64'
  );
}

// A ration that refills evenly: `size` at most, `size` every `periodMs`.
class Bucket {
  constructor(size, periodMs, now) {
    this.size = size;
    this.rate = size / periodMs;
    this.level = size;
    this.at = now;
  }
  fill(now) {
    this.level = Math.min(this.size, this.level + (now - this.at) * this.rate);
    this.at = now;
    return this.level;
  }
  take(now) {
    if (this.fill(now) < 1) return false;
    this.level--;
    return true;
  }
}

// Equal or not in the same time whatever they hold.
function sameSecret(a, b) {
  const digest = (s) => crypto.createHash('sha256').update(String(s)).digest();
  return crypto.timingSafeEqual(digest(a), digest(b));
}

function newCode(rooms) {
  for (let tries = 0; tries < 50; tries++) {
    let code = '';
    for (let i = 0; i < CODE_LENGTH; i++) code += ALPHABET[crypto.randomInt(ALPHABET.length)];
    if (!rooms.has(code)) return code;
  }
  return null; // the room space is nearly full: refuse rather than loop
}

// What a page may hand to the other, rebuilt field by field: nothing else
// passes, and every string is bounded.
function cleanData(d) {
  if (!d || typeof d !== 'object') return null;
  const str = (v, max) => typeof v === 'string' && v.length <= max;
  if ((d.kind === 'offer' || d.kind === 'answer') && str(d.sdp, MAX_SDP))
    return { kind: d.kind, sdp: d.sdp };
  if (
    d.kind === 'candidate' &&
    str(d.candidate, MAX_CANDIDATE) &&
    (d.sdpMid === null || str(d.sdpMid, 32)) &&
    (d.sdpMLineIndex === null ||
      (Number.isInteger(d.sdpMLineIndex) && d.sdpMLineIndex >= 0 && d.sdpMLineIndex < 16))
  )
    return {
      kind: 'candidate',
      candidate: d.candidate,
      sdpMid: d.sdpMid,
      sdpMLineIndex: d.sdpMLineIndex,
    };
  if (d.kind === 'bye') return { kind: 'bye' };
  return null;
}

// TURN's time-limited credentials (coturn's use-auth-secret): the user name
// is the expiry time and the pairing's own name (so that coturn's quota per
// user counts one pairing), the password its HMAC under the secret both share.
function iceServers(opts, turnKey, room) {
  if (!opts.turn.length) return [];
  const username = `${Math.floor(Date.now() / 1000) + opts.limits['turn-ttl-s']}:${room.id}`;
  const credential = crypto.createHmac('sha1', turnKey).update(username).digest('base64');
  return [{ urls: opts.turn, username, credential }];
}

// Expected rooms found a day by guessing typed codes at the ceiling, with
// every room taken.
function guessesFindPerDay(L) {
  return (L['failed-joins-per-minute'] * 1440 * L['max-rooms']) / CODE_SPACE;
}

function start(opts, onListening) {
  const L = opts.limits;
  const turnKey = opts.turnSecret ? readSmall(opts.turnSecret).toString('utf8').trim() : '';
  if (opts.turn.length && !turnKey) throw new Error('the TURN secret file is empty');
  const fds = descriptors();
  const maxSockets = Math.min(L['max-connections'], fds.limit - fds.open - L['fd-reserve']);
  if (maxSockets < 1)
    throw new Error(
      `only ${fds.limit} descriptors, ${fds.open} open: too few for --fd-reserve ${L['fd-reserve']}`,
    );

  const rooms = new Map(); // code -> room, oldest first
  const addresses = new Map(); // address key -> entry, least recently seen first
  const conns = new Set(); // every socket counted, from its accept, oldest first
  const idle = new Set(); // those that have neither hosted nor joined yet
  const closing = new Set(); // those told to go, counted until they have gone
  const byPeer = new Map(); // 'address|port' -> conn (a TLS socket finds its TCP one)
  const holders = new Set(); // entries holding a socket
  const waiters = new Set(); // entries hosting a room without a guest
  let letGoing = 0; // sockets no longer counted, still closing
  const refused = new WeakSet(); // sockets told why, not to be answered again
  const failedJoins = new Bucket(L['failed-joins-per-minute'], 60e3, Date.now());

  function addressEntry(key, now) {
    if (key === null) return null;
    let e = addresses.get(key);
    if (e) {
      addresses.delete(key); // to the end: recently seen
      addresses.set(key, e);
      return e;
    }
    if (addresses.size >= L['max-addresses']) {
      // Forget the longest unseen address that holds nothing.
      let gone = null;
      for (const o of addresses.values()) {
        if (o.sockets.size === 0 && o.rooms === 0) {
          gone = o;
          break;
        }
      }
      if (!gone) return null;
      addresses.delete(gone.key);
    }
    e = {
      key,
      sockets: new Set(),
      rooms: 0,
      waiting: 0,
      joins: new Bucket(L['joins-per-minute'], 60e3, now),
      pairs: new Bucket(L['pairs-per-hour'], 3600e3, now),
    };
    addresses.set(key, e);
    return e;
  }
  const sweep = setInterval(() => {
    const now = Date.now();
    for (const [key, e] of addresses) {
      if (
        e.sockets.size === 0 &&
        e.rooms === 0 &&
        e.joins.fill(now) >= e.joins.size &&
        e.pairs.fill(now) >= e.pairs.size
      )
        addresses.delete(key);
    }
  }, 10e3);

  function send(ws, msg) {
    if (ws && ws.readyState === ws.OPEN) ws.send(JSON.stringify(msg));
  }
  // A socket not counted (refused, or evicted) closes: given a moment to
  // read why while the reserve allows it, at once otherwise.
  function letGo(socket, goodbye) {
    if (socket.destroyed) return;
    if (letGoing >= L['fd-reserve'] / 4) return socket.destroy();
    letGoing++;
    socket.once('close', () => letGoing--);
    goodbye();
    setTimeout(() => socket.destroy(), GRACE_MS).unref();
  }
  function refuseSocket(socket, status) {
    refused.add(socket);
    letGo(socket, () => {
      if (opts.cert)
        socket.destroy(); // no words before TLS
      else socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    });
  }
  // A connection told why it goes; it stays counted until it has gone.
  function finish(c, msg) {
    if (c.closing || c.gone) return;
    c.closing = true;
    idle.delete(c);
    closing.add(c);
    if (c.room) closeRoom(c.room, 'left', c);
    send(c.ws, msg);
    c.ws.close(1000, msg.reason || msg.t);
    clearTimeout(c.timer);
    c.timer = setTimeout(() => c.socket.destroy(), GRACE_MS);
  }
  function refuse(c, reason) {
    finish(c, { t: 'error', reason });
  }

  function track(c) {
    conns.add(c);
    idle.add(c);
    byPeer.set(c.peer, c);
    if (c.entry) charge(c, c.entry);
  }
  function charge(c, e) {
    c.entry = e;
    e.sockets.add(c);
    holders.add(e);
  }
  function untrack(c) {
    if (c.gone) return;
    c.gone = true;
    clearTimeout(c.timer);
    conns.delete(c);
    idle.delete(c);
    closing.delete(c);
    byPeer.delete(c.peer);
    if (c.entry) {
      c.entry.sockets.delete(c);
      if (!c.entry.sockets.size) holders.delete(c.entry);
    }
    if (c.room) closeRoom(c.room, 'left', c);
  }
  function closeRoom(room, reason, from) {
    if (rooms.get(room.code) !== room) return;
    rooms.delete(room.code);
    clearTimeout(room.timer);
    const e = room.hostEntry;
    e.rooms--;
    if (!room.guest && --e.waiting === 0) waiters.delete(e);
    for (const c of [room.host, room.guest]) {
      if (!c) continue;
      c.room = null;
      if (c === from) continue;
      finish(c, reason === 'left' ? { t: 'left' } : { t: 'error', reason });
    }
  }

  // All sockets are taken: one goes for a newcomer from `entry`, if any
  // should. First one already told to go; then one that has said nothing
  // for a while (a page says host or join at once); then one of the address
  // holding the most, if it holds at least two more than the newcomer's:
  // what it has not used first, then its rooms without a guest, oldest first.
  function makeRoomForSocket(entry, now) {
    const done = closing.values().next().value;
    if (done) {
      untrack(done);
      done.socket.destroy();
      return true;
    }
    const first = idle.values().next().value;
    if (first && now - first.at > IDLE_MS) {
      evict(first);
      return true;
    }
    let busiest = null;
    for (const e of holders) if (!busiest || e.sockets.size > busiest.sockets.size) busiest = e;
    if (!busiest || busiest.sockets.size < (entry ? entry.sockets.size : 0) + 2) return false;
    const mine = [...busiest.sockets];
    evict(mine.find((c) => idle.has(c)) || mine.find((c) => c.room && !c.room.guest) || mine[0]);
    return true;
  }
  function evict(c) {
    if (!c.ws) {
      untrack(c); // it has not even asked: no answer is owed
      return c.socket.destroy();
    }
    if (c.room) closeRoom(c.room, c.room.guest ? 'busy' : 'expired');
    else refuse(c, 'busy');
    untrack(c);
    letGo(c.socket, () => {});
  }
  // All rooms are taken: one without a guest goes for a newcomer from
  // `entry`, if any should: the oldest of the address hosting the most, if
  // it hosts at least two more than the newcomer's; else the oldest of all
  // once it has had its time.
  function makeRoomForRoom(entry, now) {
    let busiest = null;
    for (const e of waiters) if (!busiest || e.waiting > busiest.waiting) busiest = e;
    let victim = null;
    for (const r of rooms.values()) {
      if (r.guest) continue;
      if (busiest && busiest.waiting >= entry.waiting + 2) {
        if (r.hostEntry !== busiest) continue;
      } else if (now - r.at < L['room-keep-ms']) {
        break;
      }
      victim = r;
      break;
    }
    if (!victim) return false;
    closeRoom(victim, 'expired');
    return true;
  }

  const onRequest = (req, res) => {
    // A plain request is a health check.
    res.writeHead(req.method === 'GET' ? 200 : 405, {
      'Content-Type': 'text/plain',
      Connection: 'close',
    });
    res.end(req.method === 'GET' ? 'rally signal\n' : '');
  };
  const server = opts.cert
    ? https.createServer({ cert: readSmall(opts.cert), key: readSmall(opts.key) }, onRequest)
    : http.createServer(onRequest);
  server.headersTimeout = L['upgrade-ms'];
  server.requestTimeout = L['upgrade-ms'];
  // Past this Node closes a socket at its accept, before any of the above
  // (which keeps at most a quarter of the reserve for sockets closing): the
  // rest of the reserve stays free for files and whatever else needs one.
  server.maxConnections = maxSockets + Math.floor(L['fd-reserve'] / 2);
  const wss = new WebSocketServer({
    noServer: true,
    maxPayload: L['max-message'],
    perMessageDeflate: false,
  });

  const peerOf = (socket) => `${socket.remoteAddress}|${socket.remotePort}`;

  // Every socket counts against its address from its accept (behind a proxy,
  // against the proxy's total only, until the request names the client).
  server.on('connection', (socket) => {
    socket.on('error', () => {});
    const now = Date.now();
    const entry = opts.trustProxy ? null : addressEntry(addressKey(socket.remoteAddress), now);
    if (!opts.trustProxy && !entry) return refuseSocket(socket, '503 Service Unavailable');
    if (entry && entry.sockets.size >= L['per-address'])
      return refuseSocket(socket, '429 Too Many Requests');
    if (conns.size >= maxSockets && !makeRoomForSocket(entry, now)) {
      return refuseSocket(socket, '503 Service Unavailable');
    }
    const c = {
      socket,
      peer: peerOf(socket),
      entry,
      at: now,
      ws: null,
      room: null,
      role: '',
      upgrading: false,
      closing: false,
      gone: false,
      timer: null,
    };
    track(c);
    c.timer = setTimeout(() => {
      if (!c.ws) {
        untrack(c);
        socket.destroy();
      }
    }, L['upgrade-ms']);
    socket.once('close', () => untrack(c));
  });

  function clientAddress(req) {
    if (opts.trustProxy) {
      const hops = String(req.headers['x-forwarded-for'] || '')
        .split(',')
        .map((s) => s.trim())
        .filter(Boolean);
      if (hops.length) return hops[hops.length - 1];
    }
    return req.socket.remoteAddress || '';
  }

  server.on('upgrade', (req, socket, head) => {
    socket.on('error', () => {});
    if (refused.has(socket)) return; // its answer is on its way
    const c = byPeer.get(peerOf(socket));
    if (!c || c.gone || c.ws || c.upgrading) return socket.destroy();
    const deny = (status) => {
      untrack(c);
      refuseSocket(socket, status);
    };
    if (opts.origins.length && !opts.origins.includes(String(req.headers.origin || '')))
      return deny('403 Forbidden');
    if (opts.trustProxy) {
      const entry = addressEntry(addressKey(clientAddress(req)), Date.now());
      if (!entry) return deny('503 Service Unavailable');
      if (entry.sockets.size >= L['per-address']) return deny('429 Too Many Requests');
      charge(c, entry);
    }
    c.upgrading = true;
    c.socket = socket; // the TLS socket, for a wss:// service
    wss.handleUpgrade(req, socket, head, (ws) => {
      if (c.gone) return ws.terminate();
      c.ws = ws;
      onConnection(c);
    });
  });

  function onConnection(c) {
    const ws = c.ws;
    let tokens = L.burst;
    let tokenAt = Date.now();
    let alive = true;
    const hello = setTimeout(() => {
      if (!c.role && !c.gone) refuse(c, 'bad');
    }, L['hello-ms']);
    ws.on('pong', () => {
      alive = true;
    });
    const ping = setInterval(() => {
      if (!alive) return ws.terminate();
      alive = false;
      ws.ping();
    }, PING_MS);

    ws.on('message', (raw, isBinary) => {
      if (c.gone || c.closing) return;
      const now = Date.now();
      tokens = Math.min(L.burst, tokens + ((now - tokenAt) / 1000) * L['per-second']);
      tokenAt = now;
      if (tokens < 1) return refuse(c, 'rate');
      tokens--;
      let msg = null;
      try {
        if (!isBinary) msg = JSON.parse(raw.toString('utf8'));
      } catch (e) {
        /* refused below */
      }
      if (!msg || typeof msg !== 'object' || typeof msg.t !== 'string') return refuse(c, 'bad');
      const e = c.entry;

      if (msg.t === 'host' && !c.role) {
        if (typeof msg.build !== 'string' || !BUILD.test(msg.build)) return refuse(c, 'bad');
        if (e.rooms >= L['rooms-per-address']) return refuse(c, 'busy');
        if (e.pairs.fill(now) < 1) return refuse(c, 'rate');
        if (rooms.size >= L['max-rooms'] && !makeRoomForRoom(e, now)) return refuse(c, 'busy');
        const code = newCode(rooms);
        if (!code) return refuse(c, 'busy');
        c.role = 'host';
        idle.delete(c);
        const room = {
          code,
          secret: crypto.randomBytes(16).toString('base64url'),
          id: crypto.randomBytes(8).toString('hex'),
          host: c,
          guest: null,
          hostEntry: e,
          build: msg.build,
          at: now,
          timer: null,
        };
        room.timer = setTimeout(() => closeRoom(room, 'expired'), L['room-wait-ms']);
        rooms.set(code, room);
        c.room = room;
        e.rooms++;
        e.waiting++;
        waiters.add(e);
        return send(ws, { t: 'room', code, secret: room.secret });
      }
      if (msg.t === 'join' && !c.role) {
        if (
          typeof msg.build !== 'string' ||
          !BUILD.test(msg.build) ||
          typeof msg.code !== 'string' ||
          !CODE.test(msg.code) ||
          (msg.secret !== undefined && (typeof msg.secret !== 'string' || !SECRET.test(msg.secret)))
        )
          return refuse(c, 'bad');
        const r = rooms.get(msg.code);
        const linked =
          r !== undefined && msg.secret !== undefined && sameSecret(r.secret, msg.secret);
        if (!linked) {
          // A typed code, or a link to a room gone: a guess, as far as
          // anyone here can tell.
          if (failedJoins.fill(now) < 1 || !e.joins.take(now)) return refuse(c, 'rate');
          if (!r || r.guest) {
            failedJoins.take(now);
            return refuse(c, r ? 'full' : 'no-room');
          }
        }
        if (r.guest) return refuse(c, 'full');
        const he = r.hostEntry;
        if (e.pairs.fill(now) < 1 || he.pairs.fill(now) < 1) return refuse(c, 'rate');
        e.pairs.take(now);
        if (he !== e) he.pairs.take(now);
        c.role = 'guest';
        idle.delete(c);
        c.room = r;
        r.guest = c;
        if (--he.waiting === 0) waiters.delete(he);
        clearTimeout(r.timer);
        r.timer = setTimeout(() => closeRoom(r, 'expired'), L['room-life-ms']);
        const ice = iceServers(opts, turnKey, r);
        send(ws, { t: 'joined', build: r.build, iceServers: ice });
        return send(r.host.ws, { t: 'guest', build: msg.build, iceServers: ice });
      }
      if (msg.t === 'relay' && c.room) {
        const other = c.role === 'host' ? c.room.guest : c.room.host;
        const data = cleanData(msg.data);
        if (!data) return refuse(c, 'bad');
        return other && send(other.ws, { t: 'relay', data });
      }
      refuse(c, 'bad');
    });

    ws.on('close', () => {
      clearTimeout(hello);
      clearInterval(ping);
      untrack(c);
    });
    ws.on('error', () => {});
  }

  server.listen(opts.port, opts.host, () => onListening && onListening(server));
  return {
    server,
    maxSockets,
    fds,
    close() {
      clearInterval(sweep);
      for (const c of conns) c.socket.destroy();
      server.close();
    },
  };
}

if (require.main === module) {
  const opts = parseArgs(process.argv.slice(2));
  let svc;
  try {
    svc = start(opts, (server) => {
      const a = server.address();
      const host = a.family === 'IPv6' ? `[${a.address}]` : a.address;
      console.log(`signal: listening on ${opts.cert ? 'wss' : 'ws'}://${host}:${a.port}/`);
    });
  } catch (e) {
    console.error(`signal: ${e.message}`);
    process.exit(1);
  }
  if (svc.maxSockets < opts.limits['max-connections'])
    console.error(
      `signal: ${svc.fds.limit} descriptors, ${svc.fds.open} open: at most ${svc.maxSockets} connections`,
    );
  const finds = guessesFindPerDay(opts.limits);
  if (finds >= 1)
    console.error(
      `signal: guessing codes at the ceiling would find ${finds.toFixed(1)} rooms a day ` +
        'with every room taken: lower --failed-joins-per-minute or --max-rooms',
    );
  svc.server.on('error', (e) => {
    console.error(`signal: ${e.message}`);
    process.exit(1);
  });
  for (const sig of ['SIGINT', 'SIGTERM'])
    process.on(sig, () => {
      svc.close();
      process.exit(0);
    });
}

module.exports = { start, parseArgs, addressKey, guessesFindPerDay, LIMITS, ALPHABET, CODE_LENGTH };
