// Saved items in a real browser at phone size: the heart on the item's screen saves it, its tile
// carries a heart that saves and forgets on the grid itself (by finger and by keyboard), "Saved" shows only saved items, and the list is there after the app restarts
// on the same bundle.

import assert from 'node:assert/strict';
import { cpSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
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

async function openBrowse(page, prepareBundle) {
  app = await startApp({ prepareBundle });
  await openApp(page, app);
  await reachTabs(page);
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
}

async function search(page, words) {
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill(words);
  await field.press('Enter');
  await settle(page);
}

const tiles = (page) => page.locator('#window-layer [data-reuse="cell"]');
const heart = (page, name) => page.getByRole('button', { name, exact: true });

test('a saved item shows under Saved, after a restart too', async () => {
  const { page } = browser;
  await openBrowse(page);
  await search(page, 'flannel');
  assert.equal(await tiles(page).count(), 1);
  await tap(page, tiles(page).first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  await tap(page, outlet(page, 'saveHeartButton'));
  assert.equal(await outlet(page, 'saveHeartButton').textContent(), '♥');
  await saveScreenshot(page, '76-item-saved');
  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await heart(page, 'Forget Red flannel shirt').textContent(), '♥');
  await saveScreenshot(page, '74-browse-hearts');

  const bundle = app.bundle;
  const users = readJson(join(bundle, 'search.json'));
  assert.deepEqual(users.find((user) => user.user_ID === 123).saved, [1002]);

  // The same bundle, a fresh app.
  const kept = mkdtempSync(join(tmpdir(), 'lendrobe-saved-'));
  cpSync(join(bundle, 'search.json'), join(kept, 'search.json'));
  await page.goto('about:blank');
  await app.stop();
  await openBrowse(page, (fresh) => cpSync(join(kept, 'search.json'), join(fresh, 'search.json')));
  await tap(page, page.getByRole('button', { name: 'Show only saved items', exact: true }));
  assert.equal(await tiles(page).count(), 1);
  assert.equal(await tiles(page).first().locator('[data-outlet="productPrice"]').textContent(), '$7/day');
  const chips = await outlet(page, 'activeFiltersView').getByRole('button').allTextContents();
  assert.deepEqual(chips, ['Saved ×', 'Clear all']);
  await saveScreenshot(page, '75-saved-only');

  await tap(page, tiles(page).first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  assert.equal(await outlet(page, 'saveHeartButton').textContent(), '♥');
  assert.deepEqual(browser.problems, []);
});

test('the heart on a tile saves and forgets without opening the item, by tap and by keyboard', async () => {
  const { page } = browser;
  await page.goto('about:blank');
  await app?.stop();
  await openBrowse(page);
  await search(page, 'flannel');
  const tile = tiles(page).first();
  await tap(page, heart(page, 'Save Red flannel shirt'));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await page.locator('#window-layer [data-screen="SearchItemDetailViewController"]').count(), 0,
    'the heart\'s tap does not open the item');
  assert.equal(await heart(page, 'Forget Red flannel shirt').textContent(), '♥');
  assert.deepEqual(readJson(join(app.bundle, 'search.json')).find((user) => user.user_ID === 123).saved, [1002]);
  // The heart is no control inside the tile: the tile holds no button.
  assert.equal(await tile.locator('button, [role="button"]').count(), 0);
  await saveScreenshot(page, '79-tile-heart');

  // By keyboard: the tile, then its heart, are two Tab stops.
  await tile.focus();
  await page.keyboard.press('Tab');
  await settle(page);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Forget Red flannel shirt');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal(await heart(page, 'Save Red flannel shirt').textContent(), '♡');
  const left = readJson(join(app.bundle, 'search.json')).find((user) => user.user_ID === 123).saved ?? [];
  assert.ok(!left.includes(1002), `forgotten, yet saved holds ${JSON.stringify(left)}`);
  await page.keyboard.press('Shift+Tab');
  await settle(page);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'SearchItemDetailViewController');
  assert.equal(await outlet(page, 'saveHeartButton').textContent(), '♡');
  assert.deepEqual(browser.problems, []);
});
