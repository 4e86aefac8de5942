// History in a real browser at phone size: the owner marks a lent item returned and the
// closet's History screen shows the loan with its dates and cost, under the totals.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  PHONE, openApp, openBrowser, outlet, reachTabs, readJson, saveScreenshot, startApp, tap, waitForScreen, writeJson,
} from './support.mjs';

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

test('a returned loan shows in the history with its cost', async () => {
  const { page } = browser;
  // Wren lends the denim skirt (1017, $6.5 a day) to Tamsin from the 16th.
  app = await startApp({
    today: '2026-12-19',
    prepareBundle: (bundle) => {
      const file = join(bundle, 'search.json');
      const users = readJson(file);
      for (const user of users) {
        for (const item of [...user.closet, ...user.borrowed]) {
          if (item.item_id === 1017) Object.assign(item, { from: '2026-12-16', due: '2026-12-26' });
        }
      }
      writeJson(file, users);
    },
  });
  await openApp(page, app);
  await reachTabs(page);

  await tap(page, page.locator('#window-layer [data-reuse="lendingCell"]').first());
  await waitForScreen(page, 'BorrowedItemDetailViewController');
  await tap(page, page.getByRole('button', { name: 'Mark returned', exact: true }));
  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'ClosetViewController');

  await tap(page, page.getByRole('button', { name: 'History', exact: true }));
  await waitForScreen(page, 'HistoryViewController');
  assert.equal(await outlet(page, 'lentTotalLabel').textContent(), 'Lent once, earned $19.5');
  const rows = page.locator('#window-layer [data-reuse="historyCell"]');
  assert.equal(await rows.count(), 1);
  assert.equal(await rows.first().locator('[data-outlet="loanName"]').textContent(), 'Blue denim skirt');
  assert.equal(await rows.first().locator('[data-outlet="loanLine"]').textContent(),
    'Lent to Tamsin B., 16 Dec 2026 to 19 Dec 2026');
  assert.equal(await rows.first().locator('[data-outlet="loanCost"]').textContent(), '3 days × $6.5/day = $19.5');
  await saveScreenshot(page, '77-history');

  const users = readJson(join(app.bundle, 'search.json'));
  assert.deepEqual(users.find((user) => user.user_ID === 104).history,
    [{ item_id: 1017, name: 'Blue denim skirt', role: 'borrowed', other: 123, from: '2026-12-16', to: '2026-12-19', price: 6.5 }]);
  assert.deepEqual(browser.problems, []);
});
