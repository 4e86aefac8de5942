// Changing and deleting one's own listing in a real browser at phone size: Edit opens the form
// filled with the item, a changed price shows on the item's screen and again when it is opened
// from the closet; Delete asks first; a lent-out item's Delete cannot be pressed.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { beforeEach, test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, appForFile, outlet, reachTabs, readJson, saveScreenshot, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ device: PHONE, bypassCSP: true, then: reachTabs });

beforeEach(async () => {
  const { page } = session;
  // Each test starts on the closet's lending tab.
  while (await backButton(page).count()) await tap(page, backButton(page));
  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
});

function backButton(page) {
  return page.locator('#window-layer [data-nav="back"], #window-layer [data-nav="left"]');
}

function lendingCell(page, name) {
  return page.locator('#window-layer [data-reuse="lendingCell"]').filter({ hasText: name });
}

function wrensItem(id) {
  const users = readJson(join(session.app.bundle, 'search.json'));
  return users.find((user) => user.user_ID === 123).closet.find((item) => item.item_id === id);
}

async function openOwnItem(page, name) {
  await tap(page, lendingCell(page, name));
  await waitForScreen(page, 'BorrowedItemDetailViewController');
}

test('a changed price shows on the item screen and again from the closet', async () => {
  const { page } = session;
  await openOwnItem(page, 'White linen shirt');
  await tap(page, page.getByRole('button', { name: 'Edit', exact: true }));
  await waitForScreen(page, 'AddItemViewController');
  assert.equal(await outlet(page, 'Description').inputValue(), 'White linen shirt');
  assert.equal(await outlet(page, 'Price').inputValue(), '8');
  await outlet(page, 'Price').fill('9.50');
  assert.deepEqual(await axeViolations(page, 'edit form'), []);
  await saveScreenshot(page, '50-edit-item-form');
  await tap(page, page.getByRole('button', { name: 'Save', exact: true }));

  await waitForScreen(page, 'BorrowedItemDetailViewController');
  assert.equal(await outlet(page, 'priceDetail').textContent(), '$9.5/day');
  await saveScreenshot(page, '51-item-after-edit');
  const saved = wrensItem(1018);
  assert.equal(saved.price, 9.5);
  assert.equal(saved.name, 'White linen shirt');

  await tap(page, backButton(page));
  await openOwnItem(page, 'White linen shirt');
  assert.equal(await outlet(page, 'priceDetail').textContent(), '$9.5/day');
  assert.deepEqual(session.browser.problems, []);
});

test('delete asks first, and Cancel keeps the item', async () => {
  const { page } = session;
  await openOwnItem(page, 'Black slip dress');
  await tap(page, page.getByRole('button', { name: 'Delete', exact: true }));
  const dialog = page.getByRole('alertdialog');
  assert.equal(await dialog.getByRole('heading').textContent(), 'Delete this item?');
  assert.deepEqual(await axeViolations(page, 'delete confirmation'), []);
  await saveScreenshot(page, '52-delete-confirm');
  await tap(page, dialog.getByRole('button', { name: 'Cancel' }));
  assert.ok(wrensItem(1020), 'Cancel deletes nothing');

  await tap(page, page.getByRole('button', { name: 'Delete', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }));
  await waitForScreen(page, 'ClosetViewController');
  assert.equal(await lendingCell(page, 'Black slip dress').count(), 0);
  assert.equal(wrensItem(1020), undefined);
});

test('a lent-out item cannot be deleted until it is returned', async () => {
  const { page } = session;
  await openOwnItem(page, 'Blue denim skirt');
  const deleteButton = page.getByRole('button', { name: 'Delete', exact: true });
  assert.equal(await deleteButton.isDisabled(), true);
  assert.equal(await page.getByText('You can delete it once it is returned.').isVisible(), true);
  assert.deepEqual(await axeViolations(page, 'lent-out item'), []);
  await saveScreenshot(page, '53-lent-out-cannot-delete');
});

test('a description typed on several lines shows under the name', async () => {
  const { page } = session;
  await openOwnItem(page, 'Olive utility jacket');
  await tap(page, page.getByRole('button', { name: 'Edit', exact: true }));
  await waitForScreen(page, 'AddItemViewController');
  const description = page.getByRole('textbox', { name: 'Fabric, fit, condition, care' });
  await description.click();
  await page.keyboard.type('Waxed cotton, roomy pockets.');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Wipe clean.');
  assert.equal(await description.inputValue(), 'Waxed cotton, roomy pockets.\nWipe clean.', 'Return types a new line');
  await tap(page, page.getByRole('button', { name: 'Save', exact: true }));

  await waitForScreen(page, 'BorrowedItemDetailViewController');
  const shown = outlet(page, 'itemDetails');
  assert.equal(await shown.innerText(), 'Waxed cotton, roomy pockets.\nWipe clean.');
  const nameBox = await outlet(page, 'itemDescrip').boundingBox();
  const detailsBox = await shown.boundingBox();
  const sizeBox = await outlet(page, 'sizeDetail').boundingBox();
  assert.ok(detailsBox.y >= nameBox.y + nameBox.height - 1, 'below the name');
  assert.ok(sizeBox.y >= detailsBox.y + detailsBox.height - 1, 'above the size line');
  await saveScreenshot(page, '54-item-with-description');
  assert.equal(wrensItem(1021).description, 'Waxed cotton, roomy pockets.\nWipe clean.');
});
