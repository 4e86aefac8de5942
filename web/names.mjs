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

// A font family list for a font the app names: its own face when the page has one, else the
// app's system font.
export function fontFamily(fontName) {
  if (!fontName) return '';
  const quoted = JSON.stringify(String(fontName));
  return `${quoted}, "LendrobeSystem", sans-serif`;
}
