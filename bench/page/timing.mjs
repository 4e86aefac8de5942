// The page's speed at phone size on the sample bundle, in Chromium: a tap to the next drawn
// screen, and a reload to the first drawn screen with where its time goes. A figure to report
// (bench/README.md), never a check.
//
//   node bench/page/timing.mjs [--taps 30] [--reloads 10]
//
// Uses build/lendrobe (or LENDROBE_BUILD_DIR / LENDROBE_BIN, as the browser tests do).

import { loadavg } from 'node:os';
import { parseArgs } from 'node:util';

import {
  PHONE, openApp, openBrowser, reachTabs, startApp, tabButton, waitForScreen,
} from '../../tests/e2e/support.mjs';

const { values } = parseArgs({ options: { taps: { type: 'string', default: '30' }, reloads: { type: 'string', default: '10' } } });
const TAPS = Number(values.taps);
const RELOADS = Number(values.reloads);

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function summary(list) {
  return `median ${median(list).toFixed(1)} ms (${Math.min(...list).toFixed(1)}–${Math.max(...list).toFixed(1)})`;
}

// Click to the frame after the page drew the answer (its version attribute changed).
async function timeTap(page, target) {
  const waiting = page.evaluate(() => new Promise((done) => {
    let started = 0;
    document.addEventListener('pointerdown', () => { started = performance.now(); }, { capture: true, once: true });
    const root = document.documentElement;
    const before = root.dataset.version;
    const observer = new MutationObserver(() => {
      if (root.dataset.version === before) return;
      observer.disconnect();
      requestAnimationFrame(() => done(performance.now() - started));
    });
    observer.observe(root, { attributes: true, attributeFilter: ['data-version'] });
  }));
  await target.click();
  return waiting;
}

// Where one reload's time went, from the browser's own timings.
async function timeReload(page) {
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  return page.evaluate(() => {
    const [navigation] = performance.getEntriesByType('navigation');
    const resources = performance.getEntriesByType('resource');
    const ended = (pattern) => Math.max(0, ...resources.filter((entry) => pattern.test(entry.name)).map((entry) => entry.responseEnd));
    return {
      html: navigation.responseEnd,
      scripts: ended(/\.mjs$/),
      styles: ended(/\.css$/),
      firstAnswer: ended(/\/api\/render$/),
      fonts: ended(/\/fonts\//),
      firstDraw: window.lendrobeFirstDrawMs,
    };
  });
}

const app = await startApp();
const browser = await openBrowser(PHONE);
try {
  const { page } = browser;
  await openApp(page, app);
  await reachTabs(page);
  const taps = [];
  for (let i = 0; i < TAPS; i += 1) {
    const index = i % 2 === 0 ? 0 : 1;
    taps.push(await timeTap(page, tabButton(page, index)));
    await waitForScreen(page, index === 0 ? 'ProductBrowseViewController' : 'ClosetViewController');
  }
  const reloads = [];
  for (let i = 0; i < RELOADS; i += 1) reloads.push(await timeReload(page));
  const part = (name) => summary(reloads.map((entry) => entry[name]));
  console.log(`load average ${loadavg().map((value) => value.toFixed(2)).join(', ')}`);
  console.log(`tap to the next drawn screen (${TAPS} taps): ${summary(taps)}`);
  console.log(`reload to the first drawn screen (${RELOADS} reloads): ${part('firstDraw')}`);
  for (const name of ['html', 'styles', 'scripts', 'firstAnswer', 'fonts']) console.log(`  ${name} ended: ${part(name)}`);
} finally {
  await browser.close();
  await app.stop();
}
