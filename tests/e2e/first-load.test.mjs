// The first load on a phone: what it costs (bytes, requests, redirects), and that the first
// screen is drawn before the fonts arrive and does not move when they do.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openBrowser, PHONE, startApp, waitUntil } from './support.mjs';

const FIRST_LOAD_BUDGET = 150 * 1024;

// Every answer of the load as the network saw it: address, status, type, bytes on the wire
// (headers included) and coding.
function watchNetwork(cdp) {
  const answers = new Map();
  const redirects = [];
  cdp.on('Network.requestWillBeSent', (event) => {
    if (event.redirectResponse) redirects.push(event.redirectResponse.url);
  });
  cdp.on('Network.responseReceived', (event) => {
    const headers = Object.fromEntries(Object.entries(event.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    answers.set(event.requestId, {
      url: new URL(event.response.url),
      status: event.response.status,
      type: event.type,
      coding: headers['content-encoding'] ?? '',
      contentType: headers['content-type'] ?? '',
      bytes: 0,
    });
  });
  cdp.on('Network.loadingFinished', (event) => {
    const answer = answers.get(event.requestId);
    if (answer) answer.bytes = event.encodedDataLength;
  });
  return { answers: () => [...answers.values()], redirects };
}

test('the first load is light: one redirect, compressed text, subset fonts, under 150 KiB before pictures', async () => {
  const app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const cdp = await browser.page.context().newCDPSession(browser.page);
    await cdp.send('Network.enable');
    const network = watchNetwork(cdp);
    await browser.page.goto(app.url);
    await browser.page.waitForSelector('html[data-ready="true"]');
    await browser.page.evaluate(() => document.fonts.ready.then(() => true));

    assert.deepEqual(network.redirects.length, 1, `redirects: ${network.redirects.join(', ')}`);
    assert.equal(new URL(browser.page.url()).search, '', 'the token left the address bar');

    const answers = network.answers().filter((a) => a.type !== 'EventSource');
    const report = answers.map((a) => `${a.status} ${a.type} ${a.bytes} ${a.coding} ${a.url.pathname}${a.url.search}`).join('\n');
    const beforePictures = answers.filter((a) => a.type !== 'Image').reduce((sum, a) => sum + a.bytes, 0);
    assert.ok(beforePictures < FIRST_LOAD_BUDGET, `first load ${beforePictures} bytes:\n${report}`);

    const seen = new Set();
    for (const answer of answers) {
      const address = answer.url.pathname + answer.url.search;
      // The tab's icon is the logo the screen shows: the browser asks for it once more, before
      // or after the picture, whichever comes first.
      if (answer.type !== 'Other') {
        assert.ok(!seen.has(address), `asked twice: ${address}\n${report}`);
        seen.add(address);
      }
      assert.ok(answer.status === 200 || (answer.type === 'Other' && answer.status === 304), `${answer.status} for ${address}`);
      // The page's own files (not the app's answers) come compressed when they are text.
      const text = /^(text\/|application\/json|application\/manifest)/.test(answer.contentType);
      if (text && !answer.url.pathname.startsWith('/api/') && answer.bytes > 1024) {
        assert.equal(answer.coding, 'gzip', `not compressed: ${address}`);
      }
    }
    const fonts = answers.filter((a) => a.type === 'Font');
    assert.ok(fonts.length > 0, `no font was loaded:\n${report}`);
    for (const font of fonts) {
      assert.match(font.url.pathname, /^\/c\/[0-9a-f]{16}\/fonts\/[A-Za-z-]+-latin\.woff2$/, 'only the common characters');
    }
    const scripts = answers.filter((a) => a.type === 'Script' || a.type === 'Stylesheet');
    for (const file of scripts) assert.match(file.url.pathname, /^\/c\/[0-9a-f]{16}\//, 'client files by hashed address');
  } finally {
    await browser.close();
    await app.stop();
  }
});

test('the first screen is drawn in the fallback font and does not move when the fonts arrive', async () => {
  const app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    // The fonts are held back until the first screen is drawn.
    let releaseFonts;
    const fontsHeld = new Promise((done) => { releaseFonts = done; });
    let heldFonts = 0;
    await page.route(/\.woff2$/, async (route) => {
      heldFonts += 1;
      await fontsHeld;
      await route.continue();
    });
    await page.addInitScript(() => {
      window.lendrobeShifts = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.lendrobeShifts.push(entry.value);
      }).observe({ type: 'layout-shift', buffered: true });
    });
    // Not to "load": that waits for the held fonts.
    await page.goto(app.url, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('html[data-ready="true"]');
    const before = await page.evaluate(() => ({
      loaded: [...document.fonts].filter((face) => face.status === 'loaded' && !face.family.includes(' on ')).length,
      boxes: [...document.querySelectorAll('#window-layer .label-text')].map((box) => {
        const range = document.createRange();
        range.selectNodeContents(box);
        const { x, y, width, height } = range.getBoundingClientRect();
        return { text: box.textContent, x, y, width, height };
      }),
    }));
    assert.ok(heldFonts > 0, 'the page asked for no font');
    assert.equal(before.loaded, 0, 'the screen waited for a font');
    const shown = before.boxes.find((box) => box.text && box.width > 0);
    assert.ok(shown, 'no text laid out before the fonts');
    // Laid out is not drawn: a font that blocks keeps its text invisible. The text's pixels
    // differ from those of the same place with the text hidden.
    // (Through the protocol: Playwright's own screenshot waits for the fonts.)
    const cdp = await page.context().newCDPSession(page);
    const clip = { x: shown.x, y: shown.y, width: shown.width, height: shown.height, scale: 1 };
    const snap = async () => (await cdp.send('Page.captureScreenshot', { format: 'png', clip })).data;
    const inked = await snap();
    await page.evaluate(() => { for (const box of document.querySelectorAll('#window-layer .label-text')) box.style.visibility = 'hidden'; });
    const blank = await snap();
    await page.evaluate(() => { for (const box of document.querySelectorAll('#window-layer .label-text')) box.style.visibility = ''; });
    assert.notEqual(inked, blank, `"${shown.text}" is not drawn while the fonts are on their way`);

    releaseFonts();
    await page.evaluate(() => document.fonts.ready.then(() => true));
    await waitUntil(page, () => [...document.fonts].some((face) => face.status === 'loaded' && face.family === 'LendrobeSystem'));
    const after = await page.evaluate(() => ({
      shifts: window.lendrobeShifts,
      boxes: [...document.querySelectorAll('#window-layer .label-text')].map((box) => {
        const range = document.createRange();
        range.selectNodeContents(box);
        const { x, y, width, height } = range.getBoundingClientRect();
        return { text: box.textContent, x, y, width, height };
      }),
    }));
    assert.deepEqual(after.shifts, [], 'layout shifts');
    // The texts keep their lines: the fallback has the real font's size and line metrics.
    assert.equal(after.boxes.length, before.boxes.length);
    after.boxes.forEach((box, i) => {
      const was = before.boxes[i];
      assert.equal(box.text, was.text);
      assert.ok(Math.abs(box.height - was.height) < 1, `"${box.text}" changed height: ${was.height} -> ${box.height}`);
      assert.ok(Math.abs(box.y - was.y) < 1, `"${box.text}" moved: ${was.y} -> ${box.y}`);
    });
  } finally {
    await browser.close();
    await app.stop();
  }
});
