// Push, pop and modal transitions, told apart by how the screen stacks changed between two
// renders, and played with CSS animations. A leaving screen is a copy of its last drawing.

const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

export function transitionBetween(before, after) {
  if (!before || !after) return null;
  if (after.presented > before.presented) return 'present';
  if (after.presented < before.presented) return 'dismiss';
  if (after.pushed > before.pushed) return 'push';
  if (after.pushed < before.pushed) return 'pop';
  return null;
}

// Call before drawing: a copy of what leaves, for the transitions that need one. None where
// no transition plays (reduced motion): copying a whole screen costs the answer's drawing
// milliseconds.
export function captureLeaving(layer, transition) {
  if (transition !== 'pop' && transition !== 'dismiss') return null;
  if (reducedMotion.matches) return null;
  const current = layer.firstElementChild;
  if (!current) return null;
  const copy = current.cloneNode(true);
  copy.setAttribute('aria-hidden', 'true');
  copy.setAttribute('inert', '');
  // The copy is only a picture: no test hook and no screen reader may find it.
  for (const element of [copy, ...copy.querySelectorAll('*')]) {
    for (const name of element.getAttributeNames()) {
      if (name.startsWith('data-') || name === 'id' || name === 'role' || name === 'tabindex') element.removeAttribute(name);
    }
  }
  copy.classList.add('leaving');
  return copy;
}

// Call after drawing.
export function play(layer, transition, leavingCopy) {
  if (!transition || reducedMotion.matches) return;
  const current = layer.firstElementChild;
  if (leavingCopy) {
    leavingCopy.classList.add(`motion-${transition}-out`);
    layer.append(leavingCopy);
    const done = () => leavingCopy.remove();
    leavingCopy.addEventListener('animationend', done, { once: true });
    setTimeout(done, 600);
  }
  if (current && (transition === 'push' || transition === 'present')) {
    const name = `motion-${transition}-in`;
    current.classList.remove(name);
    void current.offsetWidth;  // restart the animation when it plays twice in a row
    current.classList.add(name);
    current.addEventListener('animationend', () => current.classList.remove(name), { once: true });
  }
}
