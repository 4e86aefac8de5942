// The page as an app on the home screen: its manifest and icons, the service worker that keeps
// its shell and nothing of a person's, and the page it shows when the app cannot be reached.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  openApp, openBrowser, PHONE, reachTabs, settle, startApp, tabButton, waitForScreen, waitUntil,
} from './support.mjs';

async function workerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await waitUntil(page, () => !!navigator.serviceWorker.controller || document.readyState === 'complete');
}

// Every address the service worker's caches hold.
function cachedAddresses(page) {
  return page.evaluate(async () => {
    const out = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const request of await cache.keys()) out.push({ cache: name, path: new URL(request.url).pathname + new URL(request.url).search });
    }
    return out;
  });
}

test('the manifest names the app and its icons, and Chromium finds the page installable', async () => {
  const app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    await openApp(page, app);
    await workerReady(page);
    const href = await page.evaluate(() => document.querySelector('link[rel="manifest"]')?.href);
    assert.ok(href, 'the page links no manifest');
    const manifest = await page.evaluate(async (address) => {
      const response = await fetch(address);
      return { type: response.headers.get('Content-Type'), body: await response.json() };
    }, href);
    assert.match(manifest.type, /^application\/manifest\+json/);
    const { body } = manifest;
    assert.equal(body.name, 'Lendrobe');
    assert.equal(body.display, 'standalone');
    assert.equal(body.orientation, 'portrait');
    assert.match(body.theme_color, /^#[0-9A-Fa-f]{6}$/);
    assert.equal(new URL(body.start_url, href).pathname, '/');
    // Each icon is a picture of the size it claims.
    const sizes = [];
    for (const icon of body.icons) {
      const drawn = await page.evaluate(async (address) => {
        const image = new Image();
        image.src = address;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, new URL(icon.src, href).href);
      assert.equal(drawn, icon.sizes, icon.src);
      sizes.push(`${icon.sizes} ${icon.purpose}`);
    }
    assert.ok(sizes.includes('192x192 any') && sizes.includes('512x512 any') && sizes.includes('512x512 maskable'), sizes.join(', '));

    const cdp = await page.context().newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    await app.stop();
  }
});

test('the service worker keeps the shell of this version only, and no answer of the app', async () => {
  const app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    await openApp(page, app);
    await workerReady(page);
    // A reload under the worker, then the app's roads: screens, pictures, events.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the worker does not serve the page');
    await reachTabs(page);
    await tabButton(page, 0).click();
    await waitForScreen(page, 'ProductBrowseViewController');
    await settle(page);

    const version = await page.evaluate(() => /^\/c\/([0-9a-f]{16})\//.exec(new URL(document.querySelector('link[rel="stylesheet"]').href).pathname)[1]);
    const cached = await cachedAddresses(page);
    assert.ok(cached.length > 0, 'nothing is kept');
    for (const { cache, path } of cached) {
      assert.equal(cache, `lendrobe-shell-${version}`);
      assert.ok(path.startsWith(`/c/${version}/`), `kept: ${path}`);
      assert.doesNotMatch(path, /\/api\/|\/image|\/sample-photos|index\.html$|^\/$/, `kept: ${path}`);
    }
    assert.ok(cached.some(({ path }) => path.endsWith('/offline.html')), 'the offline page is kept');
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    await app.stop();
  }
});

test('when the app is stopped the page says so and keeps trying; when the address answers again it reloads', async () => {
  let app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    await openApp(page, app);
    await workerReady(page);
    const { port } = app;
    await app.stop();
    app = null;

    await page.reload();
    const offline = page.getByRole('heading', { name: 'Lendrobe cannot be reached' });
    await offline.waitFor();
    assert.equal(await page.title(), 'Lendrobe cannot be reached');
    await page.getByRole('status').filter({ hasText: 'Trying again' }).waitFor();

    // Another launch on the same port: the page finds an answer and loads again. (A launch on
    // another bundle has its own name and does not know this browser, so the host asks for its
    // printed address; the same bundle lets it in: remembered-browser.test.mjs.)
    const reloaded = page.waitForEvent('framenavigated', { timeout: 20_000 });
    app = await startApp({ port });
    await reloaded;
    await page.waitForLoadState();
    assert.notEqual(await page.title(), 'Lendrobe cannot be reached');
    assert.match(await page.locator('body').textContent(), /Host header does not name this server|token/);
  } finally {
    await browser.close();
    await app?.stop();
  }
});
