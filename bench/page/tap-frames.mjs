// A tap to the frame that shows its answer, in Chromium at phone size, for the client of an
// earlier commit and the client of this tree, side by side in one run on the same app: a tab
// switch, opening an item, a sort and the borrow alert's "Ok", on generated catalogues.
// A figure to report (bench/README.md), never a check.
//
//   node bench/page/tap-frames.mjs [--sizes 1000,100000,1000000] [--rounds 20] [--big-rounds 6]
//                                  [--old <commit>] [--before-app <lendrobe binary>] [--out <file>]
//   taskset -c 0,1 node bench/page/tap-frames.mjs ...   (the app and the browser on 2 cores)
//
// With --before-app, both sides run this tree's client and the apps differ instead: the binary
// given ("before") beside this build's ("after"), to weigh a change of the app's own work.
//
// Each tap is a touch (touchstart, touchend: the browser makes the pointer events and the
// click). Two spans end at the same point, the end of the frame in which the page drew the
// answer (the first animation frame after the drawing, then a message posted from it, which
// runs once that frame's style, layout and paint are done):
// - input→frame starts at the pointerdown's own timestamp, the input's time as the browser
//   has it. It includes "input queued": the browser holds touch input until its next frame
//   begins, about a frame in which the page plays no part.
// - tap→frame starts when the page's click handler runs: the part the page decides, the
//   "next frame" goal. tap→drawn ends when the page has drawn the answer.
//
// The old client is the web/ folder of --old (default: the last commit before the page's
// first-load work), served to the page by the browser itself in place of the host's files
// while the page loads; the routes are removed before the first tap, so
// the taps of both clients travel alike. Under taskset, the app and the browser inherit its
// CPUs.

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import {
  PHONE, openBrowser, outlet, reachTabs, repoRoot, settle, startApp, tabButton, waitForScreen,
} from '../../tests/e2e/support.mjs';

const { values } = parseArgs({
  options: {
    sizes: { type: 'string', default: '1000,100000,1000000' },
    rounds: { type: 'string', default: '20' },
    'big-rounds': { type: 'string', default: '6' },
    old: { type: 'string', default: '687c646' },
    'before-app': { type: 'string' },
    out: { type: 'string' },
  },
});
const SIZES = values.sizes.split(',').map(Number);
const buildDirectory = process.env.LENDROBE_BUILD_DIR ?? join(repoRoot, 'build');

// The CPUs this process (and so the app and the browser) may run on.
function cpus() {
  const found = spawnSync('taskset', ['-c', '-p', String(process.pid)]).stdout?.toString().split(':').pop().trim();
  return found || 'all';
}

function percentile(list, share) {
  if (list.length === 0) return NaN;
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

// The web folder of a commit, in a temporary folder.
function clientOf(commit) {
  const directory = mkdtempSync(join(tmpdir(), 'lendrobe-old-client-'));
  const archive = execFileSync('git', ['-C', repoRoot, 'archive', '--format=tar', commit, 'web'], { maxBuffer: 1 << 28 });
  spawnSync('tar', ['-x', '-C', directory], { input: archive });
  return join(directory, 'web');
}

// The headers of the host's own answer to `url` (asked on 127.0.0.1 with the launch's name as
// Host: this process cannot resolve names under localhost as a browser does).
function hostHeaders(url) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port: url.port, path: url.pathname + url.search, headers: { Host: url.host } },
      (response) => {
        response.resume();
        resolve(Object.fromEntries(Object.entries(response.headers).map(([name, value]) => [name, Array.isArray(value) ? value.join('\n') : value])));
      });
    request.on('error', reject);
    request.end();
  });
}

