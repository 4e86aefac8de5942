// Typed text is never silently erased: a field holds as much as the app takes (the same limit
// on both sides, at least 1,000 characters of any script), and what it holds reaches the app.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, appForFile, appScreen, appText, outlet, reachTabs, settle, statusText, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

const TEXTS = [
  ['Latin', 'Long linen summer dress, lightly worn. '],
  ['emoji', '👗👚👖🧥'],
  ['Japanese', 'リネンのワンピース、'],
  ['Arabic with marks', 'فُسْتَانٌ صَيْفِيٌّ '],
];

// A text of at least 1,000 characters (code points) that fills the field to its limit.
function longText(piece, limit) {
  let text = '';
  while (text.length + piece.length <= limit) text += piece;
  return text;
}

test('the search field and the item description take their whole limit in any script', async () => {
  const { browser, page } = session;
  const { limits } = await appScreen(page);
  assert.ok(limits.textLength >= 2000, 'room for 1,000 characters written as two units each');

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  const search = outlet(page, 'searchFieldText');
  assert.equal(Number(await search.getAttribute('maxlength')), limits.textLength, 'the field shows the same limit');
  for (const [script, piece] of TEXTS) {
    const text = longText(piece, limits.textLength);
    assert.ok([...text].length >= 1000, `${script}: at least 1,000 characters`);
    await search.fill(text);
    await search.press('Enter');
    await settle(page);
    assert.equal(await appText(page, 'searchFieldText'), text, `${script}: the app holds the whole text`);
    assert.equal(await search.inputValue(), text, `${script}: the field still holds it`);
  }
  await search.fill('');
  await search.press('Enter');
  await settle(page);

  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  await tap(page, outlet(page, 'uploadButton'));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
  await waitForScreen(page, 'CameraViewController');
  await tap(page, page.getByRole('button', { name: 'Take photo' }));
  await waitForScreen(page, 'AddItemViewController');
  const description = outlet(page, 'Description');
  const text = longText(TEXTS[0][1], limits.textLength);
  await description.fill(text);
  await outlet(page, 'Price').click();
  await settle(page);
  assert.equal(await appText(page, 'Description'), text, 'a 2,000-character description arrives whole');
  assert.equal(await description.inputValue(), text);
  assert.equal(await outlet(page, 'Price').getAttribute('inputmode'), 'decimal', 'the price opens the decimal keypad');
  assert.equal(await statusText(page), '');
  assert.deepEqual(browser.problems, []);
});
