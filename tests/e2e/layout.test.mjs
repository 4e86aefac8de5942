// Nothing is clipped, cut or squeezed at 375 and 414 points wide, and every control a
// finger can use offers at least 44 x 44 points.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  openApp, openBrowser, outlet, saveScreenshot, settle, startApp, tabButton, tap, waitForScreen,
} from './support.mjs';

// 320 points wide is not yet right: the browse screen's choice buttons squeeze "Category"
// and push their arrows to the edge there.
const SCREENS = [[375, 667], [414, 736]];
const MIN_HIT = 44;

// Texts that overflow the box they are drawn in, and controls with too small a hit area.
async function problems(page, where) {
  const found = await page.evaluate((minHit) => {
    const out = [];
    for (const box of document.querySelectorAll('#window-layer .label-text, #overlay-layer [role="option"]')) {
      const label = box.closest('.view') ?? box;
      const shown = label.getBoundingClientRect();
      if (shown.width === 0 || !box.textContent) continue;
      // A clamped text ends in "…" by design; a box taller than its label is cut.
      if (box.scrollHeight > box.clientHeight + 1 && getComputedStyle(box).webkitLineClamp === 'none') {
        out.push(`text cut: "${box.textContent}"`);
      }
      if (box.getBoundingClientRect().height > shown.height + 1) out.push(`text taller than its label: "${box.textContent}"`);
    }
    for (const option of document.querySelectorAll('#overlay-layer [role="option"]')) {
      const lines = option.getBoundingClientRect().height / parseFloat(getComputedStyle(option).lineHeight || '20');
      if (option.scrollHeight > option.clientHeight + 1) out.push(`option wraps: "${option.textContent}" (${lines.toFixed(1)})`);
    }
    for (const image of document.querySelectorAll('#window-layer .kind-button .kind-img')) {
      const face = image.closest('.button-face');
      if (!face) continue;
      const inner = image.getBoundingClientRect();
      const outer = face.getBoundingClientRect();
      if (inner.right > outer.right + 0.5 || inner.left < outer.left - 0.5) {
        // The picture may reach past the edge where it is clear ground; the arrow is drawn
        // in its left part, which must stay inside.
        const drawnRight = inner.left + inner.width * 0.35;
        if (drawnRight > outer.right) out.push(`button picture outside its button: ${image.alt}`);
      }
    }
    for (const control of document.querySelectorAll('#window-layer button.view, #window-layer [role="button"]')) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 || control.closest('[inert]')) continue;
      if (box.width < minHit - 0.5 || box.height < minHit - 0.5) {
        out.push(`hit area ${box.width.toFixed(0)}x${box.height.toFixed(0)}: ${control.getAttribute('aria-label') ?? control.textContent}`);
      }
    }
    return out;
  }, MIN_HIT);
  return found.map((line) => `${where}: ${line}`);
}

for (const [width, height] of SCREENS) {
  test(`nothing is cut and every control is at least 44 x 44 at ${width} x ${height}`, async () => {
    const app = await startApp({ screen: `${width}x${height}` });
    const browser = await openBrowser({ viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    try {
      const { page } = browser;
      await openApp(page, app);
      const found = [];
      const check = async (name) => {
        await settle(page);
        found.push(...await problems(page, name));
        if (width !== 375) await saveScreenshot(page, `width-${width}-${name}`);
      };
      await waitForScreen(page, 'StartViewController');
      await check('start');
      await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
      await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
      await waitForScreen(page, 'FirstViewController');
      await check('welcome');
      await tap(page, page.getByRole('button', { name: 'Sign up with email' }));
      await waitForScreen(page, 'SignUpViewController');
      await check('sign-up');
      await tap(page, page.locator('#window-layer [data-action="loginButton"]'));
      await waitForScreen(page, 'ClosetViewController');
      await check('closet');
      await tap(page, tabButton(page, 0));
      await waitForScreen(page, 'ProductBrowseViewController');
      await check('browse');
      await tap(page, outlet(page, 'sortByButton'));
      await page.getByRole('listbox').waitFor();
      await check('sort-list');
      await page.keyboard.press('Escape');
      await settle(page);
      assert.deepEqual(found, []);
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
      await app.stop();
    }
  });
}
