#!/usr/bin/env node
// Rally's signalling service: pairs two pages in a room so that they can open
// a WebRTC data channel between them, then stays out of the game. A host gets
// a short room code; one guest joins with it; the two exchange their offer,
// answer and ICE candidates through here, and each hears when the other
// leaves. Nothing of the match itself passes through.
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
//                    {t:'join', code, build}    join a room
//                    {t:'relay', data}          to the other page of the room
//   service -> page  {t:'room', code}           the host's room is made
//                    {t:'guest', build, iceServers}   to the host: a guest joined
//                    {t:'joined', build, iceServers}  to the guest: in the room
//                    {t:'relay', data}          from the other page
//                    {t:'left'}                 the other page left
//                    {t:'error', reason}        then the service closes
//   `data` is {kind:'offer'|'answer', sdp} or {kind:'candidate', candidate,
//   sdpMid, sdpMLineIndex} or {kind:'bye'}; `build` names the page's build,
//   handed to the other page, which refuses to pair with another build;
//   `iceServers` (RTCPeerConnection's) holds the TURN servers, if any.
//   Reasons: bad, busy, rate, no-room, full, expired.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const { WebSocketServer } = require('ws');

// Everything the service holds is bounded by these.
const LIMITS = {
  'max-rooms': 1000,            // rooms at once
  'room-wait-ms': 10 * 60e3,    // a room with no guest yet closes after this
  'room-life-ms': 4 * 3600e3,   // a room closes after this, guest or not
  'hello-ms': 10e3,             // a connection must host or join within this
  'max-connections': 2200,      // connections at once, all addresses
  'per-address': 8,             // connections at once from one address
  'max-message': 16 * 1024,     // bytes in one message
  'burst': 60,                  // messages a connection may send at once...
  'per-second': 10,             // ...and on average after that
  'joins-per-minute': 20,       // join attempts from one address
  'max-addresses': 20000,       // addresses whose join attempts are counted
  'turn-ttl-s': 12 * 3600,      // how long a TURN password given at pairing works
};

// No look-alikes (0/O/Q, 1/I/L, 2/Z, 5/S, 6/G, 8/B, U/V): a code read out
// or typed from a photo of a screen still works. 16^5: about a million.
const ALPHABET = 'ACDEFHJKMNPRTWXY';
const CODE_LENGTH = 5;
const CODE = new RegExp(`^[${ALPHABET}]{${CODE_LENGTH}}$`);
const BUILD = /^[0-9A-Za-z._-]{1,64}$/;
const MAX_SDP = 12000;
const MAX_CANDIDATE = 1024;
const PING_MS = 30e3;

function parseArgs(argv) {
  const opts = { host: '127.0.0.1', port: 8081, cert: '', key: '', origins: [], trustProxy: false,
                 turn: [], turnSecret: '', limits: { ...LIMITS } };
  const usage = (msg) => {
    console.error(`signal: ${msg}\nusage: node server.js [--host ADDR] [--port N] ` +
                  '[--cert FILE --key FILE] [--origin URL]... [--trust-proxy] [--LIMIT N]...');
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
      if (!/^\d+$/.test(v) || +v < min || +v > max) usage(`${a} wants a number from ${min} to ${max}`);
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
      if (!/^turns?:[^\s]+$/.test(u) || u.length > 256) usage(`${u} is not a turn: or turns: address`);
      opts.turn.push(u);
    } else if (a === '--turn-secret') opts.turnSecret = value();
    else if (a.startsWith('--') && Object.hasOwn(LIMITS, a.slice(2))) opts.limits[a.slice(2)] = number(1, 1e9);
    else usage(`unknown option ${a}`);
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
    if (!st.isFile() || st.size > 1 << 20) throw new Error(`${file} is not a file of at most 1 MiB`);
    return fs.readFileSync(fd);
  } finally {
    fs.closeSync(fd);
  }
}

function newCode(rooms) {
  for (let tries = 0; tries < 50; tries++) {
    let code = '';
    for (let i = 0; i < CODE_LENGTH; i++) code += ALPHABET[crypto.randomInt(ALPHABET.length)];
    if (!rooms.has(code)) return code;
  }
  return null;  // the room space is nearly full: refuse rather than loop
}

