// What a frame costs the page's script: the time inside each animation-frame
// callback (the game's whole frame: input, the frame's stages, drawing and
// the calls into WebGL), in headless Chromium with its CPU slowed down as a
// slow phone's is (4x and 6x), on a phone's screen held sideways (844 x 390
// CSS pixels at 3 device pixels each), in the menu left alone and in a timer
// match. Two sites are loaded in turn (A, B, A, B...) and printed side by
// side, each figure the median of every round's median frame.
//
// Usage: node bench/web_frames.cjs BEFORE_SITE [AFTER_SITE] [--runs N] [--seconds S]
//   AFTER_SITE defaults to build/web/site; S (default 4) is how long each
//   load is measured, after 3 s of settling. A site from before a change:
//   build the old commit's scripts/web.sh --no-test and give its build/web/site.
// Needs playwright-core (web/test/run.sh installs it into build/web/node) and
// Debian's chromium.
'use strict';
const { twoSites, serve, launch, median } = require('./web_page.cjs');

const USAGE = 'usage: node bench/web_frames.cjs BEFORE_SITE [AFTER_SITE] [--runs N] [--seconds S]';
const args = process.argv.slice(2);
let runs = 5;
let seconds = 4;
const named = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--seconds') seconds = Number(args[++i]);
  else named.push(args[i]);
}
if (!(runs > 0) || !(seconds > 0)) {
  console.error(USAGE);
  process.exit(2);
}
const sites = twoSites(named, USAGE);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const SCENES = [
  ['menu', 1],
  ['timer match', 2],
];
const THROTTLES = [4, 6];

// One load of a site in a scene: the median script time of its frames (ms)
// at the given slow-down, and how many frames that is.
async function frameCost(browser, base, scene, rate) {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  });
  await context.addInitScript(() => {
    window.__frameMs = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) =>
      raf((t) => {
        const t0 = performance.now();
        try {
          cb(t);
        } finally {
          window.__frameMs.push(performance.now() - t0);
        }
      });
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${base}/index.html?seed=1&scene=${scene}`);
  await page.waitForFunction(() => window.__frameMs.length > 10, null, { timeout: 60000 });
  await sleep(3000); // the scene's opening
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluate(() => {
    window.__frameMs = [];
  });
  await sleep(seconds * 1000);
  const ms = await page.evaluate(() => window.__frameMs);
  await context.close();
  return { ms: median(ms), frames: ms.length };
}

async function main() {
  const browser = await launch();
  const servers = await Promise.all(sites.map(serve));
  const bases = servers.map((s) => 'http://127.0.0.1:' + s.address().port);
  const rows = [];
  for (const [name, scene] of SCENES)
    for (const rate of THROTTLES) rows.push({ name, scene, rate, ms: [[], []], frames: [[], []] });
  try {
    await frameCost(browser, bases[0], 1, 1); // warms the browser itself up
    for (let r = 0; r < runs; r++) {
      for (const row of rows) {
        for (let k = 0; k < 2; k++) {
          const c = await frameCost(browser, bases[k], row.scene, row.rate);
          row.ms[k].push(c.ms);
          row.frames[k].push(c.frames);
        }
      }
    }
  } finally {
    await browser.close();
    servers.forEach((s) => s.close());
  }
  const col = (v) => String(v).padStart(14);
  console.log(
    `Script time of a frame (ms, the median frame of ${seconds} s; median of ${runs} loads each, ` +
      'the sites in turn), 844x390 CSS px at 3x, headless Chromium',
  );
  console.log(
    ''.padEnd(30) +
      col('before') +
      col('after') +
      col('after/before') +
      col('frames before') +
      col('frames after'),
  );
  for (const row of rows) {
    const a = median(row.ms[0]);
    const b = median(row.ms[1]);
    console.log(
      `${row.name}, ${row.rate}x CPU throttling`.padEnd(30) +
        col(a.toFixed(2)) +
        col(b.toFixed(2)) +
        col((b / a).toFixed(2)) +
        col(median(row.frames[0])) +
        col(median(row.frames[1])),
    );
  }
  console.log('before: ' + sites[0] + '\nafter:  ' + sites[1]);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
