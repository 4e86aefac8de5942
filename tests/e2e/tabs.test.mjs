import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  appForFile, outlet, reachTabs, saveScreenshot, screen, tabButton, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ then: reachTabs });

test('the tabs switch screens and keep each one; settings open from the news feed', async () => {
  const { browser, page } = session;
  assert.equal(await tabButton(page, 1).getAttribute('aria-current'), 'true', 'the closet tab is shown first');

  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  assert.equal(await screen(page, 'ClosetViewController').count(), 0);
  assert.equal(await tabButton(page, 2).getAttribute('aria-current'), 'true');
  assert.equal(await tabButton(page, 1).getAttribute('aria-current'), null);
  assert.ok(await page.locator('#window-layer [data-reuse="cell"]').count() > 0, 'the feed has rows');
  await saveScreenshot(page, '17-news');

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await tap(page, await (async () => {
    await tap(page, outlet(page, 'categoryButton'));
    return page.getByRole('option', { name: 'Skirts', exact: true });
  })());
  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await outlet(page, 'showingLabel').textContent(), 'Showing: Skirts', 'the browse screen kept its state');

  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await tap(page, page.locator('#window-layer [data-action="pressedSettings"]'));
  await waitForScreen(page, 'SettingsViewController');
  await saveScreenshot(page, '18-settings');
  await tap(page, page.locator('#window-layer [data-nav="back"]'));
  await waitForScreen(page, 'NewsViewController');
  assert.deepEqual(browser.problems, []);
});

test('a tab switched back to is drawn on the page it left, not built again', async () => {
  const { browser, page } = session;
  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  const picture = outlet(page, 'profilePicture');
  await picture.evaluate((element) => { element.lendrobeMarked = true; });
  const source = await picture.getAttribute('src');
  const marked = () => picture.evaluate((element) => element.lendrobeMarked === true);

  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  assert.equal(await picture.count(), 0, 'the closet left the page');
  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  assert.equal(await picture.getAttribute('src'), source);
  assert.equal(await marked(), true, 'the picture is the element drawn before, not a new one loading again');

  // Two screens away, a screen is built afresh, and still drawn right.
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await tap(page, tabButton(page, 1));
  await waitForScreen(page, 'ClosetViewController');
  assert.equal(await picture.getAttribute('src'), source);
  assert.equal(await marked(), false);
  assert.deepEqual(browser.problems, []);
});
