// The browser's notifications for the loans the app says are due (the screen's
// `notifications.pending`), each shown at most once a day. The page asks the browser's
// permission only when the app asked for it in answer to the person's own tap; on load it
// only tells the app what the browser already allows.
//
// What was shown is remembered in this browser's storage, per loan and day: never in the
// service worker's cache, and never sent anywhere.

const SHOWN_KEY = 'lendrobe-reminded';
// The day may turn while the page stays open: look again now and then.
const DAY_CHECK_MS = 60_000;

function supported() {
  return typeof window.Notification === 'function' && window.isSecureContext;
}

// The browser's word (granted, denied, default), or ours for a browser without them.
function permissionState() {
  return supported() ? window.Notification.permission : 'unsupported';
}

// "2027-01-03" in the person's own time zone: a reminder is once per their day.
function localDay(now = new Date()) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

function readShown() {
  try {
    const value = JSON.parse(localStorage.getItem(SHOWN_KEY) ?? '{}');
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

function writeShown(shown) {
  try {
    localStorage.setItem(SHOWN_KEY, JSON.stringify(shown));
  } catch {
    // Storage full or refused: at worst a reminder shows twice in a day.
  }
}

function validRequests(tree) {
  const pending = tree?.notifications?.pending;
  if (!Array.isArray(pending)) return [];
  return pending.filter((one) => one && typeof one.id === 'string' && typeof one.title === 'string');
}

export class Reminders {
  // `send(event)` hands an event to the app and shows its answer.
  constructor(send) {
    this.send = send;
    this.pending = [];
    this.appPermission = 'default';
    setInterval(() => this.showDue(), DAY_CHECK_MS);
    // Back from another tab (the site's settings, say): the browser's word may have changed.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState !== 'visible') return;
      this.tellKnown();
      this.showDue();
    });
  }

  // Every screen the page shows: the app's list of what is due now, and what it believes the
  // browser allows.
  update(tree) {
    this.pending = validRequests(tree);
    const permission = tree?.notifications?.permission;
    this.appPermission = typeof permission === 'string' ? permission : 'default';
    this.showDue();
  }

  // When the page starts and when it comes back into view: where the browser's word differs
  // from the app's (an earlier visit's "allow", a block set in the site's settings since), the
  // app hears of it. Nobody is asked anything.
  tellKnown() {
    const state = permissionState();
    if (state !== this.appPermission) this.send({ type: 'notificationPermission', state });
  }

  // In the answer to a tap: when that tap made the app ask, the browser asks the person now,
  // within the tap's own moment (browsers ask only then). A browser that has been told no
  // answers at once, and the app says so.
  async askIfAsked(tree) {
    if (!tree?.notifications?.asking) return;
    let state = permissionState();
    if (state !== 'unsupported') {
      try {
        state = await window.Notification.requestPermission();
      } catch {
        state = 'unsupported';
      }
    }
    await this.send({ type: 'notificationPermission', state });
  }

  showDue() {
    // Nothing due first: asking the browser's permission is a round trip to the browser, on
    // every screen the page draws.
    if (this.pending.length === 0 || permissionState() !== 'granted') return;
    const today = localDay();
    const shown = readShown();
    // Days gone by no longer hold anything back: only today's entries are kept.
    const kept = {};
    for (const [id, day] of Object.entries(shown)) if (day === today) kept[id] = day;
    let changed = Object.keys(kept).length !== Object.keys(shown).length;
    for (const request of this.pending) {
      if (kept[request.id] === today) continue;
      try {
        // The tag is the loan's: a second one for the same loan replaces the first.
        const shown = new window.Notification(request.title, { body: request.body ?? '', tag: request.id });
        // A tap on it brings the page forward, where the loan is.
        shown.onclick = () => window.focus();
      } catch {
        continue;
      }
      kept[request.id] = today;
      changed = true;
    }
    if (changed) writeShown(kept);
  }
}
