// Every screen at phone and desktop size passes axe-core with no violation: names, roles,
// contrast, headings, focus order.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { DESKTOP, PHONE, outlet, settle, tabButton, tap, waitForScreen, withApp } from './support.mjs';

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Runs axe-core on the page as it is; answers one line per violation.
async function violations(page, where) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axeSource });
  await settle(page);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
  });
  return found.map((line) => `${where}: ${line}`);
}

// Visits every screen of the app, calling `check(name)` on each.
async function walk(page, check) {
  await waitForScreen(page, 'StartViewController');
  await check('start');
  await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
  await page.getByRole('alertdialog').waitFor();
  await check('contacts alert');
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(page, 'FirstViewController');
  await check('welcome');
  await tap(page, page.getByRole('button', { name: 'Continue with Facebook' }));
  await waitForScreen(page, 'ClosetViewController');
  await check('closet');

  await tap(page, outlet(page, 'uploadButton'));
  await page.getByRole('alertdialog').waitFor();
  await check('import sheet');
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Photo Library' }));
  await page.getByRole('dialog', { name: 'Photo Library' }).waitFor();
  await check('photo library');
  await tap(page, page.getByRole('button', { name: 'Cancel' }));
  await tap(page, outlet(page, 'uploadButton'));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
  await waitForScreen(page, 'CameraViewController');
  await check('camera');
  await tap(page, page.getByRole('button', { name: 'Take photo' }));
  await waitForScreen(page, 'AddItemViewController');
  await check('new item form');
  await tap(page, outlet(page, 'categoryButton'));
  await page.getByRole('listbox').waitFor();
  await check('category list');
  await page.keyboard.press('Escape');
  await settle(page);
  await tap(page, page.locator('#window-layer [data-nav="left"]'));
  await waitForScreen(page, 'ClosetViewController');

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await check('browse');
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  await check('item detail');
  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  await page.getByRole('alertdialog').waitFor();
  await check('borrowed alert');
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Ok' }));
  await waitForScreen(page, 'ProductBrowseViewController');

  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await check('news');
  await tap(page, page.locator('#window-layer [data-action="pressedSettings"]'));
  await waitForScreen(page, 'SettingsViewController');
  await check('settings');
}

for (const [size, device] of [['phone', PHONE], ['desktop', DESKTOP]]) {
  test(`axe-core finds nothing on any screen at ${size} size`, async () => {
    // Each size walks from the first screen, on an app of its own.
    await withApp({ device, bypassCSP: true }, async ({ browser, page }) => {
      const found = [];
      const headings = [];
      await walk(page, async (where) => {
        found.push(...await violations(page, where));
        headings.push(await page.getByRole('heading', { level: 1 }).count());
      });
      assert.deepEqual(found, []);
      assert.ok(headings.every((count) => count === 1), `one level-one heading per screen: ${headings}`);
      assert.deepEqual(browser.problems, []);
    });
  });
}
