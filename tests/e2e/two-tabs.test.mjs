// Two tabs on one running app: taps, Back, Forward and reloads interleaved in both. Each tab
// follows the app's screen (the event stream tells it, its next answer or a reload at the
// latest); a tap aimed at a screen the other tab already changed is dropped quietly; nothing is
// done twice; the document stays whole.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  PHONE, appForFile, appScreen, outlet, reachTabs, readJson, screen, settle, shippedBundle, statusText, tabButton,
  tap, waitForScreen, waitUntil,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

// Texts of the host that must never reach a person.
const INTERNAL_TEXT = /\bUI[A-Z]\w+|no view \d+|is not visible|does nothing when tapped|an alert is open|not on screen/;

function wren(app) {
  return readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123);
}

// The tab draws the screen the app holds now (once the stream or an answer has told it): the
// same screens, the same alert; and it says nothing of its own.
async function assertShowsAppScreen(page, when) {
  await settle(page);
  const { version } = await appScreen(page);
  await waitUntil(page, (wanted) => Number(document.documentElement.dataset.version) >= wanted, version);
  await settle(page);
  const { tree } = await appScreen(page);
  const appScreens = [];
  const visit = (node) => {
    if (node.hidden) return;
    if (node.screen) appScreens.push(node.screen);
    (node.children ?? []).forEach(visit);
  };
  visit(tree.window);
  const pageScreens = await page.locator('#window-layer [data-screen]')
    .evaluateAll((elements) => elements.map((element) => element.dataset.screen));
  assert.deepEqual(pageScreens, appScreens, `${when}: the screens`);
  const alertTitle = await page.locator('[role="alertdialog"] h2').allTextContents();
  assert.deepEqual(alertTitle, tree.alert ? [tree.alert.title] : [], `${when}: the alert`);
  assert.equal(await statusText(page), '', `${when}: the status line`);
  assert.doesNotMatch(await page.locator('body').innerText(), INTERNAL_TEXT, `${when}: no internal text`);
}

async function assertBothShowAppScreen(pages, when) {
  for (const [index, page] of pages.entries()) await assertShowsAppScreen(page, `${when} (tab ${index + 1})`);
}

async function reload(page) {
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
}

// Clicks the same control in both tabs at once, as two people would. The elements are taken
// first: the click in one tab may change the screen under the other, whose click is then aimed
// at a screen that has gone, which is the case under test.
async function clickInBoth(pages, find) {
  const handles = await Promise.all(pages.map((page) => find(page).elementHandle()));
  await Promise.all(handles.map((handle) => handle.dispatchEvent('click')));
  await Promise.all(pages.map((page) => settle(page)));
}

test('two tabs take turns on one app', async () => {
  const { app, browser, page: first } = session;
  const second = await browser.newPage();
  // The same browser: the cookie the first tab got (under the session's own host name) lets
  // the second one in.
  await second.goto(new URL(first.url()).origin + '/');
  await second.waitForSelector('html[data-ready="true"]');
  const tabs = [first, second];
  await assertBothShowAppScreen(tabs, 'second tab opened');
  const borrowedBefore = wren(app).borrowed.length;
  const closetBefore = wren(app).closet.length;

  // One tab moves the app; the other follows.
  await tap(second, tabButton(second, 0));
  await assertBothShowAppScreen(tabs, 'browse tab chosen in the second tab');
  // A reload in one tab while the other opens an item.
  await Promise.all([reload(second), tap(first, first.locator('#window-layer [data-reuse="cell"]').first())]);
  await assertBothShowAppScreen(tabs, 'a reload and a tap at once');
  assert.equal(await screen(first, 'SearchItemDetailViewController').count(), 1);
  // The browser's Back in the tab that did not open the item.
  await second.goBack({ waitUntil: 'commit' });
  await waitForScreen(second, 'ProductBrowseViewController');
  await assertBothShowAppScreen(tabs, 'Back in the second tab');

  // Borrow pressed in both tabs at once: one borrow; the other tap meets the open alert.
  await tap(first, first.locator('#window-layer [data-reuse="cell"]').first());
  await assertBothShowAppScreen(tabs, 'an item opened');
  await clickInBoth(tabs, (page) => page.getByRole('button', { name: 'Borrow', exact: true }));
  await assertBothShowAppScreen(tabs, 'Borrow in both tabs');
  assert.equal(wren(app).borrowed.length, borrowedBefore + 1, 'one borrow, not two');
  await clickInBoth(tabs, (page) => page.getByRole('alertdialog').getByRole('button', { name: 'Ok' }));
  await assertBothShowAppScreen(tabs, 'Ok in both tabs');
  assert.equal(await screen(first, 'ProductBrowseViewController').count(), 1, 'one Ok, one pop');
  assert.equal(wren(app).borrowed.length, borrowedBefore + 1);
  await second.goForward({ waitUntil: 'commit' }).catch(() => {});
  await assertBothShowAppScreen(tabs, 'Forward in the second tab');
  assert.equal(await screen(second, 'SearchItemDetailViewController').count(), 0, 'Forward replays nothing');

  // The add-item form, filled in one tab, shown in the other after a reload, saved in both.
  await tap(first, tabButton(first, 1));
  await waitForScreen(first, 'ClosetViewController');
  await tap(first, outlet(first, 'uploadButton'));
  await tap(second, second.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
  await waitForScreen(second, 'CameraViewController');
  await tap(first, first.getByRole('button', { name: 'Take photo' }));
  await waitForScreen(first, 'AddItemViewController');
  await outlet(first, 'Description').fill('Wool scarf');
  await outlet(first, 'Price').fill('2');
  await outlet(first, 'Price').press('Enter');
  await settle(first);
  for (const [button, text] of [['categoryButton', 'Shirt'], ['sizeButton', 'M']]) {
    await tap(first, outlet(first, button));
    await tap(first, first.getByRole('option', { name: text, exact: true }));
  }
  await reload(second);
  await assertBothShowAppScreen(tabs, 'the form filled in');
  assert.equal(await outlet(second, 'Description').inputValue(), 'Wool scarf', 'the typed text shows in the other tab');
  await clickInBoth(tabs, (page) => page.getByRole('button', { name: 'Save', exact: true }));
  await assertBothShowAppScreen(tabs, 'Save in both tabs');
  assert.equal(await screen(first, 'ClosetViewController').count(), 1);
  assert.equal(wren(app).closet.length, closetBefore + 1, 'one item, not two');

  // Both reload at once.
  await Promise.all(tabs.map(reload));
  await assertBothShowAppScreen(tabs, 'both reloaded');

  // The document reads whole and holds every user and item it started with, plus the one added.
  const users = readJson(`${app.bundle}/search.json`);
  const shipped = readJson(`${shippedBundle}/search.json`);
  assert.deepEqual(users.map((user) => user.user_ID), shipped.map((user) => user.user_ID));
  assert.equal(users.flatMap((user) => user.closet).length, shipped.flatMap((user) => user.closet).length + 1);
  assert.equal(wren(app).closet.filter((item) => item.name === 'Wool scarf').length, 1);
  const borrowedIds = wren(app).borrowed.map((item) => item.item_id);
  assert.equal(new Set(borrowedIds).size, borrowedIds.length, 'no item borrowed twice');
  await second.close();
  assert.deepEqual(browser.problems, []);
});
