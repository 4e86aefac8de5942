// Events reach the app the same way whichever line carries them: the worker with shared memory
// (a cross-origin isolated page, as the host serves it), whose answer wakes the page's wait or,
// in a browser without that wait, is found by a tap spinning for it; or the page's own fetch (a
// page that cannot share memory: a phone on plain HTTP over Wi-Fi; a worker whose script could
// not be loaded).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, openBrowser, outlet, reachTabs, screen, settle, startApp, tabButton, tap, waitForScreen,
} from './support.mjs';

const LINES = [
  { name: 'through the event worker', isolated: true },
  { name: 'through the event worker, the tap spinning for its answer', isolated: true, withoutWaitAsync: true },
  { name: 'by the page\'s own fetch', isolated: false },
  { name: 'by the page\'s own fetch when the worker cannot be loaded', isolated: true, brokenWorker: true },
];

for (const { name, isolated, withoutWaitAsync = false, brokenWorker = false } of LINES) {
  test(`taps, typing, alerts and Back reach the app ${name}`, async () => {
    const app = await startApp();
    const browser = await openBrowser(PHONE);
    try {
      const { page } = browser;
      if (!isolated) {
        // The page without the embedder policy: no shared memory.
        await page.route((url) => url.pathname === '/', async (route) => {
          // (Asked of 127.0.0.1 by name: this process does not resolve names under localhost.)
          const url = new URL(route.request().url());
          const response = await route.fetch({
            url: `http://127.0.0.1:${url.port}${url.pathname}${url.search}`,
            headers: { ...route.request().headers(), host: url.host },
          });
          const headers = { ...response.headers() };
          delete headers['cross-origin-embedder-policy'];
          await route.fulfill({ response, headers });
        });
      }
      if (withoutWaitAsync) await page.addInitScript(() => { delete Atomics.waitAsync; });
      if (brokenWorker) {
        await page.route((url) => url.pathname.endsWith('/event-worker.mjs'),
          (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'Nothing here.' }));
      }
      const start = await fetch(app.url, { redirect: 'manual' });
      await page.goto(start.headers.get('location'));
      await page.waitForSelector('html[data-ready="true"]');
      assert.equal(await page.evaluate(() => crossOriginIsolated), isolated);
      await page.unrouteAll({ behavior: 'wait' });

      await reachTabs(page);
      await tap(page, tabButton(page, 0));
      await waitForScreen(page, 'ProductBrowseViewController');
      const search = outlet(page, 'searchFieldText');
      await search.click();
      await search.pressSequentially('dress');
      await search.press('Enter');
      await settle(page);
      const tiles = page.locator('#window-layer [data-reuse="cell"]');
      assert.ok(await tiles.count() > 0, 'the search found dresses');
      await tap(page, tiles.first());
      await waitForScreen(page, 'SearchItemDetailViewController');
      await page.goBack();
      await waitForScreen(page, 'ProductBrowseViewController');
      assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);
      assert.equal(await search.inputValue(), 'dress', 'the search kept its text');
      // (The missing worker's script is the one failed load the browser logs.)
      const problems = brokenWorker ? browser.problems.filter((problem) => !/404/.test(problem)) : browser.problems;
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
      await app.stop();
    }
  });
}
