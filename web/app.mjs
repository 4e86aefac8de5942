// The Lendrobe page: draws the app's screen inside a phone frame and sends a person's
// events back. The server renders; this page only draws what it is given.

import { fetchRender, fetchSamplePhotos, onBusyChange, openStream, sendEvent, sendPhoto } from './api.mjs';
import { ScreenDrawer } from './draw.mjs';
import { captureLeaving, play, transitionBetween } from './motion.mjs';
import { Overlays } from './overlays.mjs';
import { BackButton } from './history.mjs';
import { firstScreen } from './first-screen.mjs';
import { PhotoGestures } from './photo-gestures.mjs';
import { Reminders } from './reminders.mjs';
import { screenTitle, topScreen } from './names.mjs';

const TYPING_PAUSE_MS = 150;
const SCROLL_SETTLE_MS = 200;

const phone = document.getElementById('phone');
const windowLayer = document.getElementById('window-layer');
const overlayLayer = document.getElementById('overlay-layer');
const connection = document.getElementById('connection');
const root = document.documentElement;
const heading = document.getElementById('screen-title');

let current = null;

// The status line speaks only to people, about the connection; what the app refuses is never
// shown (a tap that arrives as the screen changes is simply dropped).
const STATUS = {
  connected: '',
  reconnecting: 'Reconnecting…',
  stopped: 'Lendrobe has stopped: start it again, then reload this page.',
};

function say(state) {
  const text = STATUS[state] ?? '';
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
  const transition = transitionBetween(current?.tree.stack, snapshot.tree.stack);
  const leaving = captureLeaving(windowLayer, transition);
  const before = current;
  current = snapshot;
  if (!before || before.tree.screen.width !== snapshot.tree.screen.width ||
      before.tree.screen.height !== snapshot.tree.screen.height) {
    fitScreen(snapshot.tree.screen);
  }
  drawer.draw(snapshot);
  photoGestures.update();
  overlays.draw(snapshot.tree, snapshot.limits);
  // Behind an alert, the picker or an open list the screen takes no focus and no clicks.
  const overlayOpen = !!(snapshot.tree.alert || snapshot.tree.picker || snapshot.tree.dropDown);
  windowLayer.inert = overlayOpen;
  nameScreen(snapshot.tree, before !== null, overlayOpen);
  play(windowLayer, transition, leaving);
  history.follow(snapshot.tree);
  reminders.update(snapshot.tree);
  root.dataset.version = String(snapshot.version);
  if (!before) {
    // Page load to the first drawn screen, for the browser tests' figures.
    window.lendrobeFirstDrawMs = performance.now();
    root.dataset.ready = 'true';
  }
}

// The page's heading names the screen; after a change of screen, focus moves to it, so the
// keyboard and a screen reader start at the top of the new screen.
let shownScreenId = null;

function nameScreen(tree, changed, overlayOpen) {
  const top = topScreen(tree.window);
  const title = screenTitle(top, tree.window);
  if (heading.textContent !== title) heading.textContent = title;
  const id = top?.id ?? null;
  const newScreen = id !== shownScreenId;
  shownScreenId = id;
  if (!changed || overlayOpen) return;
  // Also when what had focus went away (the alert that just closed).
  const focusLost = document.activeElement === document.body || !document.activeElement?.isConnected;
  if (newScreen || focusLost) heading.focus({ preventScroll: true });
}

async function send(event, options) {
  const answer = await sendEvent(event, options);
  if (answer.render) show(answer.render);
  if (answer.unreachable) say('stopped');
  else if (answer.render) say('connected');
  return answer;
}

// A tap, a row, an alert button: one at a time. A second one made before the first has been
// answered was aimed at a screen that is about to change, and is dropped.
let tapInFlight = false;

async function sendTap(event) {
  if (tapInFlight) return { ok: false, dropped: true };
  tapInFlight = true;
  try {
    flushTyping();
    const answer = await send(event, { quick: true });
    // Other taps wait while the browser asks: they were aimed at the screen behind its question.
    await reminders.askIfAsked(answer.render?.tree);
    return answer;
  } finally {
    tapInFlight = false;
  }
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
    sendTap({ type: 'tap', view: id });
  },
  tapCell(listId, row) {
    sendTap({ type: 'tapCell', view: listId, row });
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

const photoGestures = new PhotoGestures(windowLayer);

const reminders = new Reminders((event) => send(event));

const history = new BackButton(() => sendTap({ type: 'goBack' }));

const overlays = new Overlays(overlayLayer, {
  alertAction: (index) => sendTap({ type: 'alertAction', index }),
  dropDownRow: (row) => sendTap({ type: 'dropDownRow', row }),
  dismissDropDown: () => sendTap({ type: 'closeDropDown' }),
  cancelPicker: () => sendTap({ type: 'cancelPicker' }),
  samplePhoto: (name) => sendTap({ type: 'samplePhoto', name }),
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

// The installed app's shell (service-worker.js), once the first screen is drawn. Browsers
// offer workers to secure pages only (this machine's own names, not a plain-HTTP address on
// the Wi-Fi): elsewhere the page works as before, without one.
function keepShell() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('/service-worker.js', { scope: '/', updateViaCache: 'none' }).catch(() => {});
}

async function start() {
  try {
    const samples = fetchSamplePhotos();
    show(await fetchRender(firstScreen));
    keepShell();
    reminders.tellKnown();
    openStream(show, say);
    overlays.setSamplePhotos(await samples);
  } catch {
    say('stopped');
  }
}

start();
