import assert from 'node:assert/strict';
import { test } from 'node:test';

import { appForFile, openApp, saveScreenshot, screen, settle, tap, waitForScreen } from './support.mjs';

// The test opens the page itself: it notes how long the first screen takes.
const session = appForFile({ open: false });

test('the onboarding alert: "Don\'t Allow" stays, "OK" moves on to the tabs', async () => {
  const { app, browser, page } = session;
  const started = Date.now();
  await openApp(page, app);
  const firstDraw = await page.evaluate(() => window.lendrobeFirstDrawMs);
  assert.equal(new URL(page.url()).search, '', 'the token leaves the address bar');
  // A figure to report, not a check: the first load also warms the browser up.
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
  const warmDraw = await page.evaluate(() => window.lendrobeFirstDrawMs);
  console.log(`page load to first drawn screen: ${firstDraw.toFixed(1)} ms first, ${warmDraw.toFixed(1)} ms reloaded ` +
    `(navigation ${Date.now() - started} ms)`);

  await waitForScreen(page, 'StartViewController');
  await saveScreenshot(page, '01-start');
  await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
  const alert = page.getByRole('alertdialog');
  await alert.waitFor();
  assert.equal(await alert.getByRole('heading').textContent(), '"Facebook" Would Like to Access Your Contacts');
  const titles = await alert.getByRole('button').allTextContents();
  assert.deepEqual(titles, ["Don't Allow", 'OK']);
  await saveScreenshot(page, '02-contacts-alert');

  await tap(page, alert.getByRole('button', { name: "Don't Allow" }));
  assert.equal(await page.getByRole('alertdialog').count(), 0);
  assert.equal(await screen(page, 'StartViewController').count(), 1);

  await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(page, 'FirstViewController');
  await saveScreenshot(page, '03-welcome');
  await tap(page, page.getByRole('button', { name: 'Continue with Facebook' }));
  await waitForScreen(page, 'ClosetViewController');
  await settle(page);
  assert.deepEqual(browser.problems, []);
});
