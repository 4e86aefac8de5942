// Shared by the browser tests: starts `lendrobe` on a free port with temporary copies of the
// sample bundle and documents, drives Debian's Chromium through playwright-core with a fresh
// profile, and saves screenshots of the screens for the README.

import { spawn } from 'node:child_process';
import { closeSync, cpSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const shippedBundle = join(repoRoot, 'resources');
const screenshotDirectory = join(repoRoot, 'docs', 'screenshots');

const STARTUP_TIMEOUT_MS = 20_000;

export function lendrobeBinary() {
  const fromEnvironment = process.env.LENDROBE_BIN;
  if (fromEnvironment) return fromEnvironment;
  const buildDirectory = process.env.LENDROBE_BUILD_DIR ?? join(repoRoot, 'build');
  return join(buildDirectory, 'lendrobe');
}

export function chromiumPath() {
  return process.env.LENDROBE_CHROMIUM ?? '/usr/bin/chromium';
}

// The address the app prints ("Open http://...") on its standard output, read through a pipe.
function printedAddress(child, lines, errors) {
  return new Promise((resolveAddress, reject) => {
    let pending = '';
    let addressSeen = false;
    const timer = setTimeout(() => reject(new Error(`lendrobe did not print its address: ${errors()}`)), STARTUP_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      let newline;
      while ((newline = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, newline);
        pending = pending.slice(newline + 1);
        lines.push(line);
        const match = /^Open (http:\/\/127\.0\.0\.1:(\d+)\/\?token=[0-9a-f]{64})$/.exec(line);
        if (match && !addressSeen) {
          addressSeen = true;
          clearTimeout(timer);
          resolveAddress({ url: match[1], port: Number(match[2]) });
        }
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`lendrobe exited (${code}) before printing its address: ${errors()}`));
    });
  });
}

// The same address from the note the app leaves in its bundle once it listens (written just
// before it prints the line); for an app whose standard output nobody reads.
function notedAddress(child, bundle, lines, errors) {
  return new Promise((resolveAddress, reject) => {
    const note = join(bundle, '.lendrobe-running');
    const startedAt = Date.now();
    const exited = (code) => reject(new Error(`lendrobe exited (${code}) before noting its address: ${errors()}`));
    child.once('exit', exited);
    const look = () => {
      // (Empty for a moment while the app writes it.)
      const match = existsSync(note) && /^(http:\/\/127\.0\.0\.1:(\d+)\/\?token=[0-9a-f]{64})\n/.exec(readFileSync(note, 'utf8'));
      if (match) {
        child.off('exit', exited);
        lines.push(`Open ${match[1]}`);
        resolveAddress({ url: match[1], port: Number(match[2]) });
      } else if (Date.now() - startedAt > STARTUP_TIMEOUT_MS) {
        child.off('exit', exited);
        reject(new Error(`lendrobe did not note its address: ${errors()}`));
      } else {
        setTimeout(look, 20);
      }
    };
    look();
  });
}

