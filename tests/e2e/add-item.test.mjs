import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { crc32 } from 'node:zlib';
import { beforeEach, test } from 'node:test';

import {
  appForFile, outlet, reachTabs, readJson, rowCount, samplePhotoPath, saveScreenshot, scrollToEnd, settle, tap,
  waitForScreen,
} from './support.mjs';

const session = appForFile({ then: reachTabs });

beforeEach(async () => {
  await waitForScreen(session.page, 'ClosetViewController');
});

// A PNG whose header claims `width` x `height` pixels (no pixel data follows).
function pngClaiming(width, height) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', header), chunk('IDAT', Buffer.alloc(0)),
    chunk('IEND', Buffer.alloc(0))]);
}

const REFUSED_FILES = [
  [{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a photo') },
    'That file is not a photo. Pick a JPEG or PNG image.'],
  [{ name: 'cut.jpg', mimeType: 'image/jpeg', buffer: Buffer.from('ffd8ffe0000000', 'hex') },
    'That photo cannot be opened. Pick another one.'],
  [{ name: 'huge.png', mimeType: 'image/png', buffer: pngClaiming(100_000, 100_000) },
    'That photo is too large. Pick a smaller one.'],
];

async function openImportSheet(page) {
  await tap(page, outlet(page, 'uploadButton'));
  const sheet = page.getByRole('alertdialog');
  await sheet.waitFor();
  assert.equal(await sheet.getByRole('heading').textContent(), 'Import Image');
  return sheet;
}

async function chooseFromList(page, buttonOutlet, text) {
  await tap(page, outlet(page, buttonOutlet));
  await tap(page, page.getByRole('option', { name: text, exact: true }));
}

async function fillForm(page, { description, price, category, size }) {
  await waitForScreen(page, 'AddItemViewController');
  await outlet(page, 'Description').fill(description);
  await outlet(page, 'Description').press('Enter');
  await outlet(page, 'Price').fill(price);
  await outlet(page, 'Price').press('Enter');
  await settle(page);
  await chooseFromList(page, 'categoryButton', category);
  await chooseFromList(page, 'sizeButton', size);
}

async function lastLendingItemName(page) {
  const count = await scrollToEnd(page, 'viewOfItems');
  const name = await page.locator(
    `#window-layer [data-outlet="viewOfItems"] [data-row="${count - 1}"] [data-outlet="itemName"]`).textContent();
  return { count, name };
}

test('adding an item through "Photo Library" with a real JPEG upload', async () => {
  const { app, browser, page } = session;
  const before = await rowCount(page, 'viewOfItems');
  const sheet = await openImportSheet(page);
  await saveScreenshot(page, '09-import-sheet');
  await tap(page, sheet.getByRole('button', { name: 'Photo Library' }));

  const picker = page.getByRole('dialog', { name: 'Photo Library' });
  await picker.waitFor();
  await saveScreenshot(page, '10-photo-library');
  const chooser = picker.locator('input[type="file"]');
  // Each refusal reads as a plain sentence, never the host's own words.
  for (const [file, sentence] of REFUSED_FILES) {
    await chooser.setInputFiles(file);
    await settle(page);
    assert.equal(await picker.getByRole('alert').textContent(), sentence, file.name);
    assert.equal(await picker.count(), 1, `${file.name}: the picker stays open after a refusal`);
  }

  await chooser.setInputFiles(samplePhotoPath('striped-tee-on-floor.jpg'));
  await fillForm(page, { description: 'Striped tee', price: '4.50', category: 'Shirt', size: 'M' });
  const photo = outlet(page, 'itemImageView');
  assert.match(await photo.getAttribute('src'), /^\/image\?id=px%3A/);
  assert.ok(await photo.evaluate((image) => image.complete && image.naturalWidth > 0), 'the photo shows');
  await saveScreenshot(page, '11-new-item-form');
  await tap(page, page.getByRole('button', { name: 'Save', exact: true }));

  await waitForScreen(page, 'ClosetViewController');
  const { count, name } = await lastLendingItemName(page);
  assert.equal(count, before + 1);
  assert.equal(name, 'Striped tee');
  assert.ok(readdirSync(app.documents).some((file) => file.startsWith('SavedImage')), 'the photo is saved');
  const wren = readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123);
  const added = wren.closet.at(-1);
  assert.equal(added.name, 'Striped tee');
  assert.equal(added.price, 4.5);
  assert.match(added.image, /^file:\/\//);
  await saveScreenshot(page, '12-closet-new-item');
  assert.deepEqual(browser.problems, []);
});

test('adding an item through "Camera"', async () => {
  const { browser, page } = session;
  const before = await rowCount(page, 'viewOfItems');
  const sheet = await openImportSheet(page);
  await tap(page, sheet.getByRole('button', { name: 'Camera' }));
  await waitForScreen(page, 'CameraViewController');
  await saveScreenshot(page, '13-camera');
  await tap(page, page.getByRole('button', { name: 'Take photo' }));
  // The shutter's one-second timer moves on by itself; the page hears of it through the stream.
  await fillForm(page, { description: 'Denim jacket', price: '12', category: 'Dress', size: 'L' });
  assert.equal(await outlet(page, 'itemImageView').getAttribute('alt'), 'Photo of the new item');
  await tap(page, page.getByRole('button', { name: 'Save', exact: true }));

  await waitForScreen(page, 'ClosetViewController');
  const { count, name } = await lastLendingItemName(page);
  assert.equal(count, before + 1);
  assert.equal(name, 'Denim jacket');
  assert.deepEqual(browser.problems, []);
});
