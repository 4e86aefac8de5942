// The line the page's events go to the app by: through a worker (event-worker.mjs) where the
// page may share memory with it (a cross-origin isolated page), else by the page's own fetch.
//
// Why the worker: after a tap, the browser holds the page's own tasks (the answer to its
// fetch among them) until it has drawn the next frame, so an answer that came in two
// milliseconds is only drawn a frame later: two frames from the finger to the change. A tap
// instead waits in its own task, for a few milliseconds at most, for the worker to write the
// answer into the shared memory; the page draws it in that task and the very next frame
// shows it. An answer slower than that arrives as the worker's message, as any other.

const QUICK_WAIT_MS = 10;
const SHARED_BYTES = 1 << 20;

function plainFetch(body) {
  return fetch('/api/event', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body })
    .then(async (response) => ({ status: response.status, type: response.headers.get('Content-Type') ?? '', text: await response.text() }));
}

function startWorker() {
  if (!globalThis.crossOriginIsolated || typeof SharedArrayBuffer !== 'function' || typeof Worker !== 'function') return null;
  try {
    const worker = new Worker(new URL('./event-worker.mjs', import.meta.url), { type: 'module' });
    const shared = new SharedArrayBuffer(8 + SHARED_BYTES);
    worker.postMessage({ shared });
    return { worker, header: new Int32Array(shared, 0, 2), bytes: new Uint8Array(shared, 8) };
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
  // A worker that fails leaves nothing waiting for good: what waits is told.
  line.worker.onerror = () => {
    for (const resolve of waiting.values()) resolve({ failed: 'the event worker stopped' });
    waiting.clear();
  };
}

// The answer written for `seq`, when it is there within `ms`; the page's thread waits.
function takeWithin(seq, ms) {
  const deadline = performance.now() + ms;
  while (Atomics.load(line.header, 0) !== seq) {
    if (performance.now() > deadline) return null;
  }
  const length = Atomics.load(line.header, 1);
  if (length < 0) return null;
  // Decoded from a copy: text is never decoded from shared memory.
  return JSON.parse(decoder.decode(line.bytes.slice(0, length)));
}

// Answers { status, type, text } or { failed }, or a promise of it. `quick`: the caller is a
// tap's own task and nothing else is on its way; it may wait a few milliseconds.
export function postEvent(body, { quick = false } = {}) {
  if (!line) return plainFetch(body).catch((error) => ({ failed: error.message }));
  lastSeq += 1;
  const seq = lastSeq;
  const answered = new Promise((resolve) => waiting.set(seq, resolve));
  line.worker.postMessage({ seq, body });
  if (quick) {
    const answer = takeWithin(seq, QUICK_WAIT_MS);
    if (answer) {
      waiting.delete(seq);
      return answer;
    }
  }
  return answered;
}
