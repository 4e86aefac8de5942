// The settings screen in a real browser at phone size: a new name and a picture from the photo
// library show in the closet, and so does a picture from the mock camera; every button says what
// it did; axe-core finds nothing.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, outlet, reachTabs, readJson, samplePhotoPath, saveScreenshot, settle, tabButton, tap, waitForScreen,
  withApp,
} from './support.mjs';

async function openSettings(page) {
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await tap(page, page.getByRole('button', { name: 'Settings' }));
  await waitForScreen(page, 'SettingsViewController');
}

test('a new name and picture show in the closet, and every button answers', async () => {
  await withApp({ device: PHONE, bypassCSP: true }, async ({ app, browser, page }) => {
    await reachTabs(page);
    await openSettings(page);
    const name = page.getByRole('textbox', { name: 'Your name' });
    assert.equal(await name.inputValue(), 'Wren A.');
    const message = page.getByRole('alert');

    await tap(page, page.getByRole('button', { name: 'Change password' }));
    assert.equal(await message.textContent(), 'Lendrobe on this computer needs no password.');
    await tap(page, page.getByRole('button', { name: 'Invite friends' }));
    assert.match(await message.textContent(), /^To let a phone on your Wi-Fi join, start Lendrobe with --listen/);
    assert.deepEqual(await axeViolations(page, 'settings'), []);

    await name.fill('   ');
    await tap(page, page.getByRole('button', { name: 'Save changes' }));
    assert.equal(await message.textContent(), "Your name can't be empty.");
    await name.fill('Wren Aster');
    await tap(page, page.getByRole('button', { name: 'Save changes' }));
    assert.equal(await message.textContent(), 'Your changes are saved.');

    await tap(page, page.getByRole('button', { name: 'Change picture' }));
    const sheet = page.getByRole('alertdialog');
    await sheet.waitFor();
    assert.equal(await sheet.getByRole('heading').textContent(), 'Change picture');
    await tap(page, sheet.getByRole('button', { name: 'Photo Library' }));
    const picker = page.getByRole('dialog', { name: 'Photo Library' });
    await picker.waitFor();
    await picker.locator('input[type="file"]').setInputFiles(samplePhotoPath('striped-tee-on-floor.jpg'));
    await settle(page);
    assert.equal(await picker.count(), 0, 'the picker closes');
    assert.match(await outlet(page, 'profileImage').getAttribute('src'), /^\/image\?id=px%3A/);
    await saveScreenshot(page, '60-settings-changed');

    const wren = readJson(join(app.bundle, 'search.json')).find((user) => user.user_ID === 123);
    assert.equal(wren.owner, 'Wren Aster');
    assert.match(wren.profPic, /^file:.*SavedImage\d+$/);

    await tap(page, page.locator('#window-layer [data-nav="back"]'));
    await tap(page, tabButton(page, 1));
    await waitForScreen(page, 'ClosetViewController');
    assert.equal(await outlet(page, 'profileName').textContent(), 'Wren Aster');
    const picture = outlet(page, 'profilePicture');
    assert.match(await picture.getAttribute('src'), /^\/image\?id=px%3A/);
    assert.equal(await picture.getAttribute('alt'), 'Wren Aster');
    await saveScreenshot(page, '61-closet-new-name-and-picture');
    assert.deepEqual(browser.problems, []);
  });
});

test('Change picture also takes a photo with the mock camera', async () => {
  await withApp({ device: PHONE, bypassCSP: true }, async ({ app, page }) => {
    await reachTabs(page);
    await openSettings(page);
    await tap(page, page.getByRole('button', { name: 'Change picture' }));
    await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Camera' }));
    await waitForScreen(page, 'CameraViewController');
    await tap(page, page.getByRole('button', { name: 'Take photo' }));
    // The shutter's one-second timer moves on by itself; the page hears of it through the stream.
    await waitForScreen(page, 'SettingsViewController');
    assert.equal(await page.getByRole('alert').textContent(), 'Your changes are saved.');
    assert.match(await outlet(page, 'profileImage').getAttribute('src'), /^\/image\?id=px%3A/);
    const wren = readJson(join(app.bundle, 'search.json')).find((user) => user.user_ID === 123);
    assert.match(wren.profPic, /^file:.*SavedImage\d+$/);
    await saveScreenshot(page, '66-settings-camera-picture');
  });
});
