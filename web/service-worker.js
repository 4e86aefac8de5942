// Keeps the page's shell (its code, style, fonts and icons: nothing of a person's) so that
// the installed app opens at once, and shows a page that says the app cannot be reached, and
// keeps trying, when the computer that runs it does not answer.
//
// - The page itself is always asked of the host: an old shell is never shown to a newer host.
// - Files under /c/<version>/ are named by their content: kept, and answered from the cache.
//   Another version's files are asked of the host, which has only its own.
// - The app's answers (/api/), pictures and photos are never kept.
// The host writes this client's version and shell into this file as it serves it; a new
// client is a new file, which the browser installs in place of this one.

const VERSION = '__LENDROBE_CLIENT_VERSION__';
const SHELL = __LENDROBE_SHELL__;
const CACHE = `lendrobe-shell-${VERSION}`;
const KEPT = `/c/${VERSION}/`;
const OFFLINE = `${KEPT}offline.html`;

self.addEventListener('install', (event) => {
  // The app's answers, pictures and photos go straight to the host, without waking this
  // worker: a tap's answer waits for nothing here (where the browser can be told so).
  if (event.addRoutes && typeof URLPattern === 'function') {
    event.addRoutes(['/api/*', '/image', '/sample-photos/*', '/fonts/*'].map((pathname) => ({
      condition: { urlPattern: new URLPattern({ pathname }) },
      source: 'network',
    }))).catch(() => {});
  }
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('lendrobe-shell-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function kept(request) {
  const cache = await caches.open(CACHE);
  const found = await cache.match(request);
  if (found) return found;
  const response = await fetch(request);
  if (response.ok) await cache.put(request, response.clone());
  return response;
}

async function page(request) {
  try {
    return await fetch(request);
  } catch {
    return (await caches.match(OFFLINE)) ?? Response.error();
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
  } else if (url.pathname.startsWith(KEPT)) {
    event.respondWith(kept(request));
  }
});
