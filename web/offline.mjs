// Asks the host every few seconds whether it answers again; when it does, the page it was
// opened for is loaded anew.

const RETRY_MS = 3000;
const status = document.getElementById('retry');

async function tryAgain() {
  try {
    // Any answer at all means the host is up again (what it says is for the page to show).
    await fetch('/', { cache: 'no-store', redirect: 'manual' });
    status.textContent = 'Lendrobe answers again: opening it…';
    location.reload();
  } catch {
    status.textContent = 'Trying again…';
    setTimeout(tryAgain, RETRY_MS);
  }
}

setTimeout(tryAgain, RETRY_MS);
