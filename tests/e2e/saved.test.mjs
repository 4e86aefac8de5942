// Saved items in a real browser at phone size: the heart on the item's screen saves it, its tile
// carries a heart, "Saved" shows only saved items, and the list is there after the app restarts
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
  assert.equal(await tiles(page).first().locator('[data-outlet="savedMark"]').textContent(), '♥');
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
