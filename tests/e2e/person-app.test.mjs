import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { axeViolations } from './axe.mjs';
import {
  PHONE, lendrobeBinary, openApp, openBrowser, settle, shippedBundle, tabButton, tap, waitForScreen, waitUntil,
} from './support.mjs';

// One person's app of neighbours mode, with this test as the host at the other end of its
// channel (descriptor 3, a socket pair that Node makes for an extra 'pipe'). `answer(request)`
// gives the line to send back, or a promise of it (a late answer), or nothing for none.
async function startPerson(person, extraArguments, answer) {
  const workDirectory = mkdtempSync(join(tmpdir(), 'lendrobe-person-'));
  const bundle = join(workDirectory, 'Bundle');
  const documents = join(workDirectory, 'Documents');
  cpSync(shippedBundle, bundle, { recursive: true });
  mkdirSync(documents);
  const args = ['--person', person, ...extraArguments, '--channel-fd', '3', '--listen', '127.0.0.1', '--port', '0',
    '--no-browser', '--bundle', bundle, '--documents', documents, '--screen', '375x667'];
  const child = spawn(lendrobeBinary(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const channel = child.stdio[3];
  const requests = [];
  const ready = new Promise((resolveReady, reject) => {
    let pending = '';
    child.on('exit', (code) => reject(new Error(`the person's app exited (${code}): ${errors}`)));
    channel.on('data', async (chunk) => {
      pending += chunk;
      for (let newline; (newline = pending.indexOf('\n')) >= 0;) {
        const line = JSON.parse(pending.slice(0, newline));
        pending = pending.slice(newline + 1);
        if (line.ready) {
          resolveReady(line.ready);
          continue;
        }
        requests.push(line);
        const reply = await answer(line, bundle);
        if (reply) channel.write(`${JSON.stringify({ id: line.id, ...reply })}\n`);
      }
    });
  });
  const { port, token } = await ready;
  return {
    url: `http://127.0.0.1:${port}/?token=${token}`,
    bundle,
    requests,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        // The host going away is what stops a person's app.
        channel.end();
        await exited;
      }
      rmSync(workDirectory, { recursive: true, force: true });
      return child.exitCode;
    },
  };
}

async function withPerson(person, extraArguments, answer, body) {
  const app = await startPerson(person, extraArguments, answer);
  // bypassCSP: axe-core is injected to check the screens these tests bring.
  const browser = await openBrowser(PHONE, { bypassCSP: true });
  try {
    await openApp(browser.page, app);
    await body(browser.page, app);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    assert.equal(await app.stop(), 0, 'the app stops cleanly when its host goes');
  }
}

async function walkToTheForm(page) {
  await waitForScreen(page, 'StartViewController');
  await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(page, 'FirstViewController');
  // A guest's way on is the form, whichever button.
  await tap(page, page.getByRole('button', { name: 'Continue with Facebook' }));
  await waitForScreen(page, 'SignUpViewController');
}

test('a guest with an invitation signs up on the form and lands on the closet as the new person', async () => {
  const answer = (request, bundle) => {
    if (!request.signUp) return { refused: 'Not expected here.' };
    // What the host does before it answers: the new person joins the document.
    const file = join(bundle, 'search.json');
    const users = JSON.parse(readFileSync(file, 'utf8'));
    users.push({ user_ID: 250, profPic: '', owner: request.signUp.name, distance: '0.3 mi', borrowed: [], closet: [] });
    writeFileSync(file, JSON.stringify(users, null, 2));
    return { signedIn: { user_ID: 250 } };
  };
  await withPerson('guest', ['--may-sign-up'], answer, async (page, app) => {
    await walkToTheForm(page);
    const password = page.getByPlaceholder('Password');
    assert.equal(await password.getAttribute('type'), 'password');
    await page.getByPlaceholder('Username').fill('Sam Green');
    await page.getByPlaceholder('Email').fill('sam@example.org');
    await password.fill('correct horse');
    assert.deepEqual(await axeViolations(page, 'sign-up form'), []);
    await tap(page, page.getByRole('button', { name: 'Sign up', exact: true }));
    await waitForScreen(page, 'ClosetViewController');
    assert.deepEqual(app.requests.map((request) => request.signUp),
      [{ name: 'Sam Green', email: 'sam@example.org', password: 'correct horse' }]);
    await waitUntil(page, () => document.querySelector('#window-layer')?.textContent.includes('Sam Green'));
  });
});

