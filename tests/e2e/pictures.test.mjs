// Pictures come at the size they are drawn (the host scales them to a width of a small set,
// the page names them all in srcset) and with their own proportions.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { appForFile, PHONE, reachTabs, tabButton, tap, waitForScreen, waitUntil } from './support.mjs';

const WIDTHS = [96, 192, 288, 384, 576, 768, 1152];
const session = appForFile({ device: PHONE, then: reachTabs });

test('the browse grid\'s pictures come at the width they are drawn at, in their own proportions', async () => {
  const { page, browser } = session;
  await tap(page, tabButton(page, 0));
  await waitForScreen(page, 'ProductBrowseViewController');
  const tiles = '#window-layer [data-reuse="cell"] img.kind-img[src]';
  await waitUntil(page, (selector) => {
    const images = [...document.querySelectorAll(selector)];
    return images.length > 0 && images.every((image) => image.complete && image.naturalWidth > 0);
  }, tiles);
  // (naturalWidth is corrected for the srcset's density: the picture's own pixels are counted
  // from its bytes.)
  const pictures = await page.evaluate((selector) => Promise.all([...document.querySelectorAll(selector)].map(async (image) => {
    const drawn = image.getBoundingClientRect();
    const bitmap = await createImageBitmap(await (await fetch(image.currentSrc)).blob());
    return { src: image.currentSrc, drawnWidth: drawn.width * devicePixelRatio, natural: [bitmap.width, bitmap.height] };
  })), tiles);
  assert.ok(pictures.length >= 2, 'the grid shows pictures');
  for (const picture of pictures) {
    const asked = Number(new URL(picture.src).searchParams.get('w'));
    assert.ok(WIDTHS.includes(asked), `not a scaled picture: ${picture.src}`);
    // Wide enough for the screen's pixels, and not more than the next width of the set.
    const enough = WIDTHS.find((width) => width >= picture.drawnWidth) ?? WIDTHS[WIDTHS.length - 1];
    assert.equal(asked, enough, `${picture.src} for ${picture.drawnWidth} device pixels`);
    assert.equal(picture.natural[0], asked, 'the picture has the width asked for');
    // The catalogue's pictures are 600 x 780: the scaled one keeps 600:780.
    assert.ok(Math.abs(picture.natural[1] - Math.round((asked * 780) / 600)) <= 1, `proportions ${picture.natural}`);
  }
  assert.deepEqual(browser.problems, []);
});
