import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  appForFile, outlet, reachTabs, readJson, rowCount, saveScreenshot, screen, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ then: reachTabs });

async function borrowingCount(page) {
  await tap(page, page.getByRole('radio', { name: 'Borrowing' }));
  return rowCount(page, 'viewOfItems');
}

test('the road of one borrow: from the closet tab to the borrowed item in the closet', async () => {
  const { app, browser, page } = session;
  const borrowedBefore = await borrowingCount(page);
  await saveScreenshot(page, '04-closet');

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await saveScreenshot(page, '05-browse');
  const tiles = page.locator('#window-layer [data-reuse="cell"]');
  assert.ok(await tiles.count() > 0, 'the grid shows tiles');
  const price = await tiles.first().locator('[data-outlet="productPrice"]').textContent();

  await tap(page, tiles.first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  const name = await outlet(page, 'itemDescrip').textContent();
  assert.ok(name.length > 0);
  assert.equal(await outlet(page, 'priceDetail').textContent(), price);
  assert.ok((await outlet(page, 'userName').textContent()).length > 0, 'the owner is named');
  await saveScreenshot(page, '06-item-detail');

  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  const alert = page.getByRole('alertdialog');
  await alert.waitFor();
  assert.equal(await alert.getByRole('heading').textContent(), 'You borrowed an item! Go check out your closet.');
  await saveScreenshot(page, '07-borrowed-alert');
  await tap(page, alert.getByRole('button', { name: 'Ok' }));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);

  // The document on disk carries the loan.
  const users = readJson(`${app.bundle}/search.json`);
  const wren = users.find((user) => user.user_ID === 123);
  assert.ok(wren.borrowed.some((item) => item.name === name), `${name} is among Wren's borrowed items`);

  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  assert.equal(await borrowingCount(page), borrowedBefore + 1);
  await saveScreenshot(page, '08-closet-borrowing');
  assert.deepEqual(browser.problems, []);
});
