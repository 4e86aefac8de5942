// The news tab's badge in a real browser at phone size: a loan due tomorrow is counted.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { PHONE, openApp, openBrowser, outlet, reachTabs, readJson, saveScreenshot, startApp, writeJson } from './support.mjs';

let browser;
let app;

before(async () => {
  browser = await openBrowser(PHONE);
});

after(async () => {
  await browser?.page.goto('about:blank');
  await app?.stop();
  await browser?.close();
});

test('a loan due tomorrow shows on the news tab', async () => {
  const { page } = browser;
  // Wren lends the denim skirt (1017) to Tamsin, due on the 26th.
  app = await startApp({
    today: '2026-12-25',
    prepareBundle: (bundle) => {
      const file = join(bundle, 'search.json');
      const users = readJson(file);
      for (const user of users) {
        for (const item of [...user.closet, ...user.borrowed]) if (item.item_id === 1017) item.due = '2026-12-26';
      }
      writeJson(file, users);
    },
  });
  await openApp(page, app);
  await reachTabs(page);
  const badge = outlet(page, 'newsBadge');
  assert.equal(await badge.textContent(), '1');
  assert.ok(await badge.isVisible());
  await saveScreenshot(page, '78-news-badge');
  assert.deepEqual(browser.problems, []);
});
