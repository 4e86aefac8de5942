// An item's own words and photos on the screen a neighbour opens from the browse grid, in a real
// browser at phone size: the description under the name, nothing below it covered, and every
// photo whole, one at a time, with buttons that a pointer and a keyboard both press. The owner
// adds a description and two photos on the form and moves between them on the item's screen.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, outlet, readJson, reachTabs, samplePhotoPath, saveScreenshot, scrollToEnd, settle, tabButton, tap, waitForScreen, withApp,
  writeJson,
} from './support.mjs';

const JACKET_DESCRIPTION = 'Soft lambskin, a little big on the shoulders.\nWipe clean only.';

// Orla lends the jacket with a description and two more photos.
function describeJacket(bundle) {
  const file = join(bundle, 'search.json');
  const users = readJson(file);
  const jacket = users.find((user) => user.user_ID === 102).closet.find((item) => item.item_id === 1007);
  jacket.description = JACKET_DESCRIPTION;
  jacket.photos = ['jacket_grey_coat', 'shirt_blue'];
  writeJson(file, users);
}

// The picture the item's image view shows now.
async function shownPhoto(page) {
  return decodeURIComponent(await outlet(page, 'itemImage').getAttribute('src'));
}

async function searchFor(page, words) {
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill(words);
  await field.press('Enter');
  await settle(page);
}

function tile(page, name) {
  return page.locator('#window-layer [data-reuse="cell"]').filter({ has: page.getByRole('img', { name: `Photo of ${name}` }) });
}

test('a neighbour reads the description under the name of an item opened from browse', async () => {
  await withApp({ device: PHONE, bypassCSP: true, prepareBundle: describeJacket }, async ({ page }) => {
    await reachTabs(page);
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
    await searchFor(page, 'leather');
    await tap(page, tile(page, 'Black leather jacket'));
    await waitForScreen(page, 'SearchItemDetailViewController');

    const shown = outlet(page, 'itemDetails');
    assert.equal(await shown.innerText(), JACKET_DESCRIPTION);
    const nameBox = await outlet(page, 'itemDescrip').boundingBox();
    const detailsBox = await shown.boundingBox();
    const sizeBox = await outlet(page, 'itemSize').boundingBox();
    assert.ok(detailsBox.y >= nameBox.y + nameBox.height - 1, 'below the name');
    assert.ok(sizeBox.y >= detailsBox.y + detailsBox.height - 1, 'above the size line');
    const buttonBox = await outlet(page, 'borrowButton').boundingBox();
    assert.ok(buttonBox.y >= detailsBox.y + detailsBox.height, 'the button covers nothing');
    assert.deepEqual(await axeViolations(page, 'browse item with a description'), []);
    await saveScreenshot(page, '62-browse-item-with-description');

    const previous = page.getByRole('button', { name: 'Previous photo' });
    const next = page.getByRole('button', { name: 'Next photo' });
    const dots = outlet(page, 'photoDots');
    assert.match(await shownPhoto(page), /jacket_black|leather/);
    assert.equal(await previous.isDisabled(), true, 'nothing before the first');
    await tap(page, next);
    assert.match(await shownPhoto(page), /jacket_grey_coat/);
    assert.equal(await dots.getAttribute('aria-label'), 'Photo 2 of 3');
    await saveScreenshot(page, '63-browse-second-photo');
    await next.focus();
    await page.keyboard.press('Enter');
    await settle(page);
    assert.match(await shownPhoto(page), /shirt_blue/);
    assert.equal(await next.isDisabled(), true, 'nothing after the last');
    await previous.focus();
    await page.keyboard.press('Enter');
    await settle(page);
    assert.match(await shownPhoto(page), /jacket_grey_coat/);
    const picture = await outlet(page, 'itemImage').evaluate((element) => getComputedStyle(element).objectFit);
    assert.equal(picture, 'contain', 'the photo is shown whole');

    // The arrow keys, on the photo and on its buttons, stop at the last photo.
    await outlet(page, 'itemImage').focus();
    await page.keyboard.press('ArrowRight');
    await settle(page);
    assert.match(await shownPhoto(page), /shirt_blue/);
    await page.keyboard.press('ArrowRight');
    await settle(page);
    assert.match(await shownPhoto(page), /shirt_blue/, 'nothing after the last');
    await previous.focus();
    await page.keyboard.press('ArrowLeft');
    await settle(page);
    assert.match(await shownPhoto(page), /jacket_grey_coat/);

    // A sideways drag over the photo: to the right brings the one before; a short one is a tap.
    const box = await outlet(page, 'itemImage').boundingBox();
    const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    for (const [by, expected] of [[20, /jacket_grey_coat/], [120, /jacket_black|leather/]]) {
      await page.mouse.move(middle.x - by / 2, middle.y);
      await page.mouse.down();
      await page.mouse.move(middle.x + by / 2, middle.y + 5, { steps: 5 });
      await page.mouse.up();
      await settle(page);
      assert.match(await shownPhoto(page), expected, `a drag of ${by} points`);
    }
    // A finger swiping to the left brings the next one.
    const touch = await page.context().newCDPSession(page);
    const at = (x) => [{ x, y: middle.y }];
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(middle.x + 60) });
    for (const x of [middle.x + 20, middle.x - 20, middle.x - 60]) {
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x) });
    }
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await settle(page);
    assert.match(await shownPhoto(page), /jacket_grey_coat/);
    assert.equal(await dots.getAttribute('aria-label'), 'Photo 2 of 3');
  });
});

