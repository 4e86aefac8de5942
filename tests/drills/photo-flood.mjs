// Reliability drill: many photo uploads at once, each a small JPEG whose header declares 8000 x
// 5000 pixels (inside the pixel limit: 160 MB of pixels to decode from some 80 KB sent). Two
// bounded phases on one lendrobe process:
//   closed - no photo picker is open;
//   open   - the add-item flow's photo picker is open (reached through the page in Chromium).
// Each phase sends `--uploads` photos at once, each on its own connection with the cookie, and
// prints every answer's status, the slowest answer and the process's peak resident memory
// (sampled every 20 ms).
//
//   node tests/drills/photo-flood.mjs [--uploads 32]

import { readFileSync } from 'node:fs';
import http from 'node:http';
import { openApp, openBrowser, outlet, PHONE, reachTabs, startApp, tap } from '../e2e/support.mjs';

const at = process.argv.indexOf('--uploads');
const uploads = at > 0 ? Number(process.argv[at + 1]) : 32;

function residentMiB(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
}

// A flat grey 8000 x 5000 JPEG, encoded by the browser.
async function largeFlatJpeg(page) {
  const base64 = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(8000, 5000);
    const context = canvas.getContext('2d');
    context.fillStyle = '#808080';
    context.fillRect(0, 0, 8000, 5000);
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.5 });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function upload(app, cookie, photo) {
  const started = process.hrtime.bigint();
  return new Promise((done) => {
    const request = http.request(
      { host: '127.0.0.1', port: app.port, path: '/api/photo', method: 'POST', agent: false, timeout: 60_000,
        headers: { Cookie: cookie, 'Content-Type': 'image/jpeg', 'Content-Length': photo.length } },
      (response) => {
        let body = '';
        response.on('data', (chunk) => { body += chunk; });
        response.on('end', () => {
          let reason = '';
          try { reason = JSON.parse(body).reason ?? ''; } catch {}
          done({ status: response.statusCode, reason, ms: Number(process.hrtime.bigint() - started) / 1e6 });
        });
      },
    );
    request.on('timeout', () => request.destroy(new Error('timeout')));
    request.on('error', (error) => done({ status: 0, reason: error.message, ms: Number(process.hrtime.bigint() - started) / 1e6 }));
    request.end(photo);
  });
}

async function flood(name, app, cookie, photo) {
  const before = residentMiB(app.pid);
  let peak = before;
  const sampler = setInterval(() => {
    try { peak = Math.max(peak, residentMiB(app.pid)); } catch {}
  }, 20);
  const answers = await Promise.all(Array.from({ length: uploads }, () => upload(app, cookie, photo)));
  await new Promise((done) => setTimeout(done, 200));
  clearInterval(sampler);
  const statuses = {};
  for (const { status, reason } of answers) {
    const key = reason ? `${status} ${reason}` : String(status);
    statuses[key] = (statuses[key] ?? 0) + 1;
  }
  const round = (value) => Math.round(value * 10) / 10;
  console.log(JSON.stringify({
    phase: name, uploads, photoBytes: photo.length, statuses,
    slowestMs: round(Math.max(...answers.map((a) => a.ms))),
    residentMiB: { before: round(before), peak: round(peak), end: round(residentMiB(app.pid)) },
  }));
}

const app = await startApp();
const browser = await openBrowser(PHONE);
try {
  const page = browser.page;
  await openApp(page, app);
  await reachTabs(page);
  const photo = await largeFlatJpeg(page);
  const token = /token=([0-9a-f]{64})/.exec(app.url)[1];
  const cookie = `lendrobe_${app.port}=${token}`;
  await flood('closed', app, cookie, photo);
  await tap(page, outlet(page, 'uploadButton'));
  const sheet = page.getByRole('alertdialog');
  await sheet.waitFor();
  await tap(page, sheet.getByRole('button', { name: 'Photo Library' }));
  await page.getByRole('dialog', { name: 'Photo Library' }).waitFor();
  await flood('open', app, cookie, photo);
} finally {
  await browser.close();
  await app.stop();
}
