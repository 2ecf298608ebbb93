// Runs the page world_rebuild_web.sh built in headless Chromium, at 1x and 4x
// CPU throttling in turns, and prints microseconds a frame: a kept world and
// one built afresh each frame, and the online match's frame.
//   node bench/world_rebuild_web.cjs SITE_DIR [rounds]
'use strict';
const path = require('path');
const { serve, launch, until } = require(path.join(__dirname, '..', 'web', 'test', 'page.cjs'));

async function once(context, url, rate) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  let line = null;
  page.on('console', (m) => {
    if (m.text().startsWith('{')) line = JSON.parse(m.text());
  });
  await page.goto(url);
  await until('the page to print its times', 300000, () => line !== null);
  await page.close();
  return line;
}

(async () => {
  const site = process.argv[2];
  const rounds = Number(process.argv[3] || 3);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const { context, profile } = await launch({ width: 800, height: 600 }, 1);
  const sums = { 1: { kept: 0, rebuilt: 0, match: 0 }, 4: { kept: 0, rebuilt: 0, match: 0 } };
  try {
    for (let r = 0; r < rounds; ++r)
      for (const rate of [1, 4]) {
        const t = await once(context, url, rate);
        sums[rate].kept += t.keptMicros / rounds;
        sums[rate].rebuilt += t.rebuiltMicros / rounds;
        sums[rate].match += t.matchMicros / rounds;
      }
  } finally {
    await context.close();
    server.close();
    require('fs').rmSync(profile, { recursive: true, force: true });
  }
  console.log(`headless Chromium, means of ${rounds} runs of 6 turns of 4000 frames each\n`);
  console.log(
    '| CPU | kept world, stepped | built afresh, stepped | 8 frames again, built afresh | online match frame | 8 of them again |',
  );
  console.log('|---|---|---|---|---|---|');
  for (const rate of [1, 4]) {
    const s = sums[rate];
    console.log(
      `| ${rate === 1 ? 'not throttled' : rate + 'x throttled'} | ${s.kept.toFixed(1)} µs | ${s.rebuilt.toFixed(1)} µs | ` +
        `${((8 * s.rebuilt) / 1000).toFixed(2)} ms | ${s.match.toFixed(1)} µs | ${((8 * s.match) / 1000).toFixed(2)} ms |`,
    );
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
