// Loans between people who share the one document, in a real browser on a phone-sized screen.
// The other person's app is played by this test: it writes the document as that app saves it
// (a whole new file put in the old one's place) while Wren's app is open in the page. The page
// hears of the change through its event stream, without a tap.

import assert from 'node:assert/strict';
import { renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
  PHONE, openApp, openBrowser, outlet, reachTabs, readJson, saveScreenshot, startApp, tabButton, tap,
  waitForScreen,
} from './support.mjs';

const NOTICE = 'Updated \u2014 tap to see';

let browser;
let app;

before(async () => {
  browser = await openBrowser(PHONE);
});

afterEach(async () => {
  if (!app) return;
  await browser.page.goto('about:blank');
  await app.stop();
  app = undefined;
});

after(async () => {
  await browser?.close();
});

// Another person's app saves the document: `change` edits the users read from the file.
function saveFromOutside(change) {
  const file = join(app.bundle, 'search.json');
  const users = readJson(file);
  change(users);
  writeFileSync(`${file}.outside`, JSON.stringify(users, null, 2));
  renameSync(`${file}.outside`, file);
}

const entryOf = (users, id) => users.find((user) => user.user_ID === id);
const closetItemOf = (users, owner, id) => entryOf(users, owner).closet.find((item) => item.item_id === id);

// Wren's borrowing tab, and the yellow sundress (1001) she borrowed from Maya opened.
async function openTheSundress(page) {
  app = await startApp({ today: '2026-12-19' });
  await openApp(page, app);
  await reachTabs(page);
  await tap(page, page.getByRole('radio', { name: 'Borrowing' }));
  await tap(page, page.locator('#window-layer [data-reuse="borrowingCell"]').first());
  await waitForScreen(page, 'LentItemViewController');
  assert.equal(await outlet(page, 'itemDescrip').textContent(), 'Yellow sundress');
}

test("another person's change to the open item is told on the page, and a tap shows it", async () => {
  const { page } = browser;
  await openTheSundress(page);
  assert.equal(await page.getByRole('button', { name: NOTICE }).count(), 0);

  const description = 'Cotton, lined. Mended at the hem.';
  saveFromOutside((users) => {
    closetItemOf(users, 101, 1001).description = description;
    entryOf(users, 123).borrowed.find((item) => item.item_id === 1001).description = description;
  });
  const notice = page.getByRole('button', { name: NOTICE });
  await notice.waitFor({ state: 'visible', timeout: 5000 });
  assert.equal(await outlet(page, 'itemDetails').isVisible(), false, 'the screen waits for the tap');
  await saveScreenshot(page, '110-updated-tap-to-see');

  await tap(page, notice);
  assert.equal(await notice.count(), 0);
  assert.equal(await outlet(page, 'itemDetails').textContent(), description);
  await saveScreenshot(page, '111-updated-item-shown');
  assert.deepEqual(browser.problems, []);
});

test("the borrower says it is back, and the owner's confirmation in her app ends the loan", async () => {
  const { page } = browser;
  await openTheSundress(page);
  await saveScreenshot(page, '112-ive-returned-it');
  await tap(page, page.getByRole('button', { name: "I've returned it", exact: true }));
  assert.equal(await outlet(page, 'claimNote').textContent(), "Waiting for Maya R. to confirm it's back.");
  assert.equal(await page.getByRole('button', { name: "I've returned it" }).count(), 0);
  await saveScreenshot(page, '113-waiting-for-the-owner');

  const users = readJson(join(app.bundle, 'search.json'));
  assert.equal(closetItemOf(users, 101, 1001).return_claimed, true);
  assert.equal(entryOf(users, 123).borrowed.find((item) => item.item_id === 1001).return_claimed, true);

  // Maya confirms it in her app: the loan ends on both sides.
  saveFromOutside((all) => {
    const dress = closetItemOf(all, 101, 1001);
    dress.borrowed = false;
    dress.borrowed_by = 0;
    delete dress.return_claimed;
    const wren = entryOf(all, 123);
    wren.borrowed = wren.borrowed.filter((item) => item.item_id !== 1001);
  });
  const notice = page.getByRole('button', { name: NOTICE });
  await notice.waitFor({ state: 'visible', timeout: 5000 });
  await tap(page, notice);
  await waitForScreen(page, 'ClosetViewController');
  const names = await page.locator('#window-layer [data-reuse="borrowingCell"]').count();
  assert.equal(names, 2, 'the sundress is no longer borrowed');
  await saveScreenshot(page, '114-returned-back-on-the-closet');
  assert.deepEqual(browser.problems, []);
});

test("the owner's news asks her to confirm what the borrower said, and Confirm ends the loan; the browse item screen is told of a borrow", async () => {
  const { page } = browser;
  app = await startApp({ today: '2026-12-19' });
  await openApp(page, app);
  await reachTabs(page);
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');

  // Tamsin says, in her app, that Wren's denim skirt (1017) is back.
  saveFromOutside((users) => {
    closetItemOf(users, 123, 1017).return_claimed = true;
    entryOf(users, 104).borrowed.find((item) => item.item_id === 1017).return_claimed = true;
  });
  const notice = page.getByRole('button', { name: NOTICE });
  await notice.waitFor({ state: 'visible', timeout: 5000 });
  await saveScreenshot(page, '115-news-updated');
  await tap(page, notice);
  const messages = await page.locator('#window-layer [data-reuse="cell"] [data-outlet="message"]').allTextContents();
  assert.ok(messages.includes('Tamsin B. says "Blue denim skirt" is back'), messages.join(' | '));
  await saveScreenshot(page, '116-news-asks-to-confirm');

  await tap(page, page.getByRole('button', { name: 'Confirm Blue denim skirt is back' }));
  const after = await page.locator('#window-layer [data-reuse="cell"] [data-outlet="message"]').allTextContents();
  assert.equal(after.length, messages.length - 1);
  assert.ok(!after.some((message) => message.includes('Blue denim skirt')));
  const skirt = closetItemOf(readJson(join(app.bundle, 'search.json')), 123, 1017);
  assert.equal(skirt.borrowed, false);
  assert.equal('return_claimed' in skirt, false);
  await saveScreenshot(page, '117-confirmed');

  // On the browse tab, Maya's red flannel shirt (1002) is open to borrow when Tamsin's app
  // borrows it.
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill('flannel');
  await field.press('Enter');
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  assert.equal(await page.getByRole('button', { name: 'Borrow', exact: true }).isEnabled(), true);
  saveFromOutside((users) => {
    const shirt = closetItemOf(users, 101, 1002);
    Object.assign(shirt, { borrowed: true, borrowed_by: 104, due: '2026-12-29', from: '2026-12-19' });
    entryOf(users, 104).borrowed.push({ ...shirt });
  });
  await notice.waitFor({ state: 'visible', timeout: 5000 });
  await saveScreenshot(page, '118-browse-item-updated');
  await tap(page, notice);
  assert.equal(await page.getByRole('button', { name: 'Lent out' }).isDisabled(), true);
  await saveScreenshot(page, '119-browse-item-now-lent-out');
  assert.deepEqual(browser.problems, []);
});