// What a page may hand to the other, rebuilt field by field: nothing else
// passes, and every string is bounded.
function cleanData(d) {
  if (!d || typeof d !== 'object') return null;
  const str = (v, max) => typeof v === 'string' && v.length <= max;
  if ((d.kind === 'offer' || d.kind === 'answer') && str(d.sdp, MAX_SDP)) return { kind: d.kind, sdp: d.sdp };
  if (d.kind === 'candidate' && str(d.candidate, MAX_CANDIDATE) &&
      (d.sdpMid === null || str(d.sdpMid, 32)) &&
      (d.sdpMLineIndex === null || (Number.isInteger(d.sdpMLineIndex) && d.sdpMLineIndex >= 0 &&
                                    d.sdpMLineIndex < 16)))
    return { kind: 'candidate', candidate: d.candidate, sdpMid: d.sdpMid, sdpMLineIndex: d.sdpMLineIndex };
  if (d.kind === 'bye') return { kind: 'bye' };
  return null;
}

// TURN's time-limited credentials (coturn's use-auth-secret): the user name
// is the expiry time, the password its HMAC under the secret both share.
function iceServers(opts, secret) {
  if (!opts.turn.length) return [];
  const username = `${Math.floor(Date.now() / 1000) + opts.limits['turn-ttl-s']}:rally`;
  const credential = crypto.createHmac('sha1', secret).update(username).digest('base64');
  return [{ urls: opts.turn, username, credential }];
}

