// Reliability drill: one lendrobe process under hostile connections while the person's browser
// keeps using it. Bounded phases:
//   slow   - connections that trickle a request head one line every 2 s and never finish it,
//            from another address (127.0.0.2) and from the person's own (127.0.0.1); each one
//            the server closes is opened again;
//   flood  - connections that send endless header lines (64 MB each) without the token; each
//            one the server closes is opened again at once;
//   slowhttptest (with --slowhttptest, when it is installed) - its slow headers (-H), slow body
//            (-B) and slow read (-X) modes from 127.0.0.1, without and with the token's cookie.
// Throughout, the person's browser (127.0.0.1, with the cookie) asks for the screen every 50 ms
// on one kept-alive connection, and once a second on a fresh connection (a reload, a reconnect
// after the idle timeout). Prints both clients' latencies, what the server did with the hostile
// connections and the process's resident memory (sampled every 250 ms).
//
//   node tests/drills/hostile-connections.mjs [--seconds 20] [--slow 300] [--flood 8]
//        [--slowhttptest 1000]   (connections per slowhttptest phase; 0 or absent: skipped)
//        [--only 'own address']  (only the phases whose name contains the text)

import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { spawn, spawnSync } from 'node:child_process';
import { startApp } from '../e2e/support.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const seconds = option('seconds', 20);
const slowCount = option('slow', 300);
const floodCount = option('flood', 8);
const slowhttptestCount = option('slowhttptest', 0);
// Runs only the phases whose name contains this text.
const onlyAt = process.argv.indexOf('--only');
const only = onlyAt > 0 ? process.argv[onlyAt + 1] : null;

function residentMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// The person's browser: the screen every `everyMs`, on one kept-alive connection, or on a fresh
// connection each time.
function normalClient(app, cookie, until, { everyMs = 50, fresh = false } = {}) {
  const agent = fresh ? false : new http.Agent({ keepAlive: true, maxSockets: 1 });
  const latencies = [];
  let failures = 0;
  return new Promise((done) => {
    const next = () => {
      if (Date.now() >= until) {
        if (agent) agent.destroy();
        done({ latencies: latencies.sort((a, b) => a - b), failures });
        return;
      }
      const started = process.hrtime.bigint();
      const request = http.get(
        { host: '127.0.0.1', port: app.port, path: '/api/render', agent, headers: { Cookie: cookie }, timeout: 10_000 },
        (response) => {
          response.resume();
          response.on('end', () => {
            if (response.statusCode !== 200) failures += 1;
            latencies.push(Number(process.hrtime.bigint() - started) / 1e6);
            setTimeout(next, everyMs);
          });
        },
      );
      request.on('timeout', () => request.destroy(new Error('timeout')));
      request.on('error', () => {
        failures += 1;
        setTimeout(next, everyMs);
      });
    };
    next();
  });
}

// Keeps `count` hostile connections open until `until`, opening a new one whenever the server
// closes one. `behave(socket)` makes it misbehave; answers are tallied by status.
function hostile(app, count, until, behave, localAddress) {
  const tally = { opened: 0, closedByServer: 0, statuses: {}, bytesSent: 0 };
  const open = new Set();
  const connect = () => {
    if (Date.now() >= until) return;
    const socket = net.connect({ host: '127.0.0.1', port: app.port, localAddress });
    tally.opened += 1;
    open.add(socket);
    let status = null;
    socket.on('data', (chunk) => {
      if (status) return;
      status = /^HTTP\/1\.1 (\d{3})/.exec(chunk.toString('latin1'))?.[1] ?? 'other';
      tally.statuses[status] = (tally.statuses[status] ?? 0) + 1;
    });
    const ended = () => {
      if (!open.delete(socket)) return;
      tally.bytesSent += socket.bytesWritten;
      if (Date.now() < until) {
        tally.closedByServer += 1;
        // Turned away for being too many: try again a second later, as a client would.
        if (status === '503') setTimeout(connect, 1000);
        else setImmediate(connect);
      }
    };
    socket.on('close', ended);
    socket.on('error', () => {});
    socket.on('connect', () => behave(socket, tally, until));
  };
  for (let i = 0; i < count; i += 1) connect();
  return {
    tally,
    stop() {
      for (const socket of open) {
        tally.bytesSent += socket.bytesWritten;
        socket.destroy();
      }
      open.clear();
    },
  };
}

function trickle(socket, _tally, until) {
  socket.write('GET /api/render HTTP/1.1\r\n');
  const timer = setInterval(() => {
    if (Date.now() >= until || socket.destroyed) return clearInterval(timer);
    socket.write('X-Slow: 1\r\n');
  }, 2000);
  socket.on('close', () => clearInterval(timer));
}

