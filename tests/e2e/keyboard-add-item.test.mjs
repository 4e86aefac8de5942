// The add-item road with the keyboard alone (Tab, Shift+Tab, Enter, Space, Escape): closet,
// the import sheet, the photo picker, the form, Save. The form's invisible full-screen ground
// (a tap on it puts the keyboard away) takes taps but is never a Tab stop.

import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';

import {
  PHONE, appForFile, appScreen, appText, outlet, reachTabs, readJson, settle, tap, waitForScreen,
} from './support.mjs';

const session = appForFile({ device: PHONE, then: reachTabs });

beforeEach(async () => {
  await waitForScreen(session.page, 'ClosetViewController');
});

// What has focus, in a few words: for messages and for the record of Tab stops.
function describeFocus(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return 'nothing';
    const name = element.getAttribute('aria-label') ?? element.textContent.trim().slice(0, 30);
    return `${element.tagName.toLowerCase()} ${element.dataset.action ?? element.dataset.outlet ?? ''} "${name}"`;
  });
}

// Presses Tab (Shift+Tab when `back`) until the focused element matches; answers every stop
// passed on the way.
async function tabTo(page, matches, description, { back = false, limit = 30, argument } = {}) {
  const stops = [];
  for (let i = 0; i < limit; i += 1) {
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    await settle(page);
    stops.push(await describeFocus(page));
    if (await page.evaluate(matches, argument)) return stops;
  }
  throw new Error(`Tab never reached ${description}; it went through ${stops.join(', ')}`);
}

const focusedOutlet = (name) => document.activeElement?.dataset.outlet === name;
const focusedLabel = (label) => document.activeElement?.getAttribute('aria-label') === label;

// Opens the focused drop-down's list with `key` and chooses `text` with the arrow keys.
async function chooseWithKeys(page, key, text) {
  await page.keyboard.press(key);
  await page.getByRole('listbox').waitFor();
  await settle(page);
  for (let i = 0; i < 10; i += 1) {
    if (await page.evaluate(() => document.activeElement?.getAttribute('role')) !== 'option') {
      throw new Error(`focus left the list: ${await describeFocus(page)}`);
    }
    if ((await page.evaluate(() => document.activeElement.textContent)) === text) break;
    await page.keyboard.press('ArrowDown');
  }
  assert.equal(await page.evaluate(() => document.activeElement.textContent), text);
  await page.keyboard.press(key);
  await settle(page);
  assert.equal(await page.getByRole('listbox').count(), 0, 'the list closes on a choice');
}

// Elements a Tab can stop at that draw nothing and cover half the screen or more.
function invisibleLargeTabStops(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const stops = [...document.querySelectorAll('button, input, select, textarea, a[href], [tabindex]')]
      .filter((element) => element.tabIndex >= 0 && !element.disabled && !element.closest('[inert]'));
    return stops.filter((element) => {
      const box = element.getBoundingClientRect();
      if (box.width * box.height < (screen.width * screen.height) / 2) return false;
      const style = getComputedStyle(element.querySelector('.button-face') ?? element);
      const transparent = /rgba\(.*,\s*0\)$|transparent/.test(style.backgroundColor);
      return transparent && !element.textContent.trim() && !element.querySelector('img') &&
        style.borderStyle === 'none' && style.outlineStyle === 'none';
    }).map((element) => element.outerHTML.slice(0, 120));
  });
}

test('the add-item road, keyboard only', async () => {
  const { app, browser, page } = session;
  const before = readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123).closet.length;

  await tabTo(page, focusedOutlet, 'the add button', { argument: 'uploadButton' });
  await page.keyboard.press('Enter');
  const sheet = page.getByRole('alertdialog');
  await sheet.waitFor();
  await settle(page);
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal(await sheet.count(), 0, 'Escape cancels the import sheet');

  await tabTo(page, focusedOutlet, 'the add button', { argument: 'uploadButton' });
  await page.keyboard.press('Space');
  await sheet.waitFor();
  await settle(page);
  await tabTo(page, () => document.activeElement?.textContent === 'Photo Library', 'Photo Library');
  await page.keyboard.press('Enter');
  const picker = page.getByRole('dialog', { name: 'Photo Library' });
  await picker.waitFor();
  await settle(page);
  assert.ok(await picker.evaluate((dialog) => dialog.contains(document.activeElement)), 'focus moves into the picker');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Cancel', 'Shift+Tab goes round');
  await tabTo(page, () => document.activeElement?.dataset.sample !== undefined, 'a sample photo');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'AddItemViewController');
  assert.equal(await picker.count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen-title', 'focus starts at the heading');

  const stops = await tabTo(page, focusedOutlet, 'the description', { argument: 'Description' });
  await page.keyboard.type('Linen shirt');
  stops.push(...await tabTo(page, focusedOutlet, 'the price', { argument: 'Price' }));
  await page.keyboard.type('3.5');
  await tabTo(page, focusedOutlet, 'the description again', { back: true, argument: 'Description' });
  assert.equal(await outlet(page, 'Description').inputValue(), 'Linen shirt', 'Shift+Tab keeps what was typed');
  assert.equal(await appText(page, 'Price'), '3.5', 'the price reached the app on leaving the field');
  stops.push(...await tabTo(page, focusedOutlet, 'the category button', { argument: 'categoryButton' }));
  await chooseWithKeys(page, 'Enter', 'Shirt');
  stops.push(...await tabTo(page, focusedOutlet, 'the size button', { argument: 'sizeButton' }));
  await chooseWithKeys(page, 'Space', 'M');
  stops.push(...await tabTo(page, focusedLabel, 'Save', { argument: 'Save' }));
  assert.ok(stops.every((stop) => !stop.includes('tapToHideKeyboard')), `the ground is no Tab stop: ${stops}`);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'ClosetViewController');

  const closet = readJson(`${app.bundle}/search.json`).find((user) => user.user_ID === 123).closet;
  assert.equal(closet.length, before + 1, 'one item added');
  assert.equal(closet.at(-1).name, 'Linen shirt');
  assert.equal(closet.at(-1).price, 3.5);
  assert.deepEqual(browser.problems, []);
});

test('the invisible ground behind the form takes taps but is never a Tab stop', async () => {
  const { browser, page } = session;
  await tap(page, outlet(page, 'uploadButton'));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
  await waitForScreen(page, 'CameraViewController');
  await tap(page, page.getByRole('button', { name: 'Take photo' }));
  await waitForScreen(page, 'AddItemViewController');

  const ground = page.locator('#window-layer [data-action="tapToHideKeyboard"]');
  assert.equal(await ground.count(), 1, 'the form has its ground');
  assert.deepEqual(await invisibleLargeTabStops(page), []);
  assert.equal(await ground.evaluate((element) => element.tabIndex < 0 && !element.matches('button, [role]')), true,
    'the ground is neither focusable nor a named control');

  // A tap on it still puts the keyboard away.
  await outlet(page, 'Description').click();
  await settle(page);
  const editing = async () => {
    const { tree } = await appScreen(page);
    const find = (node) => (node.outlet === 'Description' ? node : (node.children ?? []).map(find).find(Boolean));
    return !!find(tree.window)?.focused;
  };
  assert.equal(await editing(), true, 'the description is being edited');
  await ground.click({ position: { x: 20, y: 470 } });
  await settle(page);
  assert.equal(await editing(), false, 'a tap on the ground ends editing');

  await tap(page, page.locator('#window-layer [data-nav="left"]'));
  await waitForScreen(page, 'ClosetViewController');
  assert.deepEqual(browser.problems, []);
});
