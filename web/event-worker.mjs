// Sends the page's events to the app, one at a time as the page hands them over, and gives
// each answer back twice: written into the memory it shares with the page, whose wait on it
// is woken, and as a message for a page that stopped waiting.
// (After a tap, a browser may hold the page's own network answers back until it has drawn
// the next frame; this thread's answers are not held.)

let shared = null;
const encoder = new TextEncoder();

// The shared memory (event-line.mjs): a header of four numbers, [0] the number of the last
// answer written, [1] its length in bytes (-1: too long to fit), [2] 1 once this worker runs
// and holds the memory; then, from byte 16, the answer's bytes.
function publish(answer) {
  if (!shared) return;
  const header = new Int32Array(shared, 0, 4);
  const bytes = new Uint8Array(shared, 16);
  // (encodeInto takes no shared memory: the text is encoded, then copied.)
  const encoded = encoder.encode(JSON.stringify(answer));
  const fits = encoded.length <= bytes.length;
  if (fits) bytes.set(encoded);
  Atomics.store(header, 1, fits ? encoded.length : -1);
  // Last: the page reads the length and the bytes only once it sees this number.
  Atomics.store(header, 0, answer.seq);
  Atomics.notify(header, 0);
}

self.onmessage = async ({ data }) => {
  if (data.shared) {
    shared = data.shared;
    Atomics.store(new Int32Array(shared, 0, 4), 2, 1);
    return;
  }
  const { seq, body } = data;
  let answer;
  try {
    const response = await fetch('/api/event', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    answer = { seq, status: response.status, type: response.headers.get('Content-Type') ?? '', text: await response.text() };
  } catch (error) {
    answer = { seq, failed: error.message };
  }
  try {
    publish(answer);
  } finally {
    // The message always goes: a page that did not find the answer waits for it.
    self.postMessage(answer);
  }
};
