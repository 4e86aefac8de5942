// The installed app after a restart, in Chromium at phone size: a browser that opened the
// printed address once comes back to a later launch of the same bundle without its token,
// through the offline page's retries and from the manifest's start address, events and the
// event stream included; --forget-browsers ends that.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openApp, openBrowser, PHONE, picturesLoaded, reachTabs, saveScreenshot, settle, startApp, tap, waitForScreen, waitUntil } from './support.mjs';

// The shell's worker active, then the page loaded again under it: from here on a navigation
// that finds no host gets the worker's offline page.
async function underWorker(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  await waitUntil(page, () => !!navigator.serviceWorker.controller, undefined, 30_000);
}

test('a restart on the same bundle is reached again without a token; --forget-browsers ends it', async () => {
  let app = await startApp();
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    await openApp(page, app);
    await underWorker(page);
    const origin = new URL(page.url()).origin;
    assert.match(origin, /^http:\/\/lendrobe-[0-9a-f]{32}\.localhost:\d+$/);
    const cookies = await page.context().cookies(origin);
    const remembered = cookies.find((cookie) => cookie.name === `lendrobe_browser_${app.port}`);
    assert.ok(remembered, `no remembered cookie among ${cookies.map((cookie) => cookie.name)}`);
    assert.equal(remembered.httpOnly, true);
    assert.equal(remembered.sameSite, 'Strict');
    assert.equal(remembered.domain, new URL(origin).hostname, 'for the launch\'s own name only');
    assert.ok(remembered.expires > Date.now() / 1000 + 300 * 24 * 3600, 'kept for months');

    const { port } = app;
    // A picture still on its way when the app stops would fail to load: a problem of the
    // test's making, not the page's.
    await picturesLoaded(page);
    await app.stop({ keepFiles: true });
    await page.reload();
    await page.getByRole('heading', { name: 'Lendrobe cannot be reached' }).waitFor();
    await page.getByRole('status').filter({ hasText: 'Trying again' }).waitFor();

    // The offline page finds the new launch and loads the app itself, no token in sight.
    const reloaded = page.waitForEvent('framenavigated', { timeout: 20_000 });
    app = await startApp({ port, again: app });
    await reloaded;
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(new URL(page.url()).origin, origin);
    assert.equal(new URL(page.url()).searchParams.get('token'), null);
    await reachTabs(page);  // taps: the events go through
    await saveScreenshot(page, '94-back-after-a-restart');

    // What the home screen opens: the manifest's start address, in a new window.
    const manifest = await page.evaluate(async () => (await fetch('/manifest.webmanifest')).json());
    const installed = await browser.newPage();
    await installed.goto(new URL(manifest.start_url, origin).href);
    await installed.waitForSelector('html[data-ready="true"]');
    // The event stream reaches it: a tap in the first window is pushed to the second.
    const before = Number(await installed.evaluate(() => document.documentElement.dataset.version));
    await tap(page, page.locator('#window-layer [data-outlet="buttons"][data-index="2"]'));
    await waitForScreen(page, 'NewsViewController');
    await waitUntil(installed, (seen) => Number(document.documentElement.dataset.version) > seen, before);
    await picturesLoaded(installed);
    await installed.close();

    // Forgotten: the next launch sends the browser back to the printed address.
    await picturesLoaded(page);
    await app.stop({ keepFiles: true });
    app = await startApp({ port, again: app, extraArgs: ['--forget-browsers'] });
    assert.ok(app.lines.includes('Forgot the browsers remembered from earlier launches.'), app.lines.join('\n'));
    await page.reload();
    await settle(page).catch(() => {});
    assert.match(await page.locator('body').textContent(), /no longer remembered/);
    // Stopping the app cuts its event stream, and the forgotten browser is refused: nothing else.
    const expected = (problem) => /status of 40[13]\b/.test(problem) || /ERR_INCOMPLETE_CHUNKED_ENCODING .*\/api\/stream$/.test(problem);
    assert.deepEqual(browser.problems.filter((problem) => !expected(problem)), []);
  } finally {
    await browser.close();
    await app?.stop();
  }
});
