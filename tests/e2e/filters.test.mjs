// The filters sheet and its chips in a real browser at phone size: colour and a highest price
// leave only the matching tiles, a chip takes its filter off, "Clear all" takes every one off.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  PHONE, openApp, openBrowser, outlet, reachTabs, saveScreenshot, settle, startApp, tabButton, tap, waitForScreen,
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

const tilePrices = (page) =>
  page.locator('#window-layer [data-reuse="cell"] [data-outlet="productPrice"]').allTextContents();

test('red at up to $8 a day shows only matching tiles, and a chip takes a filter off', async () => {
  const { page } = browser;
  app = await startApp();
  await openApp(page, app);
  await reachTabs(page);
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: All Items');

  await tap(page, page.getByRole('button', { name: 'Filters', exact: true }));
  await tap(page, page.getByRole('button', { name: 'Red', exact: true }));
  const price = outlet(page, 'maxPriceField');
  await price.click();
  await price.fill('abc');
  await settle(page);
  await tap(page, page.getByRole('button', { name: 'Apply', exact: true }));
  assert.equal(await outlet(page, 'priceProblemLabel').textContent(), 'Enter a price in dollars, like 12 or 7.50.');
  await price.click();
  await price.fill('8');
  await settle(page);
  await saveScreenshot(page, '72-filters-sheet');
  await tap(page, page.getByRole('button', { name: 'Apply', exact: true }));

  // The shipped catalogue's red pieces at $8 or less: the flannel shirt ($7) and the running
  // shorts ($4); Wren's own closet is never listed.
  assert.deepEqual(await tilePrices(page), ['$4/day', '$7/day']);
  const chips = await outlet(page, 'activeFiltersView').getByRole('button').allTextContents();
  assert.deepEqual(chips, ['Red ×', 'Up to $8/day ×', 'Clear all']);
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: All Items');
  await saveScreenshot(page, '73-filtered-with-chips');

  await tap(page, page.getByRole('button', { name: 'Remove Red', exact: true }));
  const cheap = await tilePrices(page);
  assert.ok(cheap.length > 2, cheap.join(' '));
  assert.ok(cheap.every((text) => Number(text.slice(1, -4)) <= 8), cheap.join(' '));
  await tap(page, page.getByRole('button', { name: 'Clear all', exact: true }));
  assert.equal(await outlet(page, 'activeFiltersView').getByRole('button').count(), 0);
  assert.deepEqual(browser.problems, []);
});
