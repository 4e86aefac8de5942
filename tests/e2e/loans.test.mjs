// Loans that end, in a real browser at phone size: a borrow is due ten days later and the
// closet and the news count down to it when the app is opened three days on; an owner marks a
// lent item returned; an item out with someone else says so on the grid and on its screen.
// LENDROBE_TODAY (startApp's `today`) sets the day each app instance lives in.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
  openApp, openBrowser, outlet, reachTabs, readJson, saveScreenshot, scrollToEnd, settle, startApp, tabButton,
  tap, waitForScreen, writeJson,
} from './support.mjs';

let browser;
let app;

before(async () => {
  browser = await openBrowser();
});

afterEach(async () => {
  await closeApp();
});

after(async () => {
  await browser?.close();
});

// The page leaves before its app stops, so the app's event stream is never cut mid-way.
async function closeApp() {
  if (!app) return;
  await browser.page.goto('about:blank');
  await app.stop();
  app = undefined;
}

// Starts the app on `day` and walks into the tabs.
async function openOn(day, prepareBundle) {
  app = await startApp({ prepareBundle, today: day });
  await openApp(browser.page, app);
  await reachTabs(browser.page);
}

async function search(page, words) {
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill(words);
  await field.press('Enter');
  await settle(page);
}

function texts(page, reuse, name) {
  return page.locator(`#window-layer [data-reuse="${reuse}"] [data-outlet="${name}"]`).allTextContents();
}

async function newsMessages(page) {
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  return texts(page, 'cell', 'message');
}

test('a borrow is due in ten days, and three days later every screen says seven', async () => {
  const { page } = browser;
  await openOn('2026-12-16');
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await search(page, 'flannel');
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Ok' }));

  const document = readFileSync(join(app.bundle, 'search.json'), 'utf8');
  const users = JSON.parse(document);
  const shirt = users.find((user) => user.user_ID === 101).closet.find((item) => item.item_id === 1002);
  assert.equal(shirt.due, '2026-12-26');
  assert.deepEqual(users.find((user) => user.user_ID === 123).borrowed.at(-1), shirt);
  // The feed knows at once, without a restart.
  assert.ok((await newsMessages(page)).includes('You have 10 days left to return "Red flannel shirt" to Maya R.'));
  await closeApp();

  await openOn('2026-12-19', (bundle) => writeFileSync(join(bundle, 'search.json'), document));
  await tap(page, page.getByRole('radio', { name: 'Borrowing' }));
  await scrollToEnd(page, 'viewOfItems');
  const dueLines = await texts(page, 'borrowingCell', 'due_display');
  assert.ok(dueLines.includes('Due in 7 days'), dueLines.join(' | '));
  await saveScreenshot(page, '30-loan-due-in-7-days');
  assert.ok((await newsMessages(page)).includes('You have 7 days left to return "Red flannel shirt" to Maya R.'));
  await saveScreenshot(page, '31-news-7-days-left');
  assert.deepEqual(browser.problems, []);
});

test('the owner marks a lent item returned and the loan is gone everywhere', async () => {
  const { page } = browser;
  // Wren lends the denim skirt (1017) to Tamsin, due on the 26th.
  await openOn('2026-12-19', (bundle) => {
    const file = join(bundle, 'search.json');
    const users = readJson(file);
    for (const user of users) {
      for (const item of [...user.closet, ...user.borrowed]) if (item.item_id === 1017) item.due = '2026-12-26';
    }
    writeJson(file, users);
  });
  assert.equal((await texts(page, 'lendingCell', 'due_display'))[0], '7 days left');
  await saveScreenshot(page, '32-lending-7-days-left');

  await tap(page, page.locator('#window-layer [data-reuse="lendingCell"]').first());
  await waitForScreen(page, 'BorrowedItemDetailViewController');
  assert.equal(await outlet(page, 'userName').textContent(), 'Tamsin B.');
  await saveScreenshot(page, '33-lent-item-mark-returned');
  await tap(page, page.getByRole('button', { name: 'Mark returned', exact: true }));
  assert.equal(await outlet(page, 'distanceText').textContent(), 'Currently available');
  assert.equal(await outlet(page, 'userName').textContent(), 'Owned by you');
  assert.equal(await page.getByRole('button', { name: 'Mark returned' }).count(), 0, 'the button goes');
  await saveScreenshot(page, '34-returned');

  const users = readJson(join(app.bundle, 'search.json'));
  const skirt = users.find((user) => user.user_ID === 123).closet.find((item) => item.item_id === 1017);
  assert.equal(skirt.borrowed, false);
  assert.equal(skirt.borrowed_by, 0);
  assert.equal('due' in skirt, false);
  assert.deepEqual(users.find((user) => user.user_ID === 104).borrowed, []);

  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'ClosetViewController');
  assert.equal((await texts(page, 'lendingCell', 'due_display'))[0], 'Not borrowed');
  assert.ok(!(await newsMessages(page)).some((message) => message.includes('Blue denim skirt')));
  assert.deepEqual(browser.problems, []);
});

test('an item out with someone else is marked on the grid and cannot be borrowed', async () => {
  const { page } = browser;
  await openOn('2026-12-16');
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await search(page, 'bomber');
  const tile = page.locator('#window-layer [data-reuse="cell"]').first();
  assert.equal(await tile.locator('[data-outlet="productDistance"]').textContent(), 'Lent out');
  assert.equal(await tile.evaluate((element) => getComputedStyle(element).opacity), '0.5');
  await saveScreenshot(page, '35-grid-lent-out');

  await tap(page, tile);
  await waitForScreen(page, 'SearchItemDetailViewController');
  const button = page.getByRole('button', { name: 'Lent out', exact: true });
  assert.equal(await button.isDisabled(), true);
  // A button draws on its face, inside a hit area that may be larger than the face.
  assert.equal(await page.locator('#window-layer [data-outlet="borrowButton"]').evaluate(
    (element) => getComputedStyle(element.querySelector('.button-face') ?? element).opacity), '0.5');
  await saveScreenshot(page, '36-detail-lent-out');
  assert.deepEqual(browser.problems, []);
});
