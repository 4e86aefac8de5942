// Back plays its slide with a picture of the screen that leaves, a copy of its last drawing;
// where a person asked for reduced motion nothing plays (and the copy is not made at all).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PHONE, appForFile, reachTabs, screen, settle, tabButton, tap, waitForScreen } from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

for (const { reducedMotion, copied } of [
  { reducedMotion: 'no-preference', copied: true },
  { reducedMotion: 'reduce', copied: false },
]) {
  test(`Back ${copied ? 'slides a copy of the leaving screen away' : 'plays nothing'} with reduced motion "${reducedMotion}"`, async () => {
    const { browser, page } = session;
    await page.emulateMedia({ reducedMotion });
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
    await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
    await waitForScreen(page, 'SearchItemDetailViewController');
    // Whether a copy ever joined the screen, however soon it went again.
    await page.evaluate(() => {
      window.lendrobeLeavingSeen = false;
      new MutationObserver((changes) => {
        if (changes.some((change) => [...change.addedNodes].some((node) => node.classList?.contains('leaving')))) {
          window.lendrobeLeavingSeen = true;
        }
      }).observe(document.getElementById('window-layer'), { childList: true });
    });
    await page.goBack({ waitUntil: 'commit' });
    await waitForScreen(page, 'ProductBrowseViewController');
    await settle(page);
    assert.equal(await screen(page, 'SearchItemDetailViewController').count(), 0);
    assert.equal(await page.evaluate(() => window.lendrobeLeavingSeen), copied);
    assert.deepEqual(browser.problems, []);
  });
}
