import assert from 'node:assert/strict';
import { test } from 'node:test';

import { appForFile, outlet, reachTabs, readJson, waitForScreen, writeJson } from './support.mjs';

const MARKUP_NAME = '<img src=x onerror=alert(1)>';

const session = appForFile({
  prepareBundle(bundle) {
    const users = readJson(`${bundle}/search.json`);
    const wren = users.find((user) => user.user_ID === 123);
    wren.closet[0].name = MARKUP_NAME;
    wren.owner = '<b>Wren</b> & co';
    writeJson(`${bundle}/search.json`, users);
  },
  then: reachTabs,
});

test('a document item named like markup shows as plain text', async () => {
  const { browser, page } = session;
  await waitForScreen(page, 'ClosetViewController');
  const firstName = page.locator('#window-layer [data-outlet="viewOfItems"] [data-row="0"] [data-outlet="itemName"]');
  assert.equal(await firstName.textContent(), MARKUP_NAME);
  assert.equal(await firstName.locator('*:not(.label-text)').count(), 0, 'no element was made from the text');
  assert.equal(await page.locator('img[src="x"]').count(), 0);
  assert.equal(await outlet(page, 'profileName').textContent(), '<b>Wren</b> & co');
  assert.equal(await page.locator('#window-layer b').count(), 0);
  assert.deepEqual(browser.problems, [], 'no script ran and no dialog opened');
});
