// The line the page's events go to the app by: through a worker (event-worker.mjs) where the
// page may share memory with it (a cross-origin isolated page), else by the page's own fetch.
//
// Why the worker: after a tap, the browser holds the page's own tasks (the answer to its
// fetch among them, and the worker's messages) until it has drawn the next frame, so an
// answer that came in two milliseconds is only drawn a frame later: two frames from the
// finger to the change. The worker instead writes the answer into memory it shares with the
// page and wakes the page's wait on it (Atomics.waitAsync), which the browser does not hold:
// the page draws the answer as soon as it is there, and the next frame shows it. A browser
// without that wait has the tap wait in its own task, spinning for a few milliseconds at
// most, which keeps a processor from the worker, the browser and the app while it spins.
// An answer slower than the wait arrives as the worker's message, as any other.

const QUICK_WAIT_MS = 10;
// Waiting without holding the thread costs nothing while the app works: the wait may be long.
const ASYNC_WAIT_MS = 2000;
const waitsAsync = typeof Atomics.waitAsync === 'function';
const SHARED_BYTES = 1 << 20;

function plainFetch(body) {
  return fetch('/api/event', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body })
    .then(async (response) => ({ status: response.status, type: response.headers.get('Content-Type') ?? '', text: await response.text() }));
}

function startWorker() {
  if (!globalThis.crossOriginIsolated || typeof SharedArrayBuffer !== 'function' || typeof Worker !== 'function') return null;
  try {
    const worker = new Worker(new URL('./event-worker.mjs', import.meta.url), { type: 'module' });
    // The layout is event-worker.mjs's: four numbers, then the answer's bytes.
    const shared = new SharedArrayBuffer(16 + SHARED_BYTES);
    worker.postMessage({ shared });
    return { worker, header: new Int32Array(shared, 0, 4), bytes: new Uint8Array(shared, 16) };
  } catch {
    return null;
  }
}

const line = startWorker();
const waiting = new Map();  // answer number -> resolve
let lastSeq = 0;
const decoder = new TextDecoder();

if (line) {
  line.worker.onmessage = ({ data }) => {
    const resolve = waiting.get(data.seq);
    waiting.delete(data.seq);
    resolve?.(data);
  };
  // A worker that fails leaves nothing waiting for good: what waits is told, and the events
  // after it go by the page's own fetch.
  line.worker.onerror = () => {
    line.stopped = true;
    for (const resolve of waiting.values()) resolve({ failed: 'the event worker stopped' });
    waiting.clear();
  };
}

// The answer in the shared memory, which is the one for `seq` (or null: too long to fit).
function readAnswer() {
  const length = Atomics.load(line.header, 1);
  if (length < 0) return null;
  // Decoded from a copy: text is never decoded from shared memory.
  return JSON.parse(decoder.decode(line.bytes.slice(0, length)));
}

// The answer written for `seq`, when it is there within `ms`; the page's thread waits.
function takeWithin(seq, ms) {
  const deadline = performance.now() + ms;
  while (Atomics.load(line.header, 0) !== seq) {
    if (performance.now() > deadline) return null;
  }
  return readAnswer();
}

// The same without holding the thread: a promise of the answer, or of null after `ms`.
async function awaitWithin(seq, ms) {
  const deadline = performance.now() + ms;
  for (;;) {
    const written = Atomics.load(line.header, 0);
    if (written === seq) return readAnswer();
    const left = deadline - performance.now();
    if (left <= 0) return null;
    // Wakes when the worker writes another answer (or at once if it just did).
    const { async, value } = Atomics.waitAsync(line.header, 0, written, left);
    if (async) await value;
  }
}

// Answers { status, type, text } or { failed }, or a promise of it. `quick`: the caller is a
// tap's own task and nothing else is on its way; its answer is looked for in the shared
// memory (without waitAsync, the tap's task spins a few milliseconds for it).
export function postEvent(body, { quick = false } = {}) {
  // Until the worker runs (it is started with the page, long before a tap), and where it
  // never does (its script could not be loaded), the page's own fetch carries the event.
  if (!line || line.stopped || Atomics.load(line.header, 2) !== 1) {
    return plainFetch(body).catch((error) => ({ failed: error.message }));
  }
  lastSeq += 1;
  const seq = lastSeq;
  const answered = new Promise((resolve) => waiting.set(seq, resolve));
  line.worker.postMessage({ seq, body });
  if (quick && waitsAsync) {
    // Whichever comes first; the message also tells of a worker that stopped.
    const written = awaitWithin(seq, ASYNC_WAIT_MS).then((answer) => answer ?? answered);
    return Promise.race([written, answered]).then((answer) => {
      waiting.delete(seq);
      return answer;
    });
  }
  if (quick) {
    const answer = takeWithin(seq, QUICK_WAIT_MS);
    if (answer) {
      waiting.delete(seq);
      return answer;
    }
  }
  return answered;
}