function floodHeaders(socket) {
  const piece = Buffer.from('X: y\r\n'.repeat(10_000));
  let left = 64 * 1024 * 1024;
  socket.write('GET /api/render HTTP/1.1\r\nHost: 127.0.0.1\r\n');
  const pump = () => {
    while (left > 0 && !socket.destroyed) {
      left -= piece.length;
      if (!socket.write(piece)) return socket.once('drain', pump);
    }
  };
  pump();
}

// slowhttptest in one mode against the app for the phase's length; stopped by its own -l, or
// killed ten seconds after it.
function slowhttptest(app, mode, cookie, until) {
  const seconds = Math.ceil((until - Date.now()) / 1000);
  const path = mode === '-B' ? '/api/event' : '/api/render';
  const args = [mode, '-c', String(slowhttptestCount), '-r', '200', '-i', '2', '-l', String(seconds), '-p', '3',
    '-u', `http://127.0.0.1:${app.port}${path}`];
  if (mode === '-X') args.push('-k', '4', '-n', '2', '-w', '1', '-y', '64', '-z', '8');
  if (cookie) args.push('-j', cookie);
  const child = spawn('slowhttptest', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', () => {});
  const exited = new Promise((done) => child.once('exit', done));
  const killer = setTimeout(() => child.kill('SIGKILL'), (seconds + 10) * 1000);
  const tally = { mode, withToken: Boolean(cookie), connections: slowhttptestCount };
  return {
    tally,
    async stop() {
      await exited;
      clearTimeout(killer);
      // Its last status block: how many connections it held open, and whether its own probe
      // still got answers.
      // eslint-disable-next-line no-control-regex
      const plain = output.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
      const last = (name) => [...plain.matchAll(new RegExp(`${name}:\\s+(\\d+)`, 'g'))].at(-1)?.[1];
      tally.pending = Number(last('pending'));
      tally.connected = Number(last('connected'));
      tally.error = Number(last('error'));
      tally.closed = Number(last('closed'));
      tally.serviceAvailable = /service available:\s+(\w+)/.exec(plain.split('\n').filter((l) => l.includes('service available')).at(-1) ?? '')?.[1];
    },
  };
}

function hasSlowhttptest() {
  return spawnSync('slowhttptest', ['-h']).error === undefined;
}

async function phase(name, start) {
  if (only && !name.includes(only)) return;
  const app = await startApp();
  const token = /token=([0-9a-f]{64})/.exec(app.url)[1];
  const cookie = `lendrobe_${app.port}=${token}`;
  const until = Date.now() + seconds * 1000;
  const memory = [];
  const sampler = setInterval(() => {
    try {
      memory.push(residentMiB(app.pid));
    } catch {}
  }, 250);
  const before = residentMiB(app.pid);
  const attack = start(app, until, cookie);
  const [normal, freshConnections] = await Promise.all([
    normalClient(app, cookie, until),
    normalClient(app, cookie, until, { everyMs: 1000, fresh: true }),
  ]);
  await attack.stop();
  clearInterval(sampler);
  await app.stop();
  const ms = (value) => Math.round(value * 100) / 100;
  console.log(
    JSON.stringify({
      phase: name,
      seconds,
      normalRequests: normal.latencies.length,
      normalFailures: normal.failures,
      normalMedianMs: ms(percentile(normal.latencies, 50)),
      normalP99Ms: ms(percentile(normal.latencies, 99)),
      normalMaxMs: ms(normal.latencies.at(-1)),
      freshRequests: freshConnections.latencies.length,
      freshFailures: freshConnections.failures,
      freshP99Ms: ms(percentile(freshConnections.latencies, 99)),
      freshMaxMs: ms(freshConnections.latencies.at(-1)),
      hostile: attack.tally,
      residentMiB: { before: ms(before), peak: ms(Math.max(...memory)), end: ms(memory.at(-1)) },
    }),
  );
}

await phase('slow clients', (app, until) => hostile(app, slowCount, until, trickle, '127.0.0.2'));
await phase('slow clients, own address', (app, until) => hostile(app, slowCount, until, trickle, '127.0.0.1'));
await phase('header flood', (app, until) => hostile(app, floodCount, until, floodHeaders));
if (slowhttptestCount > 0) {
  if (!hasSlowhttptest()) {
    console.log('slowhttptest is not installed (scripts/install-deps.sh tests): its phases are skipped');
  } else {
    for (const mode of ['-H', '-B', '-X']) {
      await phase(`slowhttptest ${mode}`, (app, until) => slowhttptest(app, mode, null, until));
      await phase(`slowhttptest ${mode} with the token`, (app, until, cookie) => slowhttptest(app, mode, cookie, until));
    }
  }
}
