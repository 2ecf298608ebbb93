// The installed game: the manifest and its icons, Chromium's install
// criteria, play with the network off after one visit, and a new build on the
// server replacing the one kept, whole or not at all. Runs on a copy of the
// site, served on an origin of its own, in a page of the given browser
// context; web/test/e2e.cjs calls it.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Width and height from a PNG's header, or null for anything else.
function pngSize(buf) {
  const magic = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (
    buf.length < 24 ||
    !buf.subarray(0, 8).equals(magic) ||
    buf.toString('latin1', 12, 16) !== 'IHDR'
  )
    return null;
  return [buf.readUInt32BE(16), buf.readUInt32BE(20)];
}

async function checkManifest(request, base, fail) {
  const res = await request.get(base + '/manifest.webmanifest');
  if (!res.ok()) fail('no manifest: HTTP ' + res.status());
  let m;
  try {
    m = JSON.parse(await res.text());
  } catch (e) {
    fail('the manifest is not JSON: ' + e.message);
  }
  const want = { display: 'fullscreen', orientation: 'landscape' };
  for (const [k, v] of Object.entries(want))
    if (m[k] !== v) fail(`manifest ${k} is ${m[k]}, not ${v}`);
  for (const k of ['name', 'short_name', 'start_url', 'theme_color', 'background_color'])
    if (typeof m[k] !== 'string' || !m[k]) fail('the manifest has no ' + k);
  if (!Array.isArray(m.icons) || !m.icons.length) fail('the manifest names no icons');
  const have = new Set();
  for (const icon of m.icons) {
    const got = await request.get(new URL(icon.src, base + '/manifest.webmanifest').href);
    if (!got.ok()) fail(`icon ${icon.src}: HTTP ${got.status()}`);
    const size = pngSize(await got.body());
    if (!size || icon.type !== 'image/png') fail(`icon ${icon.src} is not a PNG`);
    if (`${size[0]}x${size[1]}` !== icon.sizes)
      fail(`icon ${icon.src} is ${size.join('x')}, not ${icon.sizes}`);
    for (const p of (icon.purpose || 'any').split(' ')) have.add(p + ' ' + size[0]);
  }
  for (const need of ['any 192', 'any 512', 'maskable 512'])
    if (!have.has(need)) fail('the manifest has no ' + need + ' px icon');
}

// The page's service worker state, once it settles: its caches and build.
async function kept(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const keys = (await caches.keys()).filter((k) => k.startsWith('rally '));
    return { keys, controlled: !!navigator.serviceWorker.controller, active: reg.active.scriptURL };
  });
}

async function waitUntil(what, timeoutMs, probe, fail) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) fail('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Marks the copy's page as build `n` and stamps its service worker anew.
function rebuild(live, n, root) {
  const index = path.join(live, 'index.html');
  const html = fs.readFileSync(index, 'utf8').replace(/<meta name="rally-test-build"[^>]*>\n?/, '');
  fs.writeFileSync(
    index,
    html.replace('<head>', `<head>\n<meta name="rally-test-build" content="${n}">`),
  );
  execFileSync('python3', [
    path.join(root, 'web', 'stamp_site.py'),
    live,
    path.join(root, 'web', 'sw.js'),
  ]);
}

const pageBuild = (page) =>
  page.evaluate(
    () => (document.querySelector('meta[name="rally-test-build"]') || {}).content || 'first',
  );

async function checkInstalledGame({ context, site, serve, waitFor, trace, fail }) {
  const root = path.resolve(__dirname, '..', '..');
  const live = fs.mkdtempSync(path.join(os.tmpdir(), 'rally-site-'));
  fs.cpSync(site, live, { recursive: true });
  const server = await serve(live);
  const port = server.address().port;
  const base = 'http://127.0.0.1:' + port;
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const stamps = []; // the game's clock labels seen, for "it plays"
  try {
    await checkManifest(context.request, base, fail);
    const url = (scene) =>
      `${base}/index.html?seed=7&scene=${scene}&trace=${encodeURIComponent(trace)}`;
    await page.goto(url(1));
    await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1,
      60000,
      'the menu on the first visit',
    );
    const first = await waitUntil(
      'the service worker to take the page',
      30000,
      async () => {
        const k = await kept(page);
        return k.controlled && k.keys.length === 1 && k.keys;
      },
      fail,
    );

    const cdp = await context.newCDPSession(page);
    const { installabilityErrors: errs } = await cdp.send('Page.getInstallabilityErrors');
    if (errs.length) fail('not installable: ' + errs.map((e) => e.errorId).join(', '));

    // Offline: the browser's network off and the server gone. A timer match
    // straight away; its clock counts down.
    await context.setOffline(true);
    await new Promise((r) => {
      server.close(r);
      server.closeAllConnections();
    });
    await page.goto(url(2));
    await waitFor(page, (e) => e.event === 'scene' && e.index === 2, 30000, 'a match offline');
    await waitFor(
      page,
      (e) => {
        if (e.event === 'text' && /^\d+s$/.test(e.text)) stamps.push(e.text);
        return new Set(stamps).size >= 2;
      },
      10000,
      'the clock to run offline',
    );
    await context.setOffline(false);
    await new Promise((r) => server.listen(port, '127.0.0.1', r));

    // A new build: the visit after the one that finds it is all new.
    rebuild(live, 2, root);
    await page.goto(url(1));
    // Headless Chromium holds a scope's service-worker jobs for about a minute
    // after the first registration while the game runs in the page, so the
    // update may wait for that long before it starts.
    await waitUntil(
      'the new build to replace the old',
      90000,
      async () => {
        const k = await kept(page);
        return k.keys.length === 1 && k.keys[0] !== first[0] && k.controlled;
      },
      fail,
    );
    await page.goto(url(1));
    await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1,
      30000,
      'the menu of the new build',
    );
    if ((await pageBuild(page)) !== '2')
      fail('the page is not of the new build: ' + (await pageBuild(page)));
    const second = (await kept(page)).keys;

    // A server half way through an upload: the worker names build 3 but
    // index.html is another. The install fails and build 2 stays, whole.
    rebuild(live, 3, root);
    const index = path.join(live, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('content="3"', 'content="4"'));
    // The next start tries build 3, its worker refuses the mismatched file.
    const refused = page
      .waitForEvent('console', {
        predicate: (m) => /build was not taken/.test(m.text()),
        timeout: 30000,
      })
      .catch(() => fail('a build with a file of another was not refused'));
    await page.goto(url(1));
    await refused;
    await page.goto(url(1));
    await waitFor(
      page,
      (e) => e.event === 'scene' && e.index === 1,
      30000,
      'the menu after a failed update',
    );
    const after = (await kept(page)).keys;
    if ((await pageBuild(page)) !== '2' || after.join() !== second.join())
      fail(`a failed update changed the kept build: ${await pageBuild(page)}, ${after.join()}`);
    if (errors.length) fail('errors on the installed page: ' + errors.join(' | '));
    console.log(
      'installed game: manifest and icons, installable, plays offline, a new build ' +
        'replaces the kept one, a half-uploaded one is refused',
    );
  } finally {
    await context.setOffline(false).catch(() => {});
    await page.close().catch(() => {});
    server.close();
    fs.rmSync(live, { recursive: true, force: true });
  }
}

module.exports = { checkInstalledGame };
