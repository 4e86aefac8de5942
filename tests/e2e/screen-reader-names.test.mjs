// What a screen reader hears, in a real browser at phone size: pictures are named by the item
// or the person, icon buttons by what they do, never by an asset's file name; the tab bar is a
// tab list with the shown tab selected; the heading is the title on screen; the form's warning
// is announced and names what is missing.

import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { imageLabel } from '../../web/names.mjs';
import {
  PHONE, outlet, reachTabs, shippedBundle, tabButton, tap, waitForScreen, withApp,
} from './support.mjs';

// Every asset's name, as a file and as the page would once have spoken it ("skirt blue denim").
function assetNames() {
  const names = new Set();
  const visit = (folder, prefix) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (entry.isDirectory()) {
        visit(join(folder, entry.name), `${prefix}${entry.name}/`);
        continue;
      }
      const base = entry.name.replace(/\.(png|jpe?g)$/i, '');
      for (const name of [base, `${prefix}${base}`, imageLabel(entry.name)]) names.add(name);
    }
  };
  visit(join(shippedBundle, 'Assets'), '');
  return names;
}

// The names of the pictures and buttons on the page.
function spokenNames(page) {
  return page.evaluate(() => {
    const named = [];
    for (const image of document.querySelectorAll('#window-layer img')) named.push(image.alt);
    for (const button of document.querySelectorAll('#window-layer button, #window-layer [role="button"]')) {
      named.push(button.getAttribute('aria-label') ?? button.textContent.trim());
    }
    return named.filter(Boolean);
  });
}

test('no picture or button is named by an asset, and the tabs, headings and warning say what they are', async () => {
  await withApp({ device: PHONE }, async ({ browser, page }) => {
    const assets = assetNames();
    const heard = [];
    const listen = async (where) => {
      for (const name of await spokenNames(page)) heard.push([where, name]);
    };
    await reachTabs(page);
    await listen('closet');

    const tabs = page.getByRole('tab');
    assert.deepEqual(await tabs.evaluateAll((all) => all.map((tab) => tab.getAttribute('aria-label'))),
      ['Browse', 'Closet', 'News']);
    // The tab list owns the three tabs (they stand among the other views on the page).
    const owned = await page.getByRole('tablist', { name: 'Tabs' }).getAttribute('aria-owns');
    assert.deepEqual(owned.split(' '), await tabs.evaluateAll((all) => all.map((tab) => tab.id)));
    assert.equal(await page.getByRole('tab', { name: 'Closet', selected: true }).count(), 1);
    assert.equal(await page.getByRole('button', { name: 'Add an item' }).count(), 1);
    assert.equal(await outlet(page, 'profilePicture').getAttribute('alt'), 'Wren A.');
    const firstTile = page.locator('#window-layer [data-reuse="lendingCell"] img').first();
    assert.match(await firstTile.getAttribute('alt'), /^Photo of /);

    await tap(page, page.locator('#window-layer [data-reuse="lendingCell"]').first());
    await waitForScreen(page, 'BorrowedItemDetailViewController');
    assert.equal(await page.getByRole('heading', { level: 1 }).textContent(), 'Your item', 'the title on screen');
    await listen('your item');
    await tap(page, page.locator('#window-layer [data-nav="back"]'));

    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
    assert.equal(await page.getByRole('tab', { name: 'Browse', selected: true }).count(), 1);
    await listen('browse');
    await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
    await waitForScreen(page, 'SearchItemDetailViewController');
    await listen('item');
    await tap(page, page.locator('#window-layer [data-nav="back"]'));

    await tap(page, tabButton(page, 2));
    await waitForScreen(page, 'NewsViewController');
    assert.equal(await page.getByRole('button', { name: 'Settings' }).count(), 1);
    await listen('news');

    await tap(page, tabButton(page, 1));
    await tap(page, outlet(page, 'uploadButton'));
    await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
    await tap(page, page.getByRole('button', { name: 'Take photo' }));
    await waitForScreen(page, 'AddItemViewController');
    await outlet(page, 'Price').fill('5');
    await tap(page, outlet(page, 'categoryButton'));
    await tap(page, page.getByRole('option', { name: 'Shirt', exact: true }));
    await tap(page, page.getByRole('button', { name: 'Save', exact: true }));
    assert.equal(await page.getByRole('alert').textContent(), 'Add a name and a size');
    await listen('form');

    // Exactly as the asset is called: "Settings" is a word a person says, "settings" a file.
    const assetNamed = heard.filter(([, name]) => assets.has(name));
    assert.deepEqual(assetNamed, [], 'names that are asset names');
    assert.deepEqual(browser.problems, []);
  });
});
