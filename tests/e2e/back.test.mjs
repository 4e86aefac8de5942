// The browser's Back is the app's Back: it pops a pushed screen, closes an open drop-down,
// cancels an action sheet, and does nothing on a root screen; Forward replays nothing; a reload
// keeps it working.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, appForFile, outlet, reachTabs, screen, settle, statusText, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

async function browserBack(page) {
  await page.goBack({ waitUntil: 'commit' });
  await settle(page);
}

async function openFirstTile(page) {
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
}

test('Back pops the pushed screen and stays in the app; Forward replays nothing', async () => {
  const { browser, page } = session;
  const address = page.url();
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await openFirstTile(page);

  await browserBack(page);
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);
  assert.equal(page.url(), address, 'still the app');

  await page.goForward({ waitUntil: 'commit' }).catch(() => {});
  await settle(page);
  assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0, 'Forward does not open the item again');
  assert.equal(await screen(page, 'ProductBrowseViewController').count(), 1);
  assert.equal(await statusText(page), '');
  assert.deepEqual(browser.problems, []);
});

test('Back closes an open drop-down, then cancels an action sheet', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await tap(page, outlet(page, 'categoryButton'));
  await page.getByRole('listbox').waitFor();
  await browserBack(page);
  assert.equal(await page.getByRole('listbox').count(), 0);
  assert.equal(await screen(page, 'ProductBrowseViewController').count(), 1, 'the browse screen stays');

  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  await tap(page, outlet(page, 'uploadButton'));
  await page.getByRole('alertdialog').waitFor();
  await browserBack(page);
  assert.equal(await page.getByRole('alertdialog').count(), 0, 'the sheet is cancelled');
  assert.equal(await screen(page, 'ClosetViewController').count(), 1);
  assert.deepEqual(browser.problems, []);
});

test('after a reload, Back still pops the screen that was open', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await openFirstTile(page);
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  await waitForScreen(page, 'SearchItemDetailViewController');
  await browserBack(page);
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);
  assert.deepEqual(browser.problems, []);
});
