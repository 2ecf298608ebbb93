// The browser build's weight and start: each site's size gzipped (gzip -9,
// every file) and in brotli, and the time from the start of a first visit to the end of the
// first frame that draws on the game's canvas, in headless Chromium on the
// loopback address. Two sites
// are loaded in turn (A, B, A, B...) and printed side by side.
//
// Usage: node bench/web_bench.cjs BEFORE_SITE [AFTER_SITE] [--runs N]
//   AFTER_SITE defaults to build/web/site. A site from before a change: check
//   the old commit out in a worktree and run its scripts/web.sh --no-test.
// Needs playwright-core (web/test/run.sh installs it into build/web/node),
// Debian's chromium and brotli.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { twoSites, serve, launch, median } = require('./web_page.cjs');

const USAGE = 'usage: node bench/web_bench.cjs BEFORE_SITE [AFTER_SITE] [--runs N]';
const args = process.argv.slice(2);
let runs = 9;
const named = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else named.push(args[i]);
}
if (!(runs > 0)) {
  console.error(USAGE);
  process.exit(2);
}
const sites = twoSites(named, USAGE);

// Bytes of every file of the site compressed by `cmd`, summed, with the
// largest files' own; the compressed copies beside them (.gz, .br) are the
// same files, not counted again.
function compressedBytes(site, cmd, args) {
  const sizes = { total: 0 };
  const walk = (dir) => {
    for (const n of fs.readdirSync(dir).sort()) {
      const p = path.join(dir, n);
      if (fs.statSync(p).isDirectory()) walk(p);
      else if (!/\.(gz|br)$/.test(n)) {
        const b = execFileSync(cmd, [...args, p], { maxBuffer: 1 << 28 }).length;
        sizes.total += b;
        sizes[n] = b;
      }
    }
  };
  walk(site);
  return sizes;
}

// Milliseconds from the navigation's start to the end of the first frame the
// game draws: the first animation-frame callback (or, outside one, the first
// task) that issues a draw call to the canvas, WebGL or 2D. Callbacks that
// draw nothing (the loop's first turns, while the game still loads) do not
// count, nor does a clear alone.
async function firstFrame(browser, base) {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 },
    deviceScaleFactor: 2,
  });
  await context.addInitScript(() => {
    let drew = false;
    let inFrame = false;
    const done = () => {
      if (window.__firstFrame === undefined) window.__firstFrame = performance.now();
    };
    const watch = (proto, names) => {
      if (!proto) return;
      for (const name of names) {
        const f = proto[name];
        if (typeof f !== 'function') continue;
        proto[name] = function (...args) {
          if (!drew && !inFrame && window.__firstFrame === undefined) {
            // A draw outside an animation frame: its frame ends with this task.
            const ch = new MessageChannel();
            ch.port1.onmessage = done;
            ch.port2.postMessage(0);
          }
          drew = true;
          return f.apply(this, args);
        };
      }
    };
    watch(window.WebGLRenderingContext && WebGLRenderingContext.prototype, [
      'drawArrays',
      'drawElements',
    ]);
    watch(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype, [
      'drawArrays',
      'drawElements',
      'drawRangeElements',
      'drawArraysInstanced',
      'drawElementsInstanced',
    ]);
    watch(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype, [
      'drawImage',
      'putImageData',
      'fillRect',
      'fill',
      'stroke',
      'fillText',
      'strokeText',
    ]);
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) =>
      raf((t) => {
        drew = false;
        inFrame = true;
        try {
          cb(t);
        } finally {
          inFrame = false;
          if (drew) done();
        }
      });
  });
  const page = await context.newPage();
  await page.goto(base + '/index.html');
  await page.waitForFunction(() => window.__firstFrame !== undefined, null, { timeout: 60000 });
  const ms = await page.evaluate(() => window.__firstFrame);
  await context.close();
  return ms;
}

async function main() {
  const browser = await launch();
  const servers = await Promise.all(sites.map(serve));
  const bases = servers.map((s) => 'http://127.0.0.1:' + s.address().port);
  const times = [[], []];
  try {
    await firstFrame(browser, bases[0]); // warms the browser itself up
    for (let r = 0; r < runs; r++) {
      for (let k = 0; k < 2; k++) times[k].push(await firstFrame(browser, bases[k]));
    }
  } finally {
    await browser.close();
    servers.forEach((s) => s.close());
  }
  const gz = sites.map((s) => compressedBytes(s, 'gzip', ['-9c']));
  const br = sites.map((s) => compressedBytes(s, 'brotli', ['-q', '11', '-c']));
  const col = (v) => String(v === undefined ? '-' : v).padStart(14);
  console.log(''.padEnd(38) + col('before') + col('after'));
  console.log('site, bytes gzipped (gzip -9)'.padEnd(38) + col(gz[0].total) + col(gz[1].total));
  for (const f of ['rally.wasm', 'rally.js', 'rally.data'])
    console.log(`  ${f}, gzip -9`.padEnd(38) + col(gz[0][f]) + col(gz[1][f]));
  console.log('site, bytes in brotli (-q 11)'.padEnd(38) + col(br[0].total) + col(br[1].total));
  console.log(
    `first drawn frame, ms, median of ${runs}`.padEnd(38) +
      col(median(times[0]).toFixed(0)) +
      col(median(times[1]).toFixed(0)),
  );
  console.log(
    'first drawn frame, ms, fastest'.padEnd(38) +
      col(Math.min(...times[0]).toFixed(0)) +
      col(Math.min(...times[1]).toFixed(0)),
  );
  console.log('before: ' + sites[0] + '\nafter:  ' + sites[1]);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
