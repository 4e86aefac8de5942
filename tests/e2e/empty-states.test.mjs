// Empty places in a real browser at phone size: each says what it is in words a screen reader
// reads, offers the way on where there is one, and passes axe-core.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, outlet, reachTabs, readJson, saveScreenshot, settle, tabButton, tap, waitForScreen, withApp, writeJson,
} from './support.mjs';

// Wren (123) lends and borrows nothing; the others keep their closets, or lend nothing at all.
function emptyWren({ othersLend }) {
  return (bundle) => {
    const file = join(bundle, 'search.json');
    const users = readJson(file);
    for (const user of users) {
      if (user.user_ID === 123 || !othersLend) user.closet = [];
      user.borrowed = [];
    }
    writeJson(file, users);
  };
}

async function search(page, words) {
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill(words);
  await field.press('Enter');
  await settle(page);
}

test('an empty closet, an empty borrowing tab and a search that finds nothing each lead on', async () => {
  await withApp({ device: PHONE, bypassCSP: true, prepareBundle: emptyWren({ othersLend: true }) },
    async ({ browser, page }) => {
      const found = [];
      await reachTabs(page);
      assert.equal(await page.getByText('Nothing to lend yet. Tap the camera to add your first item.').isVisible(), true);
      await saveScreenshot(page, '55-empty-closet');
      found.push(...await axeViolations(page, 'empty lending tab'));

      await tap(page, page.getByRole('radio', { name: 'Borrowing' }));
      assert.equal(await page.getByText("You haven't borrowed anything yet.").isVisible(), true);
      found.push(...await axeViolations(page, 'empty borrowing tab'));
      await saveScreenshot(page, '56-nothing-borrowed');
      await tap(page, page.getByRole('button', { name: 'Browse items' }));
      await waitForScreen(page, 'ProductBrowseViewController');
      const tiles = page.locator('#window-layer [data-reuse="cell"]');
      const everything = await tiles.count();
      assert.ok(everything > 0, 'the browse tab shows what there is to borrow');

      await search(page, 'zebra');
      assert.equal(await tiles.count(), 0);
      assert.equal(await page.getByText('No items match "zebra"').isVisible(), true);
      found.push(...await axeViolations(page, 'search without matches'));
      await saveScreenshot(page, '57-no-items-match');
      await tap(page, page.getByRole('button', { name: 'Clear search and filters' }));
      assert.equal(await tiles.count(), everything, 'the whole list comes back');
      assert.equal(await outlet(page, 'searchFieldText').inputValue(), '');
      assert.equal(await page.getByText('No items match').count(), 0);

      await tap(page, tabButton(page, 2));
      await waitForScreen(page, 'NewsViewController');
      assert.equal(await page.getByText('No news yet.').isVisible(), true);
      found.push(...await axeViolations(page, 'empty news'));
      await saveScreenshot(page, '58-no-news');
      assert.deepEqual(found, []);
      assert.deepEqual(browser.problems, []);
    });
});

test('a catalogue nobody lends in says so and offers nothing to clear', async () => {
  await withApp({ device: PHONE, bypassCSP: true, prepareBundle: emptyWren({ othersLend: false }) },
    async ({ browser, page }) => {
      await reachTabs(page);
      await tap(page, tabButton(page, 0));
      await waitForScreen(page, 'ProductBrowseViewController');
      assert.equal(await page.getByText('No one nearby is lending yet.').isVisible(), true);
      assert.equal(await page.getByRole('button', { name: 'Clear search and filters' }).count(), 0);
      assert.deepEqual(await axeViolations(page, 'empty catalogue'), []);
      await saveScreenshot(page, '59-nobody-lending');
      assert.deepEqual(browser.problems, []);
    });
});
