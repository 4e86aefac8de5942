// The browser's Back (and a phone's system Back) is the app's Back. While the app has a way
// back (a pushed screen, an alert with a cancel button, the picker, an open drop-down), the
// page keeps one history entry of its own above the page's first entry; Back pops it, and the
// page asks the app to go back. Forward to that entry does nothing: it never replays a step.

const OWN_ENTRY = 'lendrobe-app';

export class BackButton {
  // `goBack()`: asks the app to go back; answers once the new screen is drawn.
  constructor(goBack) {
    this.goBack = goBack;
    this.canGoBack = false;
    window.addEventListener('popstate', (event) => this.popped(event.state));
  }

  // After every drawn screen.
  follow(tree) {
    this.canGoBack = !!tree.canGoBack;
    this.ensureEntry();
  }

  ensureEntry() {
    if (this.canGoBack && !this.onOwnEntry()) history.pushState({ [OWN_ENTRY]: true }, '');
  }

  onOwnEntry() {
    return history.state?.[OWN_ENTRY] === true;
  }

  async popped(state) {
    // Forward onto our own entry: nothing to do but remember we are there.
    if (state?.[OWN_ENTRY]) return;
    if (!this.canGoBack) return;
    await this.goBack();
    this.ensureEntry();
  }
}