// Starts the app on its own copy of the sample bundle. `prepareBundle(dir)` may change the
// copy before launch. `keepOutput: false` sends the app's standard output to /dev/null and
// takes its address from the note it leaves in its bundle: a big catalogue's closet prints the
// whole document on every visit (385 MB at a million items), and reading that through a pipe,
// even to drop it, takes this process's CPU and memory (its collector) from the app and the
// browser that a bench measures beside it.
// `port`: a fixed port (another launch on the same address), else any free one.
// `today`: the day the app lives in (YYYY-MM-DD, its LENDROBE_TODAY), else the real one.
// `again`: an app stopped with stop({ keepFiles: true }), started again on its own bundle and
// documents (a restart). `extraArgs`: more of the command line (--forget-browsers).
export async function startApp({ prepareBundle, screen, keepOutput = true, port = 0, today, again, extraArgs = [] } = {}) {
  const workDirectory = again?.workDirectory ?? mkdtempSync(join(tmpdir(), 'lendrobe-e2e-'));
  const bundle = join(workDirectory, 'Bundle');
  const documents = join(workDirectory, 'Documents');
  if (!again) {
    cpSync(shippedBundle, bundle, { recursive: true });
    mkdirSync(documents);
    if (prepareBundle) prepareBundle(bundle);
  }

  const args = ['--port', String(port), '--bundle', bundle, '--documents', documents, '--no-browser', ...extraArgs];
  if (screen) args.push('--screen', screen);
  const env = today === undefined ? process.env : { ...process.env, LENDROBE_TODAY: today };
  const output = keepOutput ? 'pipe' : openSync('/dev/null', 'w');
  const child = spawn(lendrobeBinary(), args, { stdio: ['ignore', output, 'pipe'], env });
  if (!keepOutput) closeSync(output);
  const lines = [];
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });

  const address = keepOutput ? await printedAddress(child, lines, () => errors)
    : await notedAddress(child, bundle, lines, () => errors);

  return {
    ...address,
    pid: child.pid,
    workDirectory,
    bundle,
    documents,
    lines,
    // `keepFiles`: the bundle and documents stay, for startApp({ again }).
    async stop({ keepFiles = false } = {}) {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
      if (!keepFiles) rmSync(workDirectory, { recursive: true, force: true });
      return child.exitCode;
    },
  };
}