async function pickFromLibrary(page, file) {
  const picker = page.getByRole('dialog', { name: 'Photo Library' });
  await picker.waitFor();
  await picker.locator('input[type="file"]').setInputFiles(samplePhotoPath(file));
  await settle(page);
}

async function choose(page, buttonOutlet, text) {
  await tap(page, outlet(page, buttonOutlet));
  await tap(page, page.getByRole('option', { name: text, exact: true }));
}

test('the owner adds a description and two photos, then moves between them', async () => {
  await withApp({ device: PHONE, bypassCSP: true }, async ({ app, page }) => {
    await reachTabs(page);
    await tap(page, outlet(page, 'uploadButton'));
    await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Photo Library' }));
    await pickFromLibrary(page, 'wool-coat-on-hanger.jpg');
    await waitForScreen(page, 'AddItemViewController');
    await tap(page, page.getByRole('button', { name: 'Add photo', exact: true }));
    const sources = page.getByRole('alertdialog', { name: 'Add photo' });
    await sources.getByRole('button', { name: 'Camera' }).waitFor();
    await saveScreenshot(page, '67-form-add-photo-sources');
    await tap(page, sources.getByRole('button', { name: 'Photo Library' }));
    await pickFromLibrary(page, 'jeans-on-bed.jpg');
    const dots = outlet(page, 'photoDots');
    assert.equal(await dots.getAttribute('aria-label'), 'Photo 2 of 2', 'the added photo shows');
    await tap(page, page.getByRole('button', { name: 'Previous photo' }));
    assert.equal(await dots.getAttribute('aria-label'), 'Photo 1 of 2');

    await outlet(page, 'Description').fill('Wool coat');
    await outlet(page, 'Price').fill('7');
    await page.getByRole('textbox', { name: 'Fabric, fit, condition, care' }).fill('Heavy wool, lined.');
    await settle(page);
    await choose(page, 'categoryButton', 'Dress');
    await choose(page, 'sizeButton', 'L');
    assert.deepEqual(await axeViolations(page, 'form with two photos'), []);
    await saveScreenshot(page, '64-form-two-photos');
    await tap(page, page.getByRole('button', { name: 'Save', exact: true }));
    await waitForScreen(page, 'ClosetViewController');

    const wren = readJson(join(app.bundle, 'search.json')).find((user) => user.user_ID === 123);
    const coat = wren.closet.at(-1);
    assert.equal(coat.description, 'Heavy wool, lined.');
    assert.match(coat.image, /^file:\/\//);
    assert.equal(coat.photos.length, 1);
    assert.notEqual(coat.photos[0], coat.image);

    await scrollToEnd(page, 'viewOfItems');
    await tap(page, page.locator('#window-layer [data-reuse="lendingCell"]').filter({ hasText: 'Wool coat' }));
    await waitForScreen(page, 'BorrowedItemDetailViewController');
    assert.equal(await outlet(page, 'itemDetails').innerText(), 'Heavy wool, lined.');
    const first = await outlet(page, 'itemImage').getAttribute('src');
    await tap(page, page.getByRole('button', { name: 'Next photo' }));
    assert.notEqual(await outlet(page, 'itemImage').getAttribute('src'), first, 'the second photo shows');
    assert.equal(await outlet(page, 'photoDots').getAttribute('aria-label'), 'Photo 2 of 2');
    await saveScreenshot(page, '65-own-item-second-photo');
    await tap(page, page.getByRole('button', { name: 'Previous photo' }));
    assert.equal(await outlet(page, 'itemImage').getAttribute('src'), first);
  });
});