test('a late log-in leaves the screen working, and a refusal shows the host\'s sentence', async () => {
  let answerLogIn;
  const answer = () => new Promise((resolve) => { answerLogIn = resolve; });
  await withPerson('guest', [], answer, async (page, app) => {
    await walkToTheForm(page);
    await page.getByPlaceholder('Username').fill('Sam Green');
    await page.getByPlaceholder('Password').fill('not the one');
    await tap(page, page.getByRole('button', { name: 'Log in', exact: true }));
    // The host has not answered: the app still takes events and draws them.
    await page.getByPlaceholder('Email').fill('still typing');
    await settle(page);
    assert.equal(await page.getByPlaceholder('Email').inputValue(), 'still typing');
    assert.equal(await page.getByPlaceholder('Password').inputValue(), '', 'the password is not kept');
    assert.deepEqual(app.requests.map((request) => request.logIn), [{ who: 'Sam Green', password: 'not the one' }]);

    answerLogIn({ refused: 'That password is not the one for this account.' });
    const alert = page.getByRole('alertdialog');
    await alert.waitFor();
    assert.equal(await alert.getByRole('heading').textContent(), 'That password is not the one for this account.');
    await tap(page, alert.getByRole('button', { name: 'OK' }));
    await waitForScreen(page, 'SignUpViewController');
  });
});

test('the starter\'s settings: an invitation\'s code with its link, and who has joined with Remove', async () => {
  const link = 'http://192.0.2.7:8080/join?invite=Zp3xQ0v7mKcW1sTqL9dYb2hRjN5uE8aF4gH6iC0oPlM';
  const answer = (request) => {
    if (request.invite) return { invitation: { link } };
    if (request.people) return { people: [{ user_ID: 250, name: 'Sam Green', email: 'sam@example.org' }] };
    if (request.remove) return { removed: { user_ID: request.remove.user_ID } };
    return { refused: 'Not expected here.' };
  };
  await withPerson('123', [], answer, async (page, app) => {
    // A signed-in person's app starts on the tabs, on the closet.
    await waitForScreen(page, 'ClosetViewController');
    assert.equal(await page.getByRole('button', { name: 'Continue', exact: true }).count(), 0);
    await tap(page, tabButton(page, 2));
    await tap(page, page.getByRole('button', { name: 'Settings' }));
    await waitForScreen(page, 'SettingsViewController');

    await tap(page, page.getByRole('button', { name: 'Invite friends' }));
    await waitUntil(page, (expected) => document.querySelector('#window-layer')?.textContent.includes(expected), link);
    const code = page.getByRole('img', { name: `QR code of ${link}` });
    await code.waitFor();
    const codeBox = await code.boundingBox();
    assert.ok(codeBox.width >= 100, `a code a camera can read (${codeBox.width} wide)`);
    assert.deepEqual(await axeViolations(page, 'settings with an invitation'), []);

    await tap(page, page.getByRole('button', { name: 'Neighbours' }));
    await waitForScreen(page, 'NeighboursViewController');
    await waitUntil(page, () => document.querySelector('#window-layer')?.textContent.includes('sam@example.org'));
    assert.deepEqual(await axeViolations(page, 'neighbours'), []);
    await tap(page, page.getByRole('button', { name: 'Remove Sam Green' }));
    const alert = page.getByRole('alertdialog');
    assert.equal(await alert.getByRole('heading').textContent(), 'Remove Sam Green?');
    await tap(page, alert.getByRole('button', { name: 'Remove' }));
    await waitUntil(page, () => document.querySelector('#window-layer')?.textContent.includes('Nobody has joined yet.'));
    assert.deepEqual(app.requests.map((request) => Object.keys(request).find((key) => key !== 'id')),
      ['invite', 'people', 'remove']);
  });
});
