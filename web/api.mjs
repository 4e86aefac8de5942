// Talks to the lendrobe server: the screen, events, photos, and the stream of screens that
// change without a request (timers). The session cookie goes with every request.

import { postEvent } from './event-line.mjs';

// Answers carry `unreachable` when the request never got an answer from the app (the server
// is gone, or the app did not answer in time): the page tells the person; the host's own
// refusal texts are for tests and logs, never for the screen. `answer`: { status, type, text }.
function answerOf({ status, type, text }) {
  if (!type.startsWith('application/json')) {
    return { ok: false, error: text.trim() || `The server answered ${status}.`, unreachable: status >= 500 };
  }
  const body = JSON.parse(text);
  if (status >= 500) body.unreachable = true;
  return body;
}

async function readJson(response) {
  return answerOf({ status: response.status, type: response.headers.get('Content-Type') ?? '', text: await response.text() });
}

// `asked`: a request for the screen already on its way (the page's first one).
export async function fetchRender(asked = fetch('/api/render', { cache: 'no-store' })) {
  const response = await asked;
  if (!response.ok) throw new Error((await readJson(response)).error);
  return response.json();
}

export async function fetchSamplePhotos() {
  const response = await fetch('/api/sample-photos', { cache: 'no-store' });
  if (!response.ok) return [];
  const body = await response.json();
  return Array.isArray(body.photos) ? body.photos.filter((name) => typeof name === 'string') : [];
}

// Events go one at a time, in the order they were made: typing must reach the app before the
// return key that follows it.
let queue = Promise.resolve();
let pending = 0;
const busyListeners = new Set();

export function onBusyChange(listener) {
  busyListeners.add(listener);
}

function track(delta) {
  pending += delta;
  for (const listener of busyListeners) listener(pending > 0);
}

function enqueue(send) {
  track(1);
  const result = queue.then(send, send);
  queue = result.catch(() => {});
  return result.finally(() => track(-1));
}

// Answers { ok, error?, render? } and never throws. `quick`: a tap, sent from its own task; when
// nothing else is on its way, its answer may come within that task (see event-line.mjs).
export function sendEvent(event, { quick = false } = {}) {
  const idle = pending === 0;
  return enqueue(async () => {
    const answer = await postEvent(JSON.stringify(event), { quick: quick && idle });
    if (answer.failed) return { ok: false, error: `The app cannot be reached (${answer.failed}).`, unreachable: true };
    // A tap after the session has ended (see openStream) shows why instead of doing nothing.
    if (answer.status === 401 || answer.status === 403) reloadIfSessionEnded();
    try {
      return answerOf(answer);
    } catch (error) {
      return { ok: false, error: `The app's answer cannot be read (${error.message}).`, unreachable: true };
    }
  });
}

export function sendPhoto(blob) {
  return enqueue(async () => {
    try {
      const response = await fetch('/api/photo', {
        method: 'POST',
        headers: { 'Content-Type': blob.type || 'application/octet-stream' },
        body: blob,
      });
      const answer = await readJson(response);
      // The server's own body limit answers before the host can give a reason.
      if (response.status === 413) answer.reason ??= 'tooLarge';
      return answer;
    } catch (error) {
      return { ok: false, error: `The photo could not be sent (${error.message}).`, unreachable: true };
    }
  });
}

// Calls onRender(snapshot) for every screen the server pushes; onState('reconnecting') when
// the connection drops and onState('connected') when it is back. EventSource reconnects by
// itself.
export function openStream(onRender, onState) {
  const stream = new EventSource('/api/stream');
  stream.addEventListener('render', (message) => {
    try {
      onRender(JSON.parse(message.data));
    } catch {
      // A malformed push is ignored; the next one or the next answer redraws.
    }
  });
  stream.addEventListener('open', () => onState('connected'));
  stream.addEventListener('error', () => {
    onState('reconnecting');
    // The browser retries a dropped stream, not one the server refused: a session that has
    // ended (neighbours mode: the person was removed) reloads, so the page shows the server's
    // sentence instead of reconnecting for ever.
    if (stream.readyState === EventSource.CLOSED) reloadIfSessionEnded();
  });
  return stream;
}

async function reloadIfSessionEnded() {
  try {
    const response = await fetch('/api/render', { cache: 'no-store' });
    if (response.status === 401 || response.status === 403) location.reload();
  } catch {
    // Not reachable at all: the status line says so already.
  }
}
