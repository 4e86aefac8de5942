// The browser's notifications for loans that are due, in Chromium at phone size: nothing is
// asked before "Remind me" is tapped; allowed, each due loan shows once a day (the page's
// clock faked to turn the day), also a loan that becomes due while the page is open; blocked,
// the control says so.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  PHONE, openApp, openBrowser, outlet, readJson, reachTabs, saveScreenshot, settle, startApp, tabButton,
  waitForScreen, waitUntil, writeJson,
} from './support.mjs';

// Wren lends the denim skirt (1017) to Tamsin, due on the 26th: due tomorrow on the 25th.
function skirtDueOn26th(bundle) {
  const file = join(bundle, 'search.json');
  const users = readJson(file);
  for (const user of users) {
    for (const item of [...user.closet, ...user.borrowed]) if (item.item_id === 1017) item.due = '2026-12-26';
  }
  writeJson(file, users);
}

// Every notification the page makes goes to `shown` (the real ones are not drawn headless);
// the permission stays the browser's own.
async function recordNotifications(page) {
  const shown = [];
  await page.exposeFunction('recordNotification', (title, options) => shown.push({ title, ...options }));
  await page.addInitScript(() => {
    const Real = window.Notification;
    window.Notification = class {
      constructor(title, options = {}) {
        window.recordNotification(title, { body: options.body, tag: options.tag });
      }
      static get permission() { return Real.permission; }
      static requestPermission() { return Real.requestPermission(); }
    };
  });
  return shown;
}

async function openNews(page) {
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
}

async function tap(page, locator) {
  await locator.click();
  await settle(page);
}

async function waitForCount(page, shown, count) {
  const deadline = Date.now() + 10_000;
  while (shown.length < count) {
    if (Date.now() > deadline) throw new Error(`expected ${count} notifications, saw ${JSON.stringify(shown)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
  // Anything more would be shown in the same screen's handling: give it that moment.
  await settle(page);
}

test('allowed from the tap, a due loan is shown once a day, and a new loan due soon at once', async () => {
  const app = await startApp({ today: '2026-12-25', prepareBundle: skirtDueOn26th });
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    const shown = await recordNotifications(page);
    await page.clock.setFixedTime(new Date('2026-12-25T09:00:00'));
    await openApp(page, app);
    await reachTabs(page);
    await openNews(page);
    const remind = outlet(page, 'remindButton');
    assert.equal(await remind.textContent(), 'Remind me');
    await saveScreenshot(page, '91-news-remind-me');
    assert.deepEqual(shown, [], 'nothing is shown before the person allows it');

    await page.context().grantPermissions(['notifications']);
    await tap(page, remind);
    const alert = page.getByRole('alertdialog');
    await alert.waitFor();
    assert.match(await alert.textContent(), /Reminders are on/);
    await waitForCount(page, shown, 1);
    assert.deepEqual(shown, [{ title: 'Due tomorrow', body: '"Blue denim skirt" comes back from Tamsin B.', tag: 'lent:1017:2026-12-26' }]);
    await tap(page, alert.getByRole('button', { name: 'Ok' }));
    assert.equal(await remind.textContent(), 'Reminders on');
    await saveScreenshot(page, '92-news-reminders-on');

    // The same day: a reload, new screens, another visit: nothing again.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await waitForScreen(page, 'NewsViewController');
    assert.equal(await outlet(page, 'remindButton').textContent(), 'Reminders on', 'the earlier allow is told unasked');
    await openNews(page);
    assert.equal(shown.length, 1, JSON.stringify(shown));

    // Blocked in the site's settings since: the app hears it at the next load, unasked.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Browser.setPermission', {
      permission: { name: 'notifications' }, setting: 'denied', origin: new URL(page.url()).origin,
    });
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await waitForScreen(page, 'NewsViewController');
    await waitUntil(page, () => document.querySelector('#window-layer [data-outlet="remindButton"]')?.textContent === 'Blocked');
    assert.equal(await page.getByRole('alertdialog').count(), 0, 'told, not asked: no alert');
    // Allowed there again: heard the same way.
    await cdp.send('Browser.setPermission', {
      permission: { name: 'notifications' }, setting: 'granted', origin: new URL(page.url()).origin,
    });
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await waitUntil(page, () => document.querySelector('#window-layer [data-outlet="remindButton"]')?.textContent === 'Reminders on');
    assert.equal(shown.length, 1, 'still once that day');

    // The next morning in the person's time: the loan, still out, is told again.
    await page.clock.setFixedTime(new Date('2026-12-26T08:00:00'));
    await tap(page, tabButton(page, 1));
    await waitForCount(page, shown, 2);
    assert.equal(shown[1].tag, 'lent:1017:2026-12-26');

    // A borrow for two days, made while the page is open, is due soon at once.
    await tap(page, tabButton(page, 0));
    await waitForScreen(page, 'ProductBrowseViewController');
    const field = outlet(page, 'searchFieldText');
    await field.click();
    await field.fill('flannel');
    await field.press('Enter');
    await settle(page);
    await tap(page, page.locator('#window-layer [data-reuse="cell"]').first());
    await waitForScreen(page, 'SearchItemDetailViewController');
    for (let taps = 0; taps < 8; taps += 1) await tap(page, outlet(page, 'fewerDaysButton'));
    assert.equal(await outlet(page, 'loanDaysLabel').textContent(), '2 days');
    await tap(page, page.getByRole('button', { name: 'Borrow', exact: true }));
    await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Ok' }));
    await waitForCount(page, shown, 3);
    assert.equal(shown.length, 3, JSON.stringify(shown));
    assert.equal(shown[2].title, 'Due in 2 days');
    assert.match(shown[2].body, /^Return "Red flannel shirt" to \S/);
    assert.match(shown[2].tag, /^borrowed:\d+:2026-12-27$/);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    await app.stop();
  }
});

test('blocked, the control says so and nothing is shown', async () => {
  const app = await startApp({ today: '2026-12-25', prepareBundle: skirtDueOn26th });
  const browser = await openBrowser(PHONE);
  try {
    const { page } = browser;
    const shown = await recordNotifications(page);
    await openApp(page, app);
    await reachTabs(page);
    await openNews(page);
    // Headless Chromium answers a question nobody granted with "denied", as a person's "Block" does.
    await tap(page, outlet(page, 'remindButton'));
    const alert = page.getByRole('alertdialog');
    await alert.waitFor();
    assert.match(await alert.textContent(), /Notifications are blocked/);
    await saveScreenshot(page, '93-news-reminders-blocked');
    await tap(page, alert.getByRole('button', { name: 'Ok' }));
    assert.equal(await outlet(page, 'remindButton').textContent(), 'Blocked');
    await waitUntil(page, () => document.readyState === 'complete');
    assert.deepEqual(shown, []);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    await app.stop();
  }
});