// While the page loads, its own files come from `webDirectory` instead of the host.
async function serveClientFrom(page, webDirectory) {
  const { readFileSync, existsSync } = await import('node:fs');
  const types = { '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };
  await page.route((url) => {
    const path = url.pathname === '/' ? '/index.html' : url.pathname;
    const extension = path.slice(path.lastIndexOf('.'));
    return types[extension] && !path.includes('/', 1) && existsSync(join(webDirectory, path));
  }, async (route) => {
    const url = new URL(route.request().url());
    const path = url.pathname === '/' ? '/index.html' : url.pathname;
    const extension = path.slice(path.lastIndexOf('.'));
    // The document keeps the host's headers (the session cookie, the security policy); the
    // modules are the page's own, as the host's are (a worker's script must say so to run in a
    // cross-origin isolated page).
    const headers = path === '/index.html' ? await hostHeaders(url)
      : { 'cross-origin-embedder-policy': 'require-corp', 'cross-origin-resource-policy': 'same-origin' };
    await route.fulfill({
      status: 200,
      headers: { ...headers, 'content-type': types[extension], 'cache-control': 'no-store' },
      body: readFileSync(join(webDirectory, path)),
    });
  });
}

// Arms the page for one tap: answers the timings once the page drew a new version.
function armTap(page) {
  return page.evaluate(() => new Promise((done) => {
    const times = {};
    const root = document.documentElement;
    const before = root.dataset.version;
    document.addEventListener('pointerdown', (event) => { times.down = event.timeStamp; }, { capture: true, once: true });
    document.addEventListener('click', () => { times.handled = performance.now(); }, { capture: true, once: true });
    const observer = new MutationObserver(() => {
      if (root.dataset.version === before) return;
      observer.disconnect();
      times.drawn = performance.now();
      requestAnimationFrame((frameStart) => {
        times.frameStart = frameStart;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          times.frameDone = performance.now();
          done(times);
        };
        channel.port2.postMessage(null);
      });
    });
    observer.observe(root, { attributes: true, attributeFilter: ['data-version'] });
  }));
}

async function timeTap(page, locator, samples, name) {
  await locator.waitFor();
  const timing = armTap(page);
  await locator.tap();
  const t = await timing;
  (samples[name] ??= []).push({
    total: t.frameDone - t.down,
    queued: t.handled - t.down,
    fromHandled: t.frameDone - t.handled,
    drawn: t.drawn - t.handled,
  });
  await settle(page);
}

async function session(page, rounds, samples) {
  await tabButton(page, 0).tap();
  await waitForScreen(page, 'ProductBrowseViewController');
  const tiles = page.locator('#window-layer [data-reuse="cell"]');
  for (let round = 0; round < rounds; round += 1) {
    await timeTap(page, tabButton(page, 1), samples, 'tab switch');
    await waitForScreen(page, 'ClosetViewController');
    await timeTap(page, tabButton(page, 0), samples, 'tab switch');
    await waitForScreen(page, 'ProductBrowseViewController');

    await outlet(page, 'sortByButton').tap();
    await settle(page);
    const options = page.getByRole('option');
    await options.first().waitFor();
    await timeTap(page, options.nth((round + 1) % 3), samples, 'sort');

    // Tiles whose item can be borrowed: open one, borrow, time the alert's "Ok".
    for (let row = 0; row < 12; row += 1) {
      await timeTap(page, tiles.nth(row), samples, 'open item');
      await waitForScreen(page, 'SearchItemDetailViewController');
      const borrow = page.getByRole('button', { name: 'Borrow', exact: true });
      // Lent out (its Borrow is disabled), or one's own: back to the grid for the next tile.
      if (await borrow.count() === 0 || await borrow.isDisabled()) {
        await page.goBack();
        await waitForScreen(page, 'ProductBrowseViewController');
        await settle(page);
        continue;
      }
      await borrow.tap();
      const alert = page.getByRole('alertdialog');
      await alert.waitFor();
      const ok = alert.getByRole('button', { name: /^(Ok|OK)$/ });
      await timeTap(page, ok, samples, '"Ok"');
      await waitForScreen(page, 'ProductBrowseViewController');
      break;
    }
  }
}

