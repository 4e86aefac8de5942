// An item's own words and photos on the screen a neighbour opens from the browse grid, in a real
// browser at phone size: the description under the name, nothing below it covered.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, outlet, readJson, reachTabs, saveScreenshot, settle, tabButton, tap, waitForScreen, withApp, writeJson,
} from './support.mjs';

const JACKET_DESCRIPTION = 'Soft lambskin, a little big on the shoulders.\nWipe clean only.';

// Orla lends the jacket with a description.
function describeJacket(bundle) {
  const file = join(bundle, 'search.json');
  const users = readJson(file);
  users.find((user) => user.user_ID === 102).closet.find((item) => item.item_id === 1007).description =
    JACKET_DESCRIPTION;
  writeJson(file, users);
}

async function searchFor(page, words) {
  const field = outlet(page, 'searchFieldText');
  await field.click();
  await field.fill(words);
  await field.press('Enter');
  await settle(page);
}

function tile(page, name) {
  return page.locator('#window-layer [data-reuse="cell"]').filter({ has: page.getByRole('img', { name: `Photo of ${name}` }) });
}

test('a neighbour reads the description under the name of an item opened from browse', async () => {
  await withApp({ device: PHONE, bypassCSP: true, prepareBundle: describeJacket }, async ({ page }) => {
    await reachTabs(page);
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
    await searchFor(page, 'leather');
    await tap(page, tile(page, 'Black leather jacket'));
    await waitForScreen(page, 'SearchItemDetailViewController');

    const shown = outlet(page, 'itemDetails');
    assert.equal(await shown.innerText(), JACKET_DESCRIPTION);
    const nameBox = await outlet(page, 'itemDescrip').boundingBox();
    const detailsBox = await shown.boundingBox();
    const sizeBox = await outlet(page, 'itemSize').boundingBox();
    assert.ok(detailsBox.y >= nameBox.y + nameBox.height - 1, 'below the name');
    assert.ok(sizeBox.y >= detailsBox.y + detailsBox.height - 1, 'above the size line');
    const buttonBox = await outlet(page, 'borrowButton').boundingBox();
    assert.ok(buttonBox.y >= detailsBox.y + detailsBox.height, 'the button covers nothing');
    assert.deepEqual(await axeViolations(page, 'browse item with a description'), []);
    await saveScreenshot(page, '62-browse-item-with-description');
  });
});
