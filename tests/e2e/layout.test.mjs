// Nothing is clipped, cut or squeezed at 320, 375 and 414 points wide, and every control a
// finger can use offers at least 44 x 44 points.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { outlet, saveScreenshot, settle, tabButton, tap, waitForScreen, withApp } from './support.mjs';

const SCREENS = [[320, 568], [375, 667], [414, 736]];
const MIN_HIT = 44;

// Texts that overflow the box they are drawn in, and controls with too small a hit area.
async function problems(page, where) {
  const found = await page.evaluate((minHit) => {
    const out = [];
    for (const box of document.querySelectorAll('#window-layer .label-text, #overlay-layer [role="option"]')) {
      const label = box.closest('.view') ?? box;
      const shown = label.getBoundingClientRect();
      if (shown.width === 0 || !box.textContent) continue;
      // A clamped text ends in "…" by design, in a list's cells (an item's name); a screen's
      // own texts are whole. A box taller than its label is cut.
      if (box.scrollHeight > box.clientHeight + 1) {
        if (getComputedStyle(box).webkitLineClamp === 'none') out.push(`text cut: "${box.textContent}"`);
        else if (!box.closest('[data-reuse]')) out.push(`text ends in "…": "${box.textContent}"`);
      }
      if (box.getBoundingClientRect().height > shown.height + 1) out.push(`text taller than its label: "${box.textContent}"`);
    }
    // A list's options read on one line, whole, on the screen.
    const screenBox = document.getElementById('screen').getBoundingClientRect();
    for (const option of document.querySelectorAll('#overlay-layer [role="option"]')) {
      const range = document.createRange();
      range.selectNodeContents(option);
      const lines = new Set([...range.getClientRects()].map((line) => Math.round(line.top))).size;
      if (lines > 1) out.push(`option wraps: "${option.textContent}" (${lines} lines)`);
      if (option.scrollWidth > option.clientWidth + 1) out.push(`option cut: "${option.textContent}"`);
      const box = option.getBoundingClientRect();
      if (box.left < screenBox.left - 0.5 || box.right > screenBox.right + 0.5) {
        out.push(`option off the screen: "${option.textContent}"`);
      }
    }
    // A button's title is whole (never wrapped or ended in "…") and its text stands clear of
    // the border; its picture's ink (the choice arrow) too.
    const CLEAR = 2;
    for (const face of document.querySelectorAll('#window-layer .kind-button > .button-face')) {
      const outer = face.getBoundingClientRect();
      if (outer.width === 0) continue;
      const name = face.parentElement.getAttribute('aria-label');
      const inside = (box) => box.left >= outer.left + CLEAR - 0.01 && box.right <= outer.right - CLEAR + 0.01;
      for (const text of face.querySelectorAll('.label-text')) {
        if (!text.textContent) continue;
        if (text.scrollHeight > text.clientHeight + 1 || text.scrollWidth > text.clientWidth + 1) {
          out.push(`button title squeezed: "${text.textContent}"`);
        }
        const range = document.createRange();
        range.selectNodeContents(text);
        if (!inside(range.getBoundingClientRect())) out.push(`button title touches its edge: "${text.textContent}"`);
      }
      for (const image of face.querySelectorAll('img.kind-img')) {
        if (!image.complete || image.naturalWidth === 0) continue;
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
        let first = canvas.width;
        let last = -1;
        for (let i = 3; i < data.length; i += 4) {
          if (data[i] === 0) continue;
          const x = ((i - 3) / 4) % canvas.width;
          first = Math.min(first, x);
          last = Math.max(last, x);
        }
        if (last < 0) continue;
        // Drawn at its aspect inside the view (object-fit contain or fill: the same here).
        const shown = image.getBoundingClientRect();
        const scale = shown.width / canvas.width;
        const ink = { left: shown.left + first * scale, right: shown.left + (last + 1) * scale };
        if (!inside(ink)) out.push(`button picture's ink outside its button: ${name} (${image.alt})`);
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
    const device = { viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
    await withApp({ device, screen: `${width}x${height}` }, async ({ browser, page }) => {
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
      await tap(page, outlet(page, 'uploadButton'));
      await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
      await waitForScreen(page, 'CameraViewController');
      await tap(page, page.getByRole('button', { name: 'Take photo' }));
      await waitForScreen(page, 'AddItemViewController');
      await check('new-item');
      await tap(page, page.locator('#window-layer [data-nav="left"]'));
      await waitForScreen(page, 'ClosetViewController');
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
    });
  });
}
