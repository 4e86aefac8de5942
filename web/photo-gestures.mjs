// Arrow keys and a sideways swipe over an item's photos, mapped onto the pager's own previous
// and next buttons: the app sees the same taps as from a pointer, and a button that is disabled
// at either end stops a key or a swipe there too.

const PREVIOUS = 'previousPhotoButton';
const NEXT = 'nextPhotoButton';
// A drag shorter than this, or more up and down than sideways, is a tap or a scroll.
const SWIPE_PX = 40;

function pagerButtons(layer) {
  const previous = layer.querySelector(`button[data-outlet="${PREVIOUS}"]`);
  const next = layer.querySelector(`button[data-outlet="${NEXT}"]`);
  return previous && next ? { previous, next } : null;
}

function centre(element) {
  const box = element.getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

function covers(element, point) {
  const box = element.getBoundingClientRect();
  return point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom;
}

// The photo the buttons sit on: the picture under both of them.
function pagerPhoto(layer, buttons) {
  const points = [centre(buttons.previous), centre(buttons.next)];
  return [...layer.querySelectorAll('img')].find((img) => points.every((point) => covers(img, point))) ?? null;
}

function press(button) {
  if (!button.disabled) button.click();
}

export class PhotoGestures {
  constructor(layer) {
    this.layer = layer;
    this.photo = null;
    this.swipe = null;
    this.swiped = false;
    layer.addEventListener('keydown', (event) => this.key(event));
    layer.addEventListener('pointerdown', (event) => this.start(event));
    layer.addEventListener('pointerup', (event) => this.end(event));
    layer.addEventListener('pointercancel', () => { this.swipe = null; });
    // The click that ends a swipe is not a tap on what lies under it.
    layer.addEventListener('click', (event) => {
      if (!this.swiped) return;
      this.swiped = false;
      event.stopPropagation();
      event.preventDefault();
    }, true);
  }

  // After each drawing: the shown photo takes the keyboard's focus and leaves vertical
  // panning to the browser, so a sideways drag reaches the page.
  update() {
    const buttons = pagerButtons(this.layer);
    const photo = buttons ? pagerPhoto(this.layer, buttons) : null;
    if (photo === this.photo) return;
    if (this.photo) {
      this.photo.removeAttribute('tabindex');
      this.photo.style.touchAction = '';
    }
    this.photo = photo;
    if (photo) {
      photo.tabIndex = 0;
      photo.style.touchAction = 'pan-y';
    }
  }

  key(event) {
    this.swiped = false;
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    const buttons = pagerButtons(this.layer);
    if (!buttons) return;
    const target = event.target;
    if (target !== buttons.previous && target !== buttons.next && target !== this.photo) return;
    event.preventDefault();
    press(event.key === 'ArrowLeft' ? buttons.previous : buttons.next);
  }

  start(event) {
    this.swiped = false;
    this.swipe = null;
    if (!event.isPrimary || !this.photo) return;
    if (!covers(this.photo, { x: event.clientX, y: event.clientY })) return;
    this.swipe = { x: event.clientX, y: event.clientY };
  }

  end(event) {
    const swipe = this.swipe;
    this.swipe = null;
    if (!swipe || !event.isPrimary) return;
    const dx = event.clientX - swipe.x;
    const dy = event.clientY - swipe.y;
    if (Math.abs(dx) < SWIPE_PX || Math.abs(dx) <= Math.abs(dy)) return;
    const buttons = pagerButtons(this.layer);
    if (!buttons) return;
    // Dragging the picture to the left brings the next one in.
    press(dx < 0 ? buttons.next : buttons.previous);
    this.swiped = true;
  }
}
