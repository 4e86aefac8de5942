// The page's first module: it asks for the app's screen at once, while the browser is still
// loading the page's other modules, so the answer is in by the time they run.

// The start address answers with the page itself and the session cookie; the token leaves
// the address bar (and the history entry) before anything else happens. So does an
// invitation (neighbours mode): it is good for one sign-up, and a reload after logging out
// must not open it again.
if (new URLSearchParams(location.search).has('token') || location.pathname === '/join') {
  history.replaceState(history.state, '', '/');
}

export const firstScreen = fetch('/api/render', { cache: 'no-store' });
// Whoever awaits it handles a failure; the early promise itself must not be reported unhandled.
firstScreen.catch(() => {});
