// The borrow road with the keyboard alone (Tab, Enter, Space, Escape): focus starts at each
// new screen's heading, alerts keep focus inside, Escape cancels.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PHONE, appForFile, settle, waitForScreen } from './support.mjs';

const session = appForFile({ device: PHONE });

// Presses Tab until the focused element matches, at most `limit` times.
async function tabTo(page, matches, description, { limit = 40, argument } = {}) {
  for (let i = 0; i < limit; i += 1) {
    await page.keyboard.press('Tab');
    await settle(page);
    if (await page.evaluate(matches, argument)) return;
  }
  throw new Error(`Tab never reached ${description}`);
}

async function focusedText(page) {
  return page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? '');
}

test('the borrow road, keyboard only', async () => {
  const { browser, page } = session;
  await waitForScreen(page, 'StartViewController');
  await tabTo(page, () => document.activeElement?.getAttribute('aria-label') === 'Continue', 'Continue');
  await page.keyboard.press('Enter');
  await page.getByRole('alertdialog').waitFor();
  await settle(page);
  assert.ok(await page.evaluate(() => document.querySelector('[role="alertdialog"]').contains(document.activeElement)),
    'focus moves into the alert');
  for (let i = 0; i < 5; i += 1) await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.querySelector('[role="alertdialog"]').contains(document.activeElement)),
    'Tab stays inside the alert');
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal(await page.getByRole('alertdialog').count(), 0, 'Escape takes the cancel button');
  await waitForScreen(page, 'StartViewController');

  await tabTo(page, () => document.activeElement?.getAttribute('aria-label') === 'Continue', 'Continue');
  await page.keyboard.press('Space');
  await page.getByRole('alertdialog').waitFor();
  await settle(page);
  assert.equal(await focusedText(page), 'OK', 'the default button has focus');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'FirstViewController');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen-title', 'focus starts at the heading');

  await tabTo(page, () => document.activeElement?.getAttribute('aria-label') === 'Continue with Facebook', 'Facebook');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'ClosetViewController');
  await tabTo(page, () => document.activeElement?.dataset.outlet === 'buttons' && document.activeElement?.dataset.index === '0',
    'the browse tab');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'ProductBrowseViewController');

  // Past the cells drawn at first: Tab scrolls the grid and reaches rows that were not drawn.
  await tabTo(page, () => document.activeElement?.dataset.row === '0', 'the first tile');
  // Each tile is followed by its heart, a Tab stop of its own.
  const drawn = await page.evaluate(() => Math.max(...[...document.activeElement.parentElement.children]
    .filter((cell) => cell.dataset.row !== undefined).map((cell) => Number(cell.dataset.row))));
  await tabTo(page, (row) => Number(document.activeElement?.dataset.row) === row, 'a tile below the fold',
    { limit: 2 * (drawn + 3), argument: drawn + 1 });
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'SearchItemDetailViewController');
  await tabTo(page, () => document.activeElement?.getAttribute('aria-label') === 'Borrow', 'Borrow');
  await page.keyboard.press('Enter');
  await page.getByRole('alertdialog').waitFor();
  await settle(page);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.deepEqual(browser.problems, []);
});
