// Readable names for things the app only names in code: image names, outlets, actions.

// "images/wren.png" -> "wren", "dress_blue_dots" -> "dress blue dots".
export function imageLabel(name) {
  if (!name) return '';
  const base = name.split('/').pop().replace(/\.(png|jpe?g)$/i, '');
  return base.replace(/[_-]+/g, ' ').trim();
}

// "emailField" -> "email field", "Price" -> "price".
export function codeNameLabel(name) {
  if (!name) return '';
  return name
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/[_-]+/g, ' ')
    .trim()
    .toLowerCase();
}

// The screen a person is on: the deepest controller view that is shown (a tab's screen inside
// the tab bar's, a pushed screen inside its navigation controller's), and its title: the
// navigation bar's title when it shows one, else a name made from the controller's.
export function topScreen(window) {
  let found = null;
  // Answers whether the subtree holds a screen; the last screen holding none is the top one.
  const visit = (node) => {
    if (node.hidden) return false;
    let holdsScreen = false;
    for (const child of node.children ?? []) holdsScreen = visit(child) || holdsScreen;
    if (node.screen && !holdsScreen) found = node;
    return holdsScreen || !!node.screen;
  };
  visit(window);
  return found;
}

// The title is the one the person sees: the navigation bar's above the screen (the bar belongs
// to the navigation controller around it), else a name made from the controller's.
export function screenTitle(screenNode, window) {
  if (!screenNode) return 'Lendrobe';
  let barTitle = '';
  const visit = (node) => {
    if (node.hidden || barTitle) return;
    if (node.kind === 'navigationBar') {
      const title = (node.children ?? []).find((child) => child.kind === 'label' && !child.hidden && child.text);
      if (title) barTitle = title.text;
      return;
    }
    (node.children ?? []).forEach(visit);
  };
  visit(screenNode);
  if (!barTitle && window) visit(window);
  if (barTitle) return barTitle;
  const words = codeNameLabel(screenNode.screen.replace(/ViewController$|Controller$/, ''));
  return words ? words[0].toUpperCase() + words.slice(1) : 'Lendrobe';
}

// A font family list for a font the app names: its own face when the page has one, else the
// app's system font. Each has a stack in the style sheet (--font-<name>): the face, then local
// fonts sized to match it, drawn with until it arrives.
export function fontFamily(fontName) {
  if (!fontName) return '';
  const name = String(fontName);
  const own = /^[A-Za-z0-9_-]+$/.test(name) ? `var(--font-${name}, ${JSON.stringify(name)})` : JSON.stringify(name);
  return `${own}, var(--font-LendrobeSystem), sans-serif`;
}