// A phone held upright, touch screen and all; the default is a desktop window.
export const PHONE = { viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
export const DESKTOP = { viewport: { width: 900, height: 900 } };

// `bypassCSP` lets a test inject a checker (axe-core) into the page; every other test keeps
// the page's own Content-Security-Policy.
export async function openBrowser(device = DESKTOP, { bypassCSP = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'lendrobe-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
    reducedMotion: 'reduce',
    bypassCSP,
    ...device,
  });
  const problems = [];
  const watch = (page) => {
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      // Refused events (409) and refused photos (422) are answers the page shows; Chromium
      // still logs them as failed loads.
      if (/status of (409|422)\b/.test(message.text())) return;
      if (message.type() === 'error') problems.push(`console: ${message.text()} ${message.location()?.url ?? ''}`);
    });
    page.on('dialog', (dialog) => {
      problems.push(`unexpected dialog: ${dialog.message()}`);
      dialog.dismiss();
    });
    return page;
  };
  const page = watch(context.pages()[0] ?? await context.newPage());
  return {
    page,
    problems,
    // Another tab of the same browser (same cookies), watched like the first.
    async newPage() {
      return watch(await context.newPage());
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the printed address (which trades the token for the cookie) and waits for the first
// drawn screen.
export async function openApp(page, app) {
  await page.goto(app.url);
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}

async function launch({ device = DESKTOP, bypassCSP = false, open = true, ...appOptions }) {
  const app = await startApp(appOptions);
  let browser;
  try {
    browser = await openBrowser(device, { bypassCSP });
    if (open) await openApp(browser.page, app);
  } catch (error) {
    await browser?.close();
    await app.stop();
    throw error;
  }
  return { app, browser, page: browser.page };
}

async function shutDown(session) {
  await session.browser?.close();
  await session.app?.stop();
}

// One app (on a temporary copy of the bundle) and one fresh browser for a whole test file:
// registers the file's before and after hooks and answers the session, whose `app`, `browser`
// and `page` are set before the first test runs. Options: `device` (DESKTOP), `bypassCSP`,
// `open` (false leaves the page blank), `then(page)` (run once the page shows its first
// screen: reach the tabs, say), and what startApp takes (`prepareBundle`, `screen`).
export function appForFile({ then, ...options } = {}) {
  const session = {};
  before(async () => {
    Object.assign(session, await launch(options));
    if (then) await then(session.page);
  });
  after(() => shutDown(session));
  return session;
}

// The same for one test: runs `body(session)` and closes the browser and the app whatever
// happens.
export async function withApp(options, body) {
  const session = await launch(options);
  try {
    return await body(session);
  } finally {
    await shutDown(session);
  }
}

// Waits until no event is on its way and the page has drawn the latest answer.
export async function settle(page) {
  await page.locator('html:not([data-busy])').waitFor({ state: 'attached' });
}

// Polls a function in the page until it answers true. (The page's Content-Security-Policy
// forbids the string evaluation that page.waitForFunction relies on.)
export async function waitUntil(page, predicate, argument, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(predicate, argument))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

export async function tap(page, locator) {
  await locator.click();
  await settle(page);
}

export function screen(page, controllerClass) {
  return page.locator(`#window-layer [data-screen="${controllerClass}"]`).first();
}

export async function waitForScreen(page, controllerClass) {
  await screen(page, controllerClass).waitFor({ state: 'attached' });
  await settle(page);
}

// Pictures load after the screen is drawn: waits until every picture the phone shows is in.
export async function picturesLoaded(page) {
  await waitUntil(page, () => [...document.querySelectorAll('#phone img[src]')].every((image) => image.complete));
}

// Saves what the phone shows as docs/screenshots/<name>.png.
export async function saveScreenshot(page, name) {
  mkdirSync(screenshotDirectory, { recursive: true });
  // The picture in the README shows the pictures too.
  await picturesLoaded(page);
  await page.locator('#phone').screenshot({ path: join(screenshotDirectory, `${name}.png`), animations: 'disabled' });
}

// From the start screen through the contacts alert and the first screen to the tabs.
export async function reachTabs(page) {
  await waitForScreen(page, 'StartViewController');
  await tap(page, page.getByRole('button', { name: 'Continue', exact: true }));
  await tap(page, page.getByRole('alertdialog').getByRole('button', { name: 'OK' }));
  await waitForScreen(page, 'FirstViewController');
  await tap(page, page.getByRole('button', { name: 'Continue with Facebook' }));
  await waitForScreen(page, 'ClosetViewController');
}

export function tabButton(page, index) {
  return page.locator(`#window-layer [data-outlet="buttons"][data-index="${index}"]`);
}

export function outlet(page, name) {
  return page.locator(`#window-layer [data-outlet="${name}"]`);
}

export function readJson(file) {
  return JSON.parse(readFileSync(file, 'utf8'));
}

export function writeJson(file, value) {
  writeFileSync(file, JSON.stringify(value, null, 2));
}

export function samplePhotoPath(name) {
  const file = join(shippedBundle, 'SamplePhotos', name);
  if (!existsSync(file)) throw new Error(`no sample photo ${name}`);
  return file;
}

async function scrollListTo(page, listOutlet, where) {
  const list = outlet(page, listOutlet);
  await list.evaluate((element, end) => { element.scrollTop = end ? element.scrollHeight : 0; }, where === 'end');
  await waitUntil(page, (name) => {
    const element = document.querySelector(`#window-layer [data-outlet="${name}"]`);
    return !!element && Math.abs(Number(element.dataset.serverTop) - element.scrollTop) < 1;
  }, listOutlet);
  await settle(page);
}

// Scrolls a list to its end and answers how many rows it has (the last row's index + 1); the
// list stays scrolled to the end, so its last cell is on screen.
export async function scrollToEnd(page, listOutlet) {
  await scrollListTo(page, listOutlet, 'end');
  const rows = await outlet(page, listOutlet).locator('[data-row]').evaluateAll(
    (cells) => cells.map((cell) => Number(cell.dataset.row)));
  return rows.length === 0 ? 0 : Math.max(...rows) + 1;
}

export async function rowCount(page, listOutlet) {
  const count = await scrollToEnd(page, listOutlet);
  await scrollListTo(page, listOutlet, 'start');
  return count;
}

// The app's own view of the screen, as the host renders it (not what the page drew).
export async function appScreen(page) {
  return page.evaluate(async () => (await fetch('/api/render', { cache: 'no-store' })).json());
}

// The text the app holds in the view with this outlet.
export async function appText(page, outletName) {
  const { tree } = await appScreen(page);
  const find = (node) => {
    if (node.outlet === outletName) return node;
    for (const child of node.children ?? []) {
      const found = find(child);
      if (found) return found;
    }
    return null;
  };
  return find(tree.window)?.text ?? '';
}

// What the status line says to the person.
export async function statusText(page) {
  return (await page.locator('#connection').textContent()).trim();
}
