// Another person's app lends an item out while this phone shows it free: Borrow is checked
// again on the document as it is now and refused in plain words, and nothing is written.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  PHONE, appForFile, outlet, reachTabs, readJson, saveScreenshot, tabButton, tap, waitForScreen, writeJson,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs, today: '2026-12-16' });

test('a borrow of an item someone has just borrowed is refused, and the document is left as it is', async () => {
  const { app, browser, page } = session;
  const document = join(app.bundle, 'search.json');
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
  await waitForScreen(page, 'SearchItemDetailViewController');
  const name = await outlet(page, 'itemDescrip').textContent();
  const price = Number((await outlet(page, 'priceDetail').textContent()).replace(/[^0-9.]/g, ''));

  // The item on screen, in the document: free, someone else's, and the only one so named.
  const users = readJson(document);
  const matches = users.flatMap((user) => user.closet.filter((item) => item.name === name && item.price === price
    && !item.borrowed && item.owner !== 123));
  assert.equal(matches.length, 1, `one free item named ${name}`);
  const [shown] = matches;
  const borrower = users.find((user) => user.user_ID !== 123 && user.user_ID !== shown.owner);
  Object.assign(shown, { borrowed: true, borrowed_by: borrower.user_ID, due: '2026-12-23', from: '2026-12-16' });
  borrower.borrowed.push({ ...shown });
  writeJson(document, users);
  const written = readFileSync(document, 'utf8');

  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  const alert = page.getByRole('alertdialog');
  await alert.waitFor();
  assert.equal(await alert.getByRole('heading').textContent(), 'Someone has just borrowed this.');
  await saveScreenshot(page, '07b-someone-has-just-borrowed');
  await tap(page, alert.getByRole('button', { name: 'Ok' }));
  await waitForScreen(page, 'ProductBrowseViewController');

  assert.equal(readFileSync(document, 'utf8'), written, 'nothing written over the other app\'s change');
  assert.deepEqual(browser.problems, []);
});
