// Choosing how long to borrow, in a real browser at phone size: three days instead of ten,
// the total beside Borrow, and the borrower's own screen with the due date, the days left and
// the total. LENDROBE_TODAY sets the day the app lives in.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  PHONE, openApp, openBrowser, outlet, reachTabs, readJson, saveScreenshot, settle, startApp, tabButton, tap,
  waitForScreen,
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

test('borrowing for three days is due three days on and the borrower sees its cost', async () => {
  const { page } = browser;
  app = await startApp({ today: '2026-12-16' });
  await openApp(page, app);
  await reachTabs(page);

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill('flannel');
  await field.press('Enter');
  await settle(page);
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  assert.equal(await outlet(page, 'loanDaysLabel').textContent(), '10 days');
  assert.equal(await outlet(page, 'loanCostLabel').textContent(), '10 days × $7/day = $70');

  for (let tapCount = 0; tapCount < 7; tapCount += 1) await tap(page, outlet(page, 'fewerDaysButton'));
  assert.equal(await outlet(page, 'loanDaysLabel').textContent(), '3 days');
  assert.equal(await outlet(page, 'loanCostLabel').textContent(), '3 days × $7/day = $21');
  await saveScreenshot(page, '70-borrow-for-three-days');
  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  const alert = page.getByRole('alertdialog');
  assert.match(await alert.textContent(), /You borrowed an item! Go check out your closet\./);
  await tap(page, alert.getByRole('button', { name: 'Ok' }));

  const users = readJson(join(app.bundle, 'search.json'));
  const shirt = users.find((user) => user.user_ID === 101).closet.find((item) => item.item_id === 1002);
  assert.equal(shirt.due, '2026-12-19');
  assert.equal(shirt.from, '2026-12-16');

  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  await tap(page, page.getByRole('radio', { name: 'Borrowing' }));
  const cells = page.locator('#window-layer [data-reuse="borrowingCell"]');
  const dueLines = await cells.locator('[data-outlet="due_display"]').allTextContents();
  const row = dueLines.indexOf('Due in 3 days');
  assert.ok(row >= 0, dueLines.join(' | '));
  await tap(page, cells.nth(row));
  await waitForScreen(page, 'LentItemViewController');
  assert.equal(await outlet(page, 'dueDateDisplay').textContent(), 'Due back 19 Dec 2026');
  assert.equal(await outlet(page, 'daysLeft').textContent(), '3 days left');
  assert.equal(await outlet(page, 'loanCostDisplay').textContent(), '3 days × $7/day = $21');
  await saveScreenshot(page, '71-borrowed-due-date-and-total');
  assert.deepEqual(browser.problems, []);
});
