// What the browser tests share: verdicts, a static server for the site on the
// loopback address, and Debian's Chromium, headless, as a phone held sideways.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

class Failure extends Error {}
function fail(msg) {
  throw new Failure(msg);
}
// With RALLY_NO_SKIP=1 (scripts/test.sh) a test that cannot run fails.
function skip(msg) {
  if (process.env.RALLY_NO_SKIP === '1') {
    console.log('FAIL: cannot run: ' + msg);
    process.exit(1);
  }
  console.log('SKIP: ' + msg);
  process.exit(77);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

function serve(root) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (rel.endsWith('/') ? rel + 'index.html' : rel));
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

// A fresh profile each run; the caller removes `profile` when done. `dpr`:
// device pixels per CSS pixel; `more`: Chromium's switches (args) and
// Playwright's options to add.
async function launch(view, dpr = 2, { args = [], ...more } = {}) {
  let playwright;
  try {
    playwright = require('playwright-core');
  } catch (e) {
    skip('playwright-core is not installed (web/test/run.sh installs it)');
  }
  const chromium = process.env.CHROMIUM;
  if (!chromium || !fs.existsSync(chromium)) skip('no chromium (set CHROMIUM)');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rally-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromium,
    headless: true,
    chromiumSandbox: !isRoot, // the sandbox refuses to run as root
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...args,
    ],
    viewport: view,
    deviceScaleFactor: dpr,
    hasTouch: true,
    isMobile: true,
    acceptDownloads: true,
    timeout: 60000,
    ...more,
  });
  return { context, profile };
}

// The service on a free loopback port; resolves to its ws:// address.
function startSignal(args, procs) {
  const p = spawn(
    process.execPath,
    [
      path.join(__dirname, '..', 'signal', 'server.js'),
      '--host',
      '127.0.0.1',
      '--port',
      '0',
      ...args,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  procs.push(p);
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(
      () => reject(new Failure('the signalling service did not start: ' + out)),
      10000,
    );
    const take = (chunk) => {
      out += chunk;
      const m = /listening on (ws:\/\/\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    p.stdout.on('data', take);
    p.stderr.on('data', take);
    p.on('exit', (code) => reject(new Failure(`the signalling service stopped (${code}): ${out}`)));
  });
}

// A client of the service that keeps what it hears.
function client(url) {
  const WebSocket = require(path.join(__dirname, '..', 'signal', 'node_modules', 'ws'));
  return new Promise((resolve) => {
    const ws = new WebSocket(url);
    const c = { ws, heard: [], closed: null, refused: null };
    ws.on('message', (m) => {
      try {
        c.heard.push(JSON.parse(m.toString()));
      } catch (e) {
        c.heard.push({ unparsed: String(m) });
      }
    });
    ws.on('close', (code) => {
      c.closed = code;
      resolve(c);
    });
    ws.on('unexpected-response', (req, res) => {
      c.refused = res.statusCode;
      c.closed = -1;
      res.resume();
      req.destroy();
      resolve(c);
    });
    ws.on('error', () => {});
    ws.on('open', () => resolve(c));
  });
}
async function until(what, ms, probe) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) fail('timed out waiting for ' + what);
    await sleep(50);
  }
}

// The game's trace at `file` inside the page, as written so far: a line
// being written is left out.
async function traceEvents(page, file) {
  const text = await page.evaluate((p) => {
    try {
      return window.Module && Module.FS ? Module.FS.readFile(p, { encoding: 'utf8' }) : '';
    } catch (e) {
      return '';
    }
  }, file);
  const out = [];
  for (const line of text.split('\n')) {
    if (!line.trim()) continue;
    try {
      out.push(JSON.parse(line));
    } catch (e) {
      /* a line being written */
    }
  }
  return out;
}

module.exports = {
  Failure,
  fail,
  skip,
  sleep,
  serve,
  launch,
  startSignal,
  until,
  client,
  traceEvents,
};
