// Neighbours mode in a real browser: the gateway (`lendrobe --neighbours`) with two people on
// two phones (two browser contexts, each its own cookies). Wren started it; Sam joins by the
// printed invitation, signs up, borrows one of Wren's things, says it is back, and Wren confirms.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  PHONE, lendrobeBinary, openBrowser, outlet, readJson, saveScreenshot, screen, scrollToEnd, settle, shippedBundle,
  tabButton, tap, waitForScreen,
} from './support.mjs';

const NOTICE = 'Updated \u2014 tap to see';

// Starts the gateway on its own copy of the sample bundle; resolves once it printed its lines.
async function startNeighbours() {
  const work = mkdtempSync(join(tmpdir(), 'lendrobe-neighbours-'));
  const bundle = join(work, 'Bundle');
  const documents = join(work, 'Documents');
  cpSync(shippedBundle, bundle, { recursive: true });
  mkdirSync(documents);
  const child = spawn(lendrobeBinary(), ['--neighbours', '--port', '0', '--bundle', bundle, '--documents', documents,
    '--no-browser'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the gateway printed no invitation: ${errors}`)), 20_000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (/^Press Ctrl-C to stop\.$/m.test(output)) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => reject(new Error(`the gateway exited (${code}): ${errors}`)));
  });
  return {
    bundle,
    start: /^Open (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})$/m.exec(output)[1],
    invitation: /^Invite: (http:\/\/127\.0\.0\.1:\d+\/join\?invite=[0-9a-f]{64})$/m.exec(output)[1],
    output: () => output,
    // The pid of the app the gateway runs with `--person <person>`, or nothing.
    appOf: (person) => appProcessOf(child.pid, person),
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(work, { recursive: true, force: true });
      return child.exitCode;
    },
  };
}

// The gateway's child process started with `--person <person>`, found through /proc.
function appProcessOf(gatewayPid, person) {
  let children = '';
  try {
    // Each thread's own children: the gateway may start apps from any of its threads.
    for (const task of readdirSync(`/proc/${gatewayPid}/task`)) {
      children += ` ${readFileSync(`/proc/${gatewayPid}/task/${task}/children`, 'utf8')}`;
    }
  } catch {
    return undefined;
  }
  for (const pid of children.trim().split(/\s+/).filter(Boolean).map(Number)) {
    let args = [];
    try {
      args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    } catch {
      continue;
    }
    const at = args.indexOf('--person');
    if (at >= 0 && args[at + 1] === person) return pid;
  }
  return undefined;
}

async function waitUntilGone(find, person) {
  for (let turn = 0; turn < 200 && find(person) !== undefined; ++turn) {
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.equal(find(person), undefined, 'the killed app was reaped');
}

let gateway;
let wren;
let sam;

before(async () => {
  gateway = await startNeighbours();
  wren = await openBrowser(PHONE);
  sam = await openBrowser(PHONE);
});

after(async () => {
  await wren?.close();
  await sam?.close();
  if (gateway) assert.equal(await gateway.stop(), 0);
});

async function open(page, address) {
  await page.goto(address);
  await page.waitForSelector('html[data-ready="true"]');
}

const userOf = (users, id) => users.find((user) => user.user_ID === id);

test('an invited neighbour signs up, borrows from the starter, and the return is confirmed', async () => {
  assert.ok(/^Invite: /m.test(gateway.output()));
  await open(wren.page, gateway.start);
  // Wren is signed in: her app starts on her closet.
  await waitForScreen(wren.page, 'ClosetViewController');

  // Sam opens the invitation on his phone and signs up with e-mail.
  const phone = sam.page;
  await open(phone, gateway.invitation);
  await waitForScreen(phone, 'StartViewController');
  await tap(phone, phone.getByRole('button', { name: 'Continue', exact: true }));
  await tap(phone, phone.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(phone, 'FirstViewController');
  await tap(phone, phone.getByRole('button', { name: 'Sign up with email' }));
  await waitForScreen(phone, 'SignUpViewController');
  for (const [field, text] of [['usernameField', 'Sam Green'], ['emailField', 'sam@example.org'],
    ['passwordField', 'correct horse']]) {
    await outlet(phone, field).fill(text);
    await settle(phone);
  }
  await saveScreenshot(phone, '98-neighbour-signs-up');
  await tap(phone, phone.getByRole('button', { name: 'Sign up', exact: true }));
  await waitForScreen(phone, 'ClosetViewController');
  await saveScreenshot(phone, '99-neighbour-closet');

  let users = readJson(join(gateway.bundle, 'search.json'));
  const samEntry = users.find((user) => user.owner === 'Sam Green');
  assert.equal(samEntry.user_ID, 124);
  assert.deepEqual([samEntry.closet, samEntry.borrowed], [[], []]);
  const accounts = join(gateway.bundle, '.lendrobe-accounts.json');
  assert.equal(statSync(accounts).mode & 0o777, 0o600);
  assert.ok(!JSON.stringify(users).includes('correct horse'));

  // The invitation was for one sign-up: another phone is refused in a sentence.
  const third = await openBrowser(PHONE);
  try {
    const reused = await third.page.goto(gateway.invitation);
    assert.equal(reused.status(), 403);
    assert.match(await third.page.textContent('body'), /already been used/);
  } finally {
    await third.close();
  }

  // Sam borrows Wren's olive jacket from the catalogue.
  await tap(phone, tabButton(phone, 0));
  await waitForScreen(phone, 'ProductBrowseViewController');
  const search = outlet(phone, 'searchFieldText');
  await search.click();
  await search.pressSequentially('Olive utility jacket');
  await search.press('Enter');
  await settle(phone);
  // A tile shows its price; the jacket's tells it from the other olive things.
  const price = userOf(readJson(join(gateway.bundle, 'search.json')), 123).closet
    .find((item) => item.item_id === 1021).price;
  await tap(phone, phone.locator('#window-layer [data-reuse="cell"]', { hasText: `$${price}/day` }).first());
  await waitForScreen(phone, 'SearchItemDetailViewController');
  assert.equal(await outlet(phone, 'itemDescrip').textContent(), 'Olive utility jacket');
  await tap(phone, phone.getByRole('button', { name: 'Borrow', exact: true }));
  const alert = phone.getByRole('alertdialog');
  await alert.waitFor();
  await tap(phone, alert.getByRole('button', { name: 'Ok' }));
  users = readJson(join(gateway.bundle, 'search.json'));
  const jacket = userOf(users, 123).closet.find((item) => item.item_id === 1021);
  assert.deepEqual([jacket.borrowed, jacket.borrowed_by], [true, 124]);

  // Wren's news says who borrowed it.
  await tap(wren.page, tabButton(wren.page, 2));
  await waitForScreen(wren.page, 'NewsViewController');
  const messages = () => wren.page.locator('#window-layer [data-reuse="cell"] [data-outlet="message"]').allTextContents();
  assert.ok((await messages()).some((text) => text.includes('Sam Green borrowed "Olive utility jacket"')),
    (await messages()).join(' | '));
  await scrollToEnd(wren.page, 'myTableView');
  await saveScreenshot(wren.page, '100-starter-news-borrowed');

  // Sam says it is back; Wren's open news hears of it and she confirms.
  await tap(phone, tabButton(phone, 1));
  await waitForScreen(phone, 'ClosetViewController');
  await tap(phone, phone.getByRole('radio', { name: 'Borrowing' }));
  await tap(phone, phone.locator('#window-layer [data-reuse="borrowingCell"]').first());
  await waitForScreen(phone, 'LentItemViewController');
  await tap(phone, phone.getByRole('button', { name: "I've returned it", exact: true }));
  await saveScreenshot(phone, '101-neighbour-says-returned');

  const notice = wren.page.getByRole('button', { name: NOTICE });
  await notice.waitFor({ state: 'visible', timeout: 5000 });
  await tap(wren.page, notice);
  assert.ok((await messages()).some((text) => text.includes('Sam Green says "Olive utility jacket" is back')),
    (await messages()).join(' | '));
  await scrollToEnd(wren.page, 'myTableView');
  await saveScreenshot(wren.page, '102-starter-confirms');
  await tap(wren.page, wren.page.getByRole('button', { name: 'Confirm Olive utility jacket is back' }));
  users = readJson(join(gateway.bundle, 'search.json'));
  assert.equal(userOf(users, 123).closet.find((item) => item.item_id === 1021).borrowed, false);
  assert.deepEqual(userOf(users, 124).borrowed, []);

  // Sam's app ends (a crash): his next visit starts it again, on his closet, with no start
  // screens to walk. His app is still the one he signed up in, started for a guest.
  const samsApp = gateway.appOf('guest');
  assert.ok(samsApp, 'Sam\'s app is running');
  process.kill(samsApp, 'SIGKILL');
  await waitUntilGone(gateway.appOf, 'guest');
  await phone.reload();
  await phone.waitForSelector('html[data-ready="true"]');
  await waitForScreen(phone, 'ClosetViewController');
  assert.match(await outlet(phone, 'profileName').textContent(), /Sam Green/);
  assert.ok(gateway.appOf('124'), 'started again as Sam, signed in');
  await saveScreenshot(phone, '103-neighbour-back-after-restart');

  assert.deepEqual(wren.problems, []);
  assert.deepEqual(sam.problems, []);
});

// Log out on Sam's phone: the page comes back to the start screens, and he logs in again there.
test('a neighbour logs out, and logs in again on the same page', async () => {
  const phone = sam.page;
  await waitForScreen(phone, 'ClosetViewController');
  await tap(phone, tabButton(phone, 2));
  await waitForScreen(phone, 'NewsViewController');
  await tap(phone, phone.getByRole('button', { name: 'Settings' }));
  await tap(phone, phone.getByRole('button', { name: 'Log out', exact: true }));
  await screen(phone, 'StartViewController').waitFor({ state: 'attached', timeout: 10_000 });
  await phone.waitForSelector('html[data-ready="true"]');
  await tap(phone, phone.getByRole('button', { name: 'Continue', exact: true }));
  await tap(phone, phone.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(phone, 'FirstViewController');
  await tap(phone, phone.getByRole('button', { name: 'Sign up with email' }));
  await waitForScreen(phone, 'SignUpViewController');
  await outlet(phone, 'emailField').fill('sam@example.org');
  await outlet(phone, 'passwordField').fill('correct horse');
  await settle(phone);
  await tap(phone, phone.getByRole('button', { name: 'Log in', exact: true }));
  await waitForScreen(phone, 'ClosetViewController');
  assert.match(await outlet(phone, 'profileName').textContent(), /Sam Green/);
});

// Sam's page is open when Wren removes him: the page does not reconnect for ever, it shows
// why he is out.
test('a person removed while their page is open is told so on that page', async () => {
  const phone = sam.page;
  await waitForScreen(phone, 'ClosetViewController');
  const page = wren.page;
  await tap(page, tabButton(page, 2));
  await waitForScreen(page, 'NewsViewController');
  await tap(page, page.getByRole('button', { name: 'Settings' }));
  await tap(page, page.getByRole('button', { name: 'Neighbours', exact: true }));
  await waitForScreen(page, 'NeighboursViewController');
  const remove = page.getByRole('button', { name: 'Remove Sam Green' });
  await remove.waitFor();
  await tap(page, remove);
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'Remove', exact: true }));
  await phone.getByText('The person who runs this Lendrobe has removed your account.').waitFor({ timeout: 10_000 });
});
