// What the browser benchmarks share: their two sites from the command line,
// a static server for a site on the loopback address, and Debian's Chromium,
// headless, through playwright-core (web/test/run.sh installs it into
// build/web/node).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const root = path.resolve(__dirname, '..');

// The sites named (BEFORE [AFTER], AFTER defaulting to build/web/site),
// each holding an index.html; else `usage` and exit 2.
function twoSites(named, usage) {
  const sites = named.map((s) => path.resolve(s));
  if (sites.length === 1) sites.push(path.join(root, 'build', 'web', 'site'));
  if (sites.length !== 2) {
    console.error(usage);
    process.exit(2);
  }
  for (const s of sites) {
    if (!fs.existsSync(path.join(s, 'index.html'))) {
      console.error('no site in ' + s);
      process.exit(2);
    }
  }
  return sites;
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
function serve(site) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(site, rel.endsWith('/') ? rel + 'index.html' : rel);
    if (!file.startsWith(site + path.sep)) return res.writeHead(403).end();
    fs.readFile(file, (err, body) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      });
      res.end(body);
    });
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

// The browser (CHROMIUM, else Debian's), each page to get a context of its own.
function launch() {
  const playwright = require(
    require.resolve('playwright-core', {
      paths: [
        path.join(root, 'build', 'web', 'node', 'node_modules'),
        ...(process.env.NODE_PATH || '').split(':'),
      ],
    }),
  );
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return playwright.chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: !isRoot, // the sandbox refuses to run as root
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
    ],
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

module.exports = { twoSites, serve, launch, median };
