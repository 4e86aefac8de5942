import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  appForFile, outlet, reachTabs, readJson, saveScreenshot, settle, shippedBundle, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({
  async then(page) {
    await reachTabs(page);
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
  },
});

// The prices of the tiles on screen, in grid order ("$12/day" -> 12, "$8.5/day" -> 8.5).
async function shownPrices(page) {
  const texts = await page.locator('#window-layer [data-reuse="cell"] [data-outlet="productPrice"]').allTextContents();
  return texts.map((text) => Number(/^\$(-?\d+(?:\.\d+)?)\/day$/.exec(text)?.[1]));
}

async function choose(page, buttonOutlet, text) {
  await tap(page, outlet(page, buttonOutlet));
  const option = page.getByRole('option', { name: text, exact: true });
  await option.waitFor();
  return option;
}

test('a search typed and submitted with Enter', async () => {
  const { page } = session;
  const search = outlet(page, 'searchFieldText');
  await search.click();
  await search.pressSequentially('dress');
  await settle(page);
  const whileTyping = await page.locator('#window-layer [data-reuse="cell"]').count();
  await search.press('Enter');
  await settle(page);
  const names = readJson(`${shippedBundle}/search.json`)
    .filter((user) => user.user_ID !== 123)
    .flatMap((user) => user.closet)
    .filter((item) => /dress/i.test(item.name));
  const tiles = await page.locator('#window-layer [data-reuse="cell"]').count();
  assert.ok(tiles > 0 && tiles <= names.length, `${tiles} tiles for ${names.length} dresses`);
  assert.ok(whileTyping >= tiles, 'nothing narrows before the search key');
  assert.equal(await search.evaluate((input) => document.activeElement === input), false, 'the keyboard goes away');
  await saveScreenshot(page, '14-search');

  await search.fill('');
  await search.press('Enter');
  await settle(page);
});

test('category, size and sort chosen from the drop-downs', async () => {
  const { browser, page } = session;
  const dresses = await choose(page, 'categoryButton', 'Dresses');
  await saveScreenshot(page, '15-category-list');
  await tap(page, dresses);
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: Dresses');
  assert.equal(await outlet(page, 'categoryButton').getAttribute('aria-label'), 'Dresses');

  await tap(page, await choose(page, 'filterButton', 'M'));
  assert.equal(await outlet(page, 'filterButton').getAttribute('aria-label'), 'M');
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: Dresses', 'size leaves the line alone');

  await tap(page, await choose(page, 'categoryButton', 'All items'));
  await tap(page, await choose(page, 'filterButton', 'All'));
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: All Items');

  await tap(page, await choose(page, 'sortByButton', 'Price: High to low'));
  const falling = await shownPrices(page);
  assert.ok(falling.length > 1);
  assert.deepEqual(falling, [...falling].sort((a, b) => b - a));
  await tap(page, await choose(page, 'sortByButton', 'Price: Low to high'));
  const rising = await shownPrices(page);
  assert.deepEqual(rising, [...rising].sort((a, b) => a - b));
  assert.equal(await outlet(page, 'sortByButton').getAttribute('aria-label'), 'Sort by', 'the sort title stays');
  await saveScreenshot(page, '16-browse-sorted');

  // A tap beside an open list closes it and changes nothing.
  await choose(page, 'sortByButton', 'Price: High to low');
  await page.locator('.dropdown-backdrop').click({ position: { x: 40, y: 620 } });
  await settle(page);
  assert.equal(await page.getByRole('listbox').count(), 0);
  assert.deepEqual(await shownPrices(page), rising);
  assert.deepEqual(browser.problems, []);
});
