// The Lendrobe page: draws the app's screen inside a phone frame and sends a person's
// events back. The server renders; this page only draws what it is given.

import { fetchRender, fetchSamplePhotos, onBusyChange, openStream, sendEvent, sendPhoto } from './api.mjs';
import { ScreenDrawer } from './draw.mjs';
import { captureLeaving, play, transitionBetween } from './motion.mjs';
import { Overlays } from './overlays.mjs';

const TYPING_PAUSE_MS = 150;
const SCROLL_SETTLE_MS = 200;

const phone = document.getElementById('phone');
const windowLayer = document.getElementById('window-layer');
const overlayLayer = document.getElementById('overlay-layer');
const connection = document.getElementById('connection');
const root = document.documentElement;

let current = null;

function say(text) {
  if (connection.textContent !== text) connection.textContent = text;
}

// --- Drawing -------------------------------------------------------------------------------

function fitScreen(size) {
  const narrow = window.matchMedia('(max-width: 520px)').matches;
  const bezel = narrow ? 0 : 24;
  const room = narrow
    ? window.innerWidth / size.width
    : Math.min(1, (window.innerWidth - 32 - 2 * bezel) / size.width, (window.innerHeight - 32 - 2 * bezel) / size.height);
  const scale = Math.max(room, 0.1);
  phone.style.setProperty('--screen-width', `${size.width}px`);
  phone.style.setProperty('--screen-height', `${size.height}px`);
  phone.style.setProperty('--scale', String(scale));
}

function show(snapshot) {
  if (!snapshot?.tree) return;
  if (current && snapshot.version <= current.version) return;
  const transition = transitionBetween(current?.stack, snapshot.stack);
  const leaving = captureLeaving(windowLayer, transition);
  const before = current;
  current = snapshot;
  if (!before || before.tree.screen.width !== snapshot.tree.screen.width ||
      before.tree.screen.height !== snapshot.tree.screen.height) {
    fitScreen(snapshot.tree.screen);
  }
  drawer.draw(snapshot);
  overlays.draw(snapshot.tree);
  play(windowLayer, transition, leaving);
  root.dataset.version = String(snapshot.version);
  if (!before) {
    // Page load to the first drawn screen, for the browser tests' figures.
    window.lendrobeFirstDrawMs = performance.now();
    root.dataset.ready = 'true';
  }
}

async function send(event) {
  const answer = await sendEvent(event);
  if (answer.render) show(answer.render);
  say(answer.ok ? '' : answer.error ?? '');
  return answer;
}

// --- Typing and scrolling, gathered before they are sent ----------------------------------

const typing = new Map();  // view id -> { text, timer }

function typed(id, text) {
  const entry = typing.get(id) ?? {};
  clearTimeout(entry.timer);
  entry.text = text;
  entry.timer = setTimeout(() => flushTyping(id), TYPING_PAUSE_MS);
  typing.set(id, entry);
}

function flushTyping(onlyId) {
  for (const [id, entry] of [...typing]) {
    if (onlyId !== undefined && id !== onlyId) continue;
    clearTimeout(entry.timer);
    typing.delete(id);
    send({ type: 'typeText', view: id, text: entry.text });
  }
}

const scrolling = new Map();  // view id -> { x, y, inFlight, waiting, last }

function scrolled(id, x, y) {
  const entry = scrolling.get(id) ?? { inFlight: false, waiting: false };
  entry.x = x;
  entry.y = y;
  entry.last = performance.now();
  scrolling.set(id, entry);
  if (entry.inFlight) {
    entry.waiting = true;
    return;
  }
  sendScroll(id, entry);
}

async function sendScroll(id, entry) {
  entry.inFlight = true;
  entry.waiting = false;
  await send({ type: 'scroll', view: id, x: entry.x, y: entry.y });
  entry.inFlight = false;
  if (entry.waiting) sendScroll(id, entry);
}

function isScrolling(id) {
  const entry = scrolling.get(id);
  return !!entry && (entry.inFlight || entry.waiting || performance.now() - entry.last < SCROLL_SETTLE_MS);
}

// --- The app's events ----------------------------------------------------------------------

const drawer = new ScreenDrawer(windowLayer, {
  tap(id) {
    flushTyping();
    send({ type: 'tap', view: id });
  },
  tapCell(listId, row) {
    flushTyping();
    send({ type: 'tapCell', view: listId, row });
  },
  focus(id) {
    if (!drawer.focused.has(id)) send({ type: 'tap', view: id });
  },
  blur(id) {
    flushTyping(id);
    if (drawer.focused.has(id)) send({ type: 'endEditing', view: id });
  },
  typed,
  pressReturn(id, text) {
    typed(id, text);
    flushTyping(id);
    send({ type: 'return', view: id });
  },
  segment(id, index) {
    flushTyping();
    send({ type: 'segment', view: id, index });
  },
  scrolled,
  isScrolling,
});

const overlays = new Overlays(overlayLayer, {
  alertAction: (index) => send({ type: 'alertAction', index }),
  dropDownRow: (row) => send({ type: 'dropDownRow', row }),
  dismissDropDown: () => current && send({ type: 'tap', view: current.tree.window.id }),
  cancelPicker: () => send({ type: 'cancelPicker' }),
  samplePhoto: (name) => send({ type: 'samplePhoto', name }),
  async uploadPhoto(file) {
    const answer = await sendPhoto(file);
    if (answer.render) show(answer.render);
    return answer;
  },
});

onBusyChange((busy) => {
  if (busy) root.dataset.busy = 'true';
  else delete root.dataset.busy;
});

window.addEventListener('resize', () => current && fitScreen(current.tree.screen));

async function start() {
  try {
    const samples = fetchSamplePhotos();
    show(await fetchRender());
    openStream(show, say);
    overlays.setSamplePhotos(await samples);
  } catch (error) {
    say(`The app cannot be reached: ${error.message}`);
  }
}

start();
