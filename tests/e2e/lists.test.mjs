// Lists keep their content and their place: after Back, after an alert, after a tab switch and
// after a reload, each list shows cells at the offset the app holds; a shorter list never
// stands past its end.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, appForFile, outlet, reachTabs, settle, tabButton, tap, waitForScreen, waitUntil,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

// Scrolls a list as a person would and waits until the app holds the new place.
async function scrollList(page, listOutlet, top) {
  await outlet(page, listOutlet).evaluate((element, y) => { element.scrollTop = y; }, top);
  await waitUntil(page, (name) => {
    const element = document.querySelector(`#window-layer [data-outlet="${name}"]`);
    return !!element && Math.abs(element.dataset.serverTop - element.scrollTop) < 1;
  }, listOutlet);
  await settle(page);
}

// Where the list stands in the page and in the app, and how many cells cover what is shown.
async function listPlace(page, listOutlet) {
  return outlet(page, listOutlet).evaluate((element) => {
    const view = element.getBoundingClientRect();
    const shown = [...element.querySelectorAll('[data-reuse]')].filter((cell) => {
      const box = cell.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom;
    });
    return {
      pageTop: element.scrollTop,
      appTop: Number(element.dataset.serverTop),
      maxTop: element.scrollHeight - element.clientHeight,
      cellsShown: shown.length,
    };
  });
}

async function assertShowsItsPlace(page, listOutlet, expectedTop, when) {
  const place = await listPlace(page, listOutlet);
  assert.ok(Math.abs(place.pageTop - expectedTop) < 1, `${when}: page at ${place.pageTop}, expected ${expectedTop} ${JSON.stringify(place)}`);
  assert.ok(Math.abs(place.appTop - expectedTop) < 1, `${when}: app at ${place.appTop}, expected ${expectedTop}`);
  assert.ok(place.cellsShown > 0, `${when}: cells are drawn at the place`);
}

test('the browse grid keeps its place after Back, an alert, a tab switch and a reload', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await scrollList(page, 'myCollectionView', 3000);
  const place = (await listPlace(page, 'myCollectionView')).appTop;
  assert.ok(place > 2000, `the grid scrolled (${place})`);

  const visibleTile = async () => {
    const cells = page.locator('#window-layer [data-outlet="myCollectionView"] [data-reuse]');
    for (let i = 0; i < await cells.count(); i += 1) {
      const box = await cells.nth(i).boundingBox();
      if (box && box.y > 150 && box.y + box.height < 600) return cells.nth(i);
    }
    throw new Error('no whole tile on screen');
  };

  // A click event, not a pointer click: the test driver would first scroll the tile into
  // full view, and the grid would no longer be where this test left it.
  const openTile = async () => {
    await (await visibleTile()).dispatchEvent('click');
    await waitForScreen(page, 'SearchItemDetailViewController');
  };

  await openTile();
  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertShowsItsPlace(page, 'myCollectionView', place, 'after Back');

  await openTile();
  await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Ok' }));
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertShowsItsPlace(page, 'myCollectionView', place, 'after the borrow alert');

  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertShowsItsPlace(page, 'myCollectionView', place, 'after a tab switch');

  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  await waitForScreen(page, 'ProductBrowseViewController');
  await assertShowsItsPlace(page, 'myCollectionView', place, 'after a reload');
  assert.deepEqual(browser.problems, []);
});

test('a shorter list brings its place back to its end', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await scrollList(page, 'myCollectionView', 100_000);
  await tap(page, outlet(page, 'categoryButton'));
  await tap(page, page.getByRole('option', { name: 'Skirts', exact: true }));
  const place = await listPlace(page, 'myCollectionView');
  assert.ok(place.appTop <= Math.max(place.maxTop, 0) + 1, `the app's place ${place.appTop} is within ${place.maxTop}`);
  assert.ok(place.cellsShown > 0, 'the skirts are drawn');

  await tap(page, outlet(page, 'categoryButton'));
  await tap(page, page.getByRole('option', { name: 'All items', exact: true }));
  assert.deepEqual(browser.problems, []);
});

test('the news table and the closet grid keep their place after Back', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await scrollList(page, 'myTableView', 600);
  const newsPlace = (await listPlace(page, 'myTableView')).appTop;
  assert.ok(newsPlace > 0, 'the feed is longer than the screen');
  await tap(page, page.locator('#window-layer [data-action="pressedSettings"]'));
  await waitForScreen(page, 'SettingsViewController');
  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'NewsViewController');
  await assertShowsItsPlace(page, 'myTableView', newsPlace, 'news after Back');

  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  await scrollList(page, 'viewOfItems', 100_000);
  const closetPlace = (await listPlace(page, 'viewOfItems')).appTop;
  await tap(page, outlet(page, 'uploadButton'));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
  await waitForScreen(page, 'CameraViewController');
  await tap(page, page.getByRole('button', { name: 'Exit' }));
  await waitForScreen(page, 'ClosetViewController');
  await assertShowsItsPlace(page, 'viewOfItems', closetPlace, 'closet after the camera');
  assert.deepEqual(browser.problems, []);
});
