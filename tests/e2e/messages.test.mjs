// No internal message ever reaches a person: double taps and taps during a screen change are
// dropped quietly, a tap outside an open drop-down (or Escape) closes it, and the status line
// speaks only about the connection, without covering a control or taking its taps.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, appForFile, outlet, reachTabs, readJson, screen, settle, statusText, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({
  device: PHONE,
  async then(page) {
    await reachTabs(page);
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
  },
});

async function assertSilent(page, when) {
  await settle(page);
  assert.equal(await statusText(page), '', `${when}: the status line says nothing`);
}

test('a tap outside an open drop-down, or Escape, closes it and changes nothing', async () => {
  const { browser, page } = session;
  const listbox = page.getByRole('listbox');
  const before = await outlet(page, 'showingLabel').textContent();

  await tap(page, outlet(page, 'categoryButton'));
  await listbox.waitFor();
  await page.locator('.dropdown-backdrop').click({ position: { x: 30, y: 600 } });
  await settle(page);
  assert.equal(await listbox.count(), 0, 'an outside tap closes the list');
  await assertSilent(page, 'outside tap');

  await tap(page, outlet(page, 'sortByButton'));
  await listbox.waitFor();
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal(await listbox.count(), 0, 'Escape closes the list');
  await assertSilent(page, 'Escape');
  assert.equal(await outlet(page, 'showingLabel').textContent(), before);
  assert.deepEqual(browser.problems, []);
});

test('double taps on a tile, Borrow and Back do one thing each, quietly', async () => {
  const { app, browser, page } = session;
  const borrowedBefore = readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123).borrowed.length;

  await page.locator('#window-layer [data-reuse="cell"]').first().dblclick();
  await waitForScreen(page, 'SearchItemDetailViewController');
  await assertSilent(page, 'double tap on a tile');

  await page.getByRole('button', { name: 'Borrow', exact: true }).dblclick();
  const alert = page.getByRole('alertdialog');
  await alert.waitFor();
  await assertSilent(page, 'double tap on Borrow');
  await alert.getByRole('button', { name: 'Ok' }).dblclick();
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertSilent(page, 'double tap on Ok');
  const borrowedAfter = readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123).borrowed.length;
  assert.equal(borrowedAfter, borrowedBefore + 1, 'one borrow, not two');

  await tap(page, page.locator('#window-layer [data-reuse="cell"]').nth(1));
  await waitForScreen(page, 'SearchItemDetailViewController');
  await page.locator('#window-layer [data-nav="back"]').dblclick();
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertSilent(page, 'double tap on Back');
  assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);
  assert.deepEqual(browser.problems, []);
});

test('when the app stops, the status line says so in words and lets taps through', async () => {
  const { browser, page } = session;
  const stopped = session.app;
  session.app = null;
  await stopped.stop();
  // The stream notices at once; a tap finds nobody to answer.
  await tabButton(page, 1).click();
  await settle(page);
  assert.match(await statusText(page), /^(Reconnecting…|Lendrobe has stopped: start it again, then reload this page\.)$/);
  const status = await page.locator('#connection').boundingBox();
  const tabs = await tabButton(page, 2).boundingBox();
  assert.ok(status.y + status.height <= tabs.y, 'the status line lies clear of the tab bar');
  const takesTaps = await page.locator('#connection').evaluate((line) => getComputedStyle(line).pointerEvents !== 'none');
  assert.equal(takesTaps, false, 'taps go through the status line');
  // The stopped server makes the browser log failed loads; they are expected here.
  browser.problems.length = 0;
});
