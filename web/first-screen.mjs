// The page's first module: it asks for the app's screen at once, while the browser is still
// loading the page's other modules, so the answer is in by the time they run.

export const firstScreen = fetch('/api/render', { cache: 'no-store' });
// Whoever awaits it handles a failure; the early promise itself must not be reported unhandled.
firstScreen.catch(() => {});