function start(opts, onListening) {
  const L = opts.limits;
  const secret = opts.turnSecret ? readSmall(opts.turnSecret).toString('utf8').trim() : '';
  if (opts.turn.length && !secret) throw new Error('the TURN secret file is empty');
  const rooms = new Map();      // code -> {host, guest, build, timer}
  const addresses = new Map();  // address -> {conns, joins, at}
  let connections = 0;

  // Join attempts refill at joins-per-minute; an address's entry goes once
  // it has no connection and a full allowance again.
  function addressEntry(addr) {
    let e = addresses.get(addr);
    const now = Date.now();
    if (!e) {
      if (addresses.size >= L['max-addresses']) return null;
      e = { addr, conns: 0, joins: L['joins-per-minute'], at: now };
      addresses.set(addr, e);
    }
    e.joins = Math.min(L['joins-per-minute'], e.joins + ((now - e.at) / 60e3) * L['joins-per-minute']);
    e.at = now;
    return e;
  }
  const sweep = setInterval(() => {
    for (const [addr, e] of addresses) {
      addressEntry(addr);
      if (e.conns === 0 && e.joins >= L['joins-per-minute']) addresses.delete(addr);
    }
  }, 10e3);

  function send(ws, msg) {
    if (ws && ws.readyState === ws.OPEN) ws.send(JSON.stringify(msg));
  }
  function refuse(ws, reason) {
    send(ws, { t: 'error', reason });
    ws.close(1000, reason);
  }
  function closeRoom(room, reason, from) {
    if (rooms.get(room.code) !== room) return;
    rooms.delete(room.code);
    clearTimeout(room.timer);
    for (const ws of [room.host, room.guest]) {
      if (!ws || ws === from) continue;
      if (reason === 'left') {
        send(ws, { t: 'left' });
        ws.close(1000, 'left');
      } else {
        refuse(ws, reason);
      }
    }
  }

  const onRequest = (req, res) => {
    // A plain request is a health check.
    res.writeHead(req.method === 'GET' ? 200 : 405, { 'Content-Type': 'text/plain' });
    res.end(req.method === 'GET' ? 'rally signal\n' : '');
  };
  const server = opts.cert
    ? https.createServer({ cert: readSmall(opts.cert), key: readSmall(opts.key) }, onRequest)
    : http.createServer(onRequest);
  server.headersTimeout = 10e3;
  server.requestTimeout = 10e3;
  const wss = new WebSocketServer({ noServer: true, maxPayload: L['max-message'], perMessageDeflate: false });

  function clientAddress(req) {
    if (opts.trustProxy) {
      const hops = String(req.headers['x-forwarded-for'] || '').split(',').map((s) => s.trim()).filter(Boolean);
      if (hops.length) return hops[hops.length - 1];
    }
    return req.socket.remoteAddress || '?';
  }

  server.on('upgrade', (req, socket, head) => {
    const deny = (status) => {
      socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    socket.on('error', () => {});
    if (opts.origins.length && !opts.origins.includes(String(req.headers.origin || ''))) return deny('403 Forbidden');
    const addr = clientAddress(req);
    const entry = addressEntry(addr);
    if (!entry || connections >= L['max-connections']) return deny('503 Service Unavailable');
    if (entry.conns >= L['per-address']) return deny('429 Too Many Requests');
    entry.conns++;
    connections++;
    // A failed handshake never reaches onConnection: give the slot back.
    let upgraded = false;
    socket.once('close', () => {
      if (upgraded) return;
      entry.conns--;
      connections--;
    });
    wss.handleUpgrade(req, socket, head, (ws) => {
      upgraded = true;
      onConnection(ws, entry);
    });
  });

  function onConnection(ws, entry) {
    let room = null;
    let role = '';
    let tokens = L.burst;
    let tokenAt = Date.now();
    let alive = true;
    const hello = setTimeout(() => { if (!role) refuse(ws, 'bad'); }, L['hello-ms']);
    ws.on('pong', () => { alive = true; });
    const ping = setInterval(() => {
      if (!alive) return ws.terminate();
      alive = false;
      ws.ping();
    }, PING_MS);

    ws.on('message', (raw, isBinary) => {
      const now = Date.now();
      tokens = Math.min(L.burst, tokens + ((now - tokenAt) / 1000) * L['per-second']);
      tokenAt = now;
      if (tokens < 1) return refuse(ws, 'rate');
      tokens--;
      let msg = null;
      try {
        if (!isBinary) msg = JSON.parse(raw.toString('utf8'));
      } catch (e) { /* refused below */ }
      if (!msg || typeof msg !== 'object' || typeof msg.t !== 'string') return refuse(ws, 'bad');

      if (msg.t === 'host' && !role) {
        if (typeof msg.build !== 'string' || !BUILD.test(msg.build)) return refuse(ws, 'bad');
        const code = rooms.size < L['max-rooms'] ? newCode(rooms) : null;
        if (!code) return refuse(ws, 'busy');
        role = 'host';
        room = { code, host: ws, guest: null, build: msg.build, timer: null };
        room.timer = setTimeout(() => closeRoom(room, 'expired'), L['room-wait-ms']);
        rooms.set(code, room);
        return send(ws, { t: 'room', code });
      }
      if (msg.t === 'join' && !role) {
        if (typeof msg.build !== 'string' || !BUILD.test(msg.build) || typeof msg.code !== 'string' ||
            !CODE.test(msg.code))
          return refuse(ws, 'bad');
        addressEntry(entry.addr);
        if (entry.joins < 1) return refuse(ws, 'rate');
        entry.joins--;
        const r = rooms.get(msg.code);
        if (!r) return refuse(ws, 'no-room');
        if (r.guest) return refuse(ws, 'full');
        role = 'guest';
        room = r;
        r.guest = ws;
        clearTimeout(r.timer);
        r.timer = setTimeout(() => closeRoom(r, 'expired'), L['room-life-ms']);
        const ice = iceServers(opts, secret);
        send(ws, { t: 'joined', build: r.build, iceServers: ice });
        return send(r.host, { t: 'guest', build: msg.build, iceServers: ice });
      }
      if (msg.t === 'relay' && room) {
        const other = role === 'host' ? room.guest : room.host;
        const data = cleanData(msg.data);
        if (!data) return refuse(ws, 'bad');
        return send(other, { t: 'relay', data });
      }
      refuse(ws, 'bad');
    });

    ws.on('close', () => {
      clearTimeout(hello);
      clearInterval(ping);
      entry.conns--;
      connections--;
      if (room) closeRoom(room, 'left', ws);
    });
    ws.on('error', () => {});
  }

  server.listen(opts.port, opts.host, () => onListening && onListening(server));
  return {
    server,
    close() {
      clearInterval(sweep);
      for (const ws of wss.clients) ws.terminate();
      server.close();
    },
  };
}

if (require.main === module) {
  const opts = parseArgs(process.argv.slice(2));
  const svc = start(opts, (server) => {
    const a = server.address();
    const host = a.family === 'IPv6' ? `[${a.address}]` : a.address;
    console.log(`signal: listening on ${opts.cert ? 'wss' : 'ws'}://${host}:${a.port}/`);
  });
  svc.server.on('error', (e) => {
    console.error(`signal: ${e.message}`);
    process.exit(1);
  });
  for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => { svc.close(); process.exit(0); });
}

module.exports = { start, parseArgs, LIMITS, ALPHABET, CODE_LENGTH };
