// Chromium's own trace of a few taps, to see where a tap's time goes between the finger and
// the frame: the page's main thread, the event worker, the browser's input and frames. Writes
// the trace (load it in the browser's performance panel) and prints, per tap, when the
// request left, the answer came, the page drew it and the frame after it ran
// (trace-taps.mjs). A profile to read, never a check.
//
//   node bench/page/tap-trace.mjs [--items 1000] [--tap sort|tab|open] [--taps 6] [--out trace.json]
//   taskset -c 4,5 node bench/page/tap-trace.mjs ...

import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import {
  PHONE, openBrowser, outlet, reachTabs, repoRoot, settle, startApp, tabButton, waitForScreen,
} from '../../tests/e2e/support.mjs';
import { summariseTaps } from './trace-taps.mjs';

const { values } = parseArgs({
  options: {
    items: { type: 'string', default: '1000' },
    tap: { type: 'string', default: 'sort' },
    taps: { type: 'string', default: '6' },
    out: { type: 'string', default: join(repoRoot, 'build', 'tap-trace.json') },
    // V8's sampling profile of the page as well (beside the trace, .cpuprofile): it slows the
    // page down several times over, so the trace's times are then not the page's.
    'cpu-profile': { type: 'boolean', default: false },
  },
});
const ITEMS = Number(values.items);
const buildDirectory = process.env.LENDROBE_BUILD_DIR ?? join(repoRoot, 'build');

const CATEGORIES = [
  'devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame',
  'blink.user_timing', 'toplevel', 'input', 'benchmark', 'cc', 'viz', 'renderer.scheduler', 'v8.execute', 'loading',
  'blink', 'scheduler', 'disabled-by-default-renderer.scheduler',
];

async function traced(page, body) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const finished = new Promise((done) => cdp.once('Tracing.tracingComplete', done));
  const profiling = values['cpu-profile'];
  if (profiling) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  }
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: CATEGORIES } });
  if (profiling) await cdp.send('Profiler.start');
  let profile = null;
  try {
    await body();
  } finally {
    if (profiling) ({ profile } = await cdp.send('Profiler.stop'));
    await cdp.send('Tracing.end');
    await finished;
  }
  return { events, profile };
}

async function oneTap(page) {
  if (values.tap === 'tab') {
    await tabButton(page, 1).tap();
    await waitForScreen(page, 'ClosetViewController');
    await settle(page);
    await tabButton(page, 0).tap();
    await waitForScreen(page, 'ProductBrowseViewController');
  } else if (values.tap === 'open') {
    await page.locator('#window-layer [data-reuse="cell"]').first().tap();
    await waitForScreen(page, 'SearchItemDetailViewController');
    await settle(page);
    await page.goBack();
    await waitForScreen(page, 'ProductBrowseViewController');
  } else {
    await outlet(page, 'sortByButton').tap();
    await settle(page);
    const options = page.getByRole('option');
    await options.first().waitFor();
    await options.nth(1 + Math.floor(Math.random() * 2)).tap();
  }
  await settle(page);
  await page.waitForTimeout(100);
}

const app = await startApp({
  keepOutput: false,
  prepareBundle(bundle) {
    const users = Math.max(8, Math.floor(ITEMS / 50));
    execFileSync(join(buildDirectory, 'tools', 'generate_documents'),
      ['--items', String(ITEMS), '--users', String(users), '--out', join(bundle, 'search.json')]);
  },
});
const browser = await openBrowser(PHONE);
try {
  const { page } = browser;
  const start = await fetch(app.url, { redirect: 'manual' });
  await page.goto(start.headers.get('location') ?? app.url, { timeout: 120_000 });
  await page.waitForSelector('html[data-ready="true"]', { timeout: 120_000 });
  await reachTabs(page);
  await tabButton(page, 0).tap();
  await waitForScreen(page, 'ProductBrowseViewController');
  await settle(page);
  // Marks in the trace where the page drew a new version and where the frame after it ended,
  // as tap-frames.mjs times them.
  await page.evaluate(() => {
    const root = document.documentElement;
    new MutationObserver(() => {
      performance.mark(`drawn ${root.dataset.version}`);
      requestAnimationFrame(() => {
        performance.mark('frame start');
        const channel = new MessageChannel();
        channel.port1.onmessage = () => performance.mark('frame done');
        channel.port2.postMessage(null);
      });
    }).observe(root, { attributes: true, attributeFilter: ['data-version'] });
  });
  const { events, profile } = await traced(page, async () => {
    for (let tap = 0; tap < Number(values.taps); tap += 1) await oneTap(page);
  });
  writeFileSync(values.out, JSON.stringify({ traceEvents: events }));
  if (profile) writeFileSync(values.out.replace(/\.json$/, '.cpuprofile'), JSON.stringify(profile));
  console.log(`${events.length} trace events in ${values.out}`);
  summariseTaps(events);
} finally {
  await browser.close();
  await app.stop();
}