async function measure(items, webDirectory, binary) {
  if (binary) process.env.LENDROBE_BIN = binary;
  else delete process.env.LENDROBE_BIN;
  const app = await startApp({
    keepOutput: false,
    prepareBundle(bundle) {
      if (items === 0) return;
      const users = Math.max(8, Math.floor(items / 50));
      execFileSync(join(buildDirectory, 'tools', 'generate_documents'),
        ['--items', String(items), '--users', String(users), '--out', join(bundle, 'search.json')]);
    },
  });
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    if (webDirectory) await serveClientFrom(page, webDirectory);
    // The launch's own name, where the page is answered (a route does not see the request a
    // redirect leads to).
    const start = await fetch(app.url, { redirect: 'manual' });
    await page.goto(start.headers.get('location') ?? app.url, { timeout: 120_000 });
    await page.waitForSelector('html[data-ready="true"]', { timeout: 120_000 });
    await page.unrouteAll({ behavior: 'wait' });
    // Which client the page runs: the host's names its files by their hashed addresses.
    const entry = await page.evaluate(() => document.querySelector('script[type="module"]')?.getAttribute('src') ?? '');
    if (entry.startsWith('/c/') === !!webDirectory) throw new Error(`the page runs the wrong client (${entry})`);
    await reachTabs(page);
    const samples = {};
    await session(page, items > 100000 ? Number(values['big-rounds']) : Number(values.rounds), samples);
    return samples;
  } finally {
    await browser.close();
    await app.stop();
  }
}

const beforeApp = values['before-app'];
const oldClient = beforeApp ? null : clientOf(values.old);
// [label, the client's web folder (null: this tree's), the app's binary (null: this build's)]
const sides = beforeApp ? [['before', null, beforeApp], ['after', null, null]] : [['old', oldClient, null], ['new', null, null]];
const rows = [];
try {
  const against = beforeApp ? `before app: ${beforeApp}` : `old client: web/ of ${values.old}`;
  console.log(`load average ${loadavg().map((v) => v.toFixed(2)).join(', ')}; ${against}; CPUs ${cpus()}`);
  console.log('| items | action | client | taps | input→frame median | p99 | input queued | tap→frame median | p99 | tap→drawn |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  for (const items of SIZES) {
    for (const [label, directory, binary] of sides) {
      const loadBefore = loadavg()[0];
      const samples = await measure(items, directory, binary);
      // The one-minute load average as this side began and ended: a busy machine's figures are
      // not comparable with a quiet one's.
      const load = [loadBefore, loadavg()[0]].map((v) => Number(v.toFixed(2)));
      console.log(`${items} items, ${label}: load average ${load.join(' → ')}`);
      for (const [action, list] of Object.entries(samples)) {
        const totals = list.map((s) => s.total);
        const handled = list.map((s) => s.fromHandled);
        const row = { items, action, client: label, taps: list.length, median: percentile(totals, 0.5), p99: percentile(totals, 0.99),
          queued: percentile(list.map((s) => s.queued), 0.5), handledMedian: percentile(handled, 0.5),
          handledP99: percentile(handled, 0.99), drawn: percentile(list.map((s) => s.drawn), 0.5), load,
          // Every tap's tap→frame, in the order taken.
          tapToFrame: handled.map((v) => Number(v.toFixed(2))),
          tapToDrawn: list.map((s) => Number(s.drawn.toFixed(2))) };
        rows.push(row);
        console.log(`| ${items} | ${action} | ${label} | ${row.taps} | ${row.median.toFixed(1)} | ${row.p99.toFixed(1)} | ${row.queued.toFixed(1)} | ${row.handledMedian.toFixed(1)} | ${row.handledP99.toFixed(1)} | ${row.drawn.toFixed(1)} |`);
      }
    }
  }
} finally {
  if (oldClient) rmSync(join(oldClient, '..'), { recursive: true, force: true });
}
const out = join(repoRoot, 'bench', 'data');
mkdirSync(out, { recursive: true });
writeFileSync(resolve(out, values.out ?? 'tap-frames.json'), `${JSON.stringify(rows, null, 2)}\n`);
