// Draws the app's render tree: one absolutely positioned element per view, kept by view id
// from one render to the next, so focus, scroll positions and loaded pictures survive a
// redraw. Texts are only ever set as text (textContent, value, attributes), never as markup.

import { codeNameLabel, fontFamily, imageLabel } from './names.mjs';

// Drawn whole from their own node (a label holds its text box, not subviews).
const LEAF_KINDS = new Set(['input', 'textarea', 'search', 'img', 'segmented', 'label']);

// How each kind of view the app names is drawn.
const DRAWN_AS = {
  cell: 'cell',
  scrollView: 'scroller',
  collectionView: 'scroller',
  tableView: 'scroller',
  button: 'button',
  textField: 'input',
  searchBar: 'search',
  image: 'img',
  label: 'label',
  segmentedControl: 'segmented',
  navigationBar: 'navbar',
};

// A control that draws nothing and covers at least half the screen is ground a tap lands on
// (to put the keyboard away, say): it takes taps, but it is no Tab stop and says nothing to a
// screen reader, which would otherwise meet an unnamed button the size of the screen.
function isTapGround(node, screenArea) {
  const { width, height } = node.frame;
  if (width * height < screenArea / 2) return false;
  const showsNothing = (view) => !view.text && !view.imageName && !view.image && !view.borderWidth &&
    (!view.backgroundColor || /^rgba\(.*,0\)$/.test(view.backgroundColor.replace(/\s/g, '')));
  return showsNothing(node) && (node.children ?? []).every((child) => child.hidden);
}

function kindOf(node, insideButton, screenArea) {
  if ((node.kind === 'button' || node.action) && !insideButton && isTapGround(node, screenArea)) return 'ground';
  // A text field without a line limit takes several lines (a text view).
  if (node.kind === 'textField' && node.numberOfLines === 0) return 'textarea';
  const drawn = DRAWN_AS[node.kind];
  if (drawn) return drawn;
  if (node.action && !insideButton) return 'button';
  return insideButton ? 'inline' : 'view';
}

function setData(element, key, value) {
  if (value === undefined || value === null || value === '') {
    delete element.dataset[key];
  } else if (element.dataset[key] !== String(value)) {
    element.dataset[key] = String(value);
  }
}

function setAttribute(element, name, value) {
  if (value === undefined || value === null || value === false) {
    element.removeAttribute(name);
  } else if (element.getAttribute(name) !== String(value)) {
    element.setAttribute(name, String(value));
  }
}

function setStyle(style, property, value) {
  const text = value === undefined || value === null ? '' : String(value);
  if (style[property] !== text) style[property] = text;
}

function px(value) {
  return `${Math.round(value * 1000) / 1000}px`;
}

// The widths the host scales pictures to (host/web/PictureSizes.h), in device pixels.
const PICTURE_WIDTHS = [96, 192, 288, 384, 576, 768, 1152];

const OBJECT_FIT = {
  scaleToFill: 'fill',
  scaleAspectFit: 'contain',
  scaleAspectFill: 'cover',
  center: 'none',
};

// The keyboard a phone opens for a field.
const INPUT_MODES = { decimalPad: 'decimal', emailAddress: 'email' };

// The smallest hit area a control gets, in points.
const MIN_HIT = 44;

const JUSTIFY = { left: 'flex-start', center: 'center', right: 'flex-end', justified: 'flex-start' };

// The accessible name of a button: its title, else its picture, else what it does.
function buttonName(node) {
  if (node.accessibilityLabel) return node.accessibilityLabel;
  let title = '';
  let picture = '';
  const visit = (child) => {
    if (child.hidden) return;
    if (!title && child.text) title = child.text;
    if (!picture && child.imageName) picture = imageLabel(child.imageName);
    (child.children ?? []).forEach(visit);
  };
  (node.children ?? []).forEach(visit);
  return title || picture || codeNameLabel(node.outlet) || codeNameLabel(node.action) || 'button';
}

export class ScreenDrawer {
  // `actions`: tap(id), tapCell(listId, row), focus(id), blur(id), typed(id, text),
  // pressReturn(id), segment(id, index), scrolled(id, x, y), isScrolling(id).
  constructor(root, actions) {
    this.root = root;
    this.actions = actions;
    this.elements = new Map();
    // The elements of the views the last drawing no longer showed, kept until the next one:
    // the tab switched back to, or the screen Back returns to, finds them as they were
    // (pictures loaded, nothing to build again) rather than made anew.
    this.resting = new Map();
    this.focused = new Set();  // ids the app last said were being edited
    // The tab bar's buttons stand among the other views; one tab list owns them all for a
    // screen reader, which then hears "Browse, tab, 1 of 3, selected".
    this.tabList = Object.assign(document.createElement('div'), { className: 'visually-hidden' });
    this.tabList.setAttribute('role', 'tablist');
    this.tabList.setAttribute('aria-label', 'Tabs');
    root.after(this.tabList);
  }

  draw(snapshot) {
    const { width, height } = snapshot.tree.screen;
    const context = {
      screenArea: width * height,
      textLength: snapshot.limits?.textLength,
      seen: new Set(),
      nowFocused: new Set(),
      scrollPlaces: [],
      tabs: [],
      beside: new Map(),  // a cell's element -> its controls, drawn after it
    };
    const windowElement = this.drawNode(snapshot.tree.window, 0, 0, 0, 0, false, null, context);
    if (this.root.firstElementChild !== windowElement || this.root.children.length !== 1) {
      this.root.replaceChildren(windowElement);
    }
    // A scroller that is not in the document ignores a scroll position (a screen coming back
    // after Back, a tab switch, a reload): places are set once everything is attached.
    for (const { element, id, left, top, fresh } of context.scrollPlaces) {
      // Only a list already on screen can be under a person's finger.
      if (!fresh && this.actions.isScrolling(id)) continue;
      if (Math.abs(element.scrollTop - top) >= 1) element.scrollTop = top;
      if (Math.abs(element.scrollLeft - left) >= 1) element.scrollLeft = left;
    }
    this.resting = new Map();
    for (const [id, element] of this.elements) {
      if (!context.seen.has(id)) this.resting.set(id, element);
    }
    for (const id of this.resting.keys()) this.elements.delete(id);
    const owned = context.tabs.map((element) => element.id).join(' ');
    setAttribute(this.tabList, 'aria-owns', owned || null);
    this.tabList.hidden = !owned;
    this.syncFocus(context.nowFocused);
    this.focusWaitingCell();
    return windowElement;
  }

  // A list draws only the cells on screen. Tab from the last drawn cell (Shift+Tab from the
  // first) scrolls the list by a cell and moves focus to the next one once it is drawn.
  // A cell's own control (its heart) comes between it and the next cell.
  focusPastDrawnCells(from, forward) {
    const besideRow = from.dataset.besideRow;
    const cell = besideRow === undefined ? from
      : from.parentElement?.querySelector(`:scope > [data-row="${besideRow}"]`);
    if (!cell) return false;
    if (forward && from === cell && cell.nextElementSibling?.dataset.besideRow === cell.dataset.row) return false;
    if (!forward && from !== cell) return false;
    const content = cell.parentElement;
    const list = content?.parentElement;
    if (!list) return false;
    const rows = [...content.children].filter((child) => child.dataset.row !== undefined)
      .map((child) => Number(child.dataset.row));
    const row = Number(cell.dataset.row);
    const edge = forward ? Math.max(...rows) : Math.min(...rows);
    if (row !== edge) return false;
    const room = forward ? list.scrollHeight - list.clientHeight - list.scrollTop : list.scrollTop;
    if (room < 1) return false;
    this.waitingFocus = { list: Number(list.dataset.id), row: forward ? row + 1 : row - 1 };
    list.scrollTop += (forward ? 1 : -1) * Math.min(room, cell.offsetHeight);
    // Told at once rather than at the next scroll event, so the page is busy from this key on
    // until the next cell is drawn and focused.
    this.reportScroll(list);
    return true;
  }

  // A list a person (or the keyboard) moved: the app hears its new place.
  reportScroll(element) {
    const serverLeft = Number(element.dataset.serverLeft ?? 0);
    const serverTop = Number(element.dataset.serverTop ?? 0);
    if (Math.abs(element.scrollTop - serverTop) < 1 && Math.abs(element.scrollLeft - serverLeft) < 1) return;
    const insetLeft = Number(element.dataset.insetLeft ?? 0);
    const insetTop = Number(element.dataset.insetTop ?? 0);
    this.actions.scrolled(Number(element.dataset.id), Math.round(element.scrollLeft - insetLeft),
      Math.round(element.scrollTop - insetTop));
  }

  focusWaitingCell() {
    if (!this.waitingFocus) return;
    const { list, row } = this.waitingFocus;
    const listElement = this.elements.get(list);
    const cell = listElement?.querySelector(`:scope > .scroll-content > [data-row="${row}"]`);
    if (!cell) return;
    this.waitingFocus = null;
    cell.focus();
  }

  // The keyboard goes away when the app ends editing (the search key, for one).
  syncFocus(nowFocused) {
    const before = this.focused;
    this.focused = nowFocused;  // first, so the blur below is not taken for a person leaving
    for (const id of before) {
      if (nowFocused.has(id)) continue;
      const element = this.elements.get(id);
      if (element && document.activeElement === element) element.blur();
    }
  }

  element(node, kind) {
    let element = this.elements.get(node.id);
    if (!element && this.resting.has(node.id)) {
      element = this.resting.get(node.id);
      this.resting.delete(node.id);
      this.elements.set(node.id, element);
    }
    if (element && element.dataset.kind === kind) return element;
    element = this.create(kind);
    element.dataset.kind = kind;
    this.elements.set(node.id, element);
    return element;
  }

  create(kind) {
    const actions = this.actions;
    const idOf = (element) => Number(element.dataset.id);
    let element;
    switch (kind) {
      case 'button':
        element = document.createElement('button');
        element.type = 'button';
        element.addEventListener('click', (event) => {
          event.stopPropagation();
          actions.tap(idOf(element));
        });
        element.addEventListener('keydown', (event) => {
          if (event.key === 'Tab' && element.dataset.besideRow !== undefined &&
            this.focusPastDrawnCells(element, !event.shiftKey)) event.preventDefault();
        });
        // The face is what the app draws; the button around it is at least a finger wide.
        element.append(Object.assign(document.createElement('span'), { className: 'button-face' }));
        break;
      case 'input':
      case 'textarea':
      case 'search': {
        element = document.createElement(kind === 'textarea' ? 'textarea' : 'input');
        if (kind !== 'textarea') element.type = kind === 'search' ? 'search' : 'text';
        element.autocomplete = 'off';
        element.spellcheck = false;
        element.addEventListener('click', (event) => event.stopPropagation());
        element.addEventListener('focus', () => actions.focus(idOf(element)));
        element.addEventListener('blur', () => actions.blur(idOf(element)));
        element.addEventListener('input', () => actions.typed(idOf(element), element.value));
        element.addEventListener('keydown', (event) => {
          // Return types a new line in a text area; elsewhere it is the field's return key.
          if (event.key === 'Enter' && !event.isComposing && kind !== 'textarea') {
            event.preventDefault();
            actions.pressReturn(idOf(element), element.value);
          }
        });
        break;
      }
      case 'img':
        element = document.createElement('img');
        element.draggable = false;
        element.decoding = 'async';
        break;
      case 'label':
      case 'inline':
        element = document.createElement('span');
        break;
      case 'segmented':
        element = document.createElement('div');
        element.setAttribute('role', 'radiogroup');
        break;
      case 'scroller': {
        element = document.createElement('div');
        const content = document.createElement('div');
        content.className = 'scroll-content';
        element.append(content);
        element.addEventListener('scroll', () => this.reportScroll(element), { passive: true });
        break;
      }
      case 'cell':
        element = document.createElement('div');
        element.setAttribute('role', 'button');
        element.tabIndex = 0;
        element.addEventListener('click', () => actions.tapCell(Number(element.dataset.list), Number(element.dataset.row)));
        element.addEventListener('keydown', (event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            actions.tapCell(Number(element.dataset.list), Number(element.dataset.row));
          } else if (event.key === 'Tab' && this.focusPastDrawnCells(element, !event.shiftKey)) {
            event.preventDefault();
          }
        });
        break;
      case 'ground':
        element = document.createElement('div');
        element.addEventListener('click', (event) => {
          event.stopPropagation();
          actions.tap(idOf(element));
        });
        break;
      case 'navbar':
        element = document.createElement('div');
        element.setAttribute('role', 'navigation');
        element.setAttribute('aria-label', 'Navigation bar');
        break;
      default:
        element = document.createElement('div');
        break;
    }
    element.classList.add('view', `kind-${kind}`);
    return element;
  }

  drawNode(node, parentX, parentY, shiftX, shiftY, insideButton, listId, context) {
    const kind = kindOf(node, insideButton, context.screenArea);
    const element = this.element(node, kind);
    context.seen.add(node.id);
    const { x, y, width, height } = node.frame;

    const face = kind === 'button' ? element.firstElementChild : element;
    this.applyCommon(element, face, node, kind);
    // A small button's hit area reaches past its drawn edge to 44 x 44 points.
    const [reachX, reachY] = kind === 'button'
      ? [Math.max(0, (MIN_HIT - width) / 2), Math.max(0, (MIN_HIT - height) / 2)] : [0, 0];
    const style = element.style;
    setStyle(style, 'left', px(x - parentX + shiftX - reachX));
    setStyle(style, 'top', px(y - parentY + shiftY - reachY));
    setStyle(style, 'width', px(width + 2 * reachX));
    setStyle(style, 'height', px(height + 2 * reachY));
    if (face !== element) {
      setStyle(face.style, 'left', px(reachX));
      setStyle(face.style, 'top', px(reachY));
      setStyle(face.style, 'width', px(width));
      setStyle(face.style, 'height', px(height));
    }
    if (kind === 'cell') setData(element, 'list', listId);

    let childShiftX = 0;
    let childShiftY = 0;
    let container = face;
    switch (kind) {
      case 'label':
        this.applyLabel(element, node);
        setAttribute(element, 'role', node.announced ? 'alert' : null);
        break;
      case 'input':
      case 'textarea':
      case 'search': this.applyInput(element, node, kind, context); break;
      case 'img': this.applyImage(element, node, insideButton); break;
      case 'segmented': this.applySegments(element, node); break;
      case 'button':
        this.applyButton(element, node);
        if (node.tab) {
          element.id = `tab-${node.id}`;
          context.tabs.push(element);
        }
        break;
      case 'scroller': {
        [childShiftX, childShiftY] = this.applyScroller(element, node, context);
        container = element.firstElementChild;
        break;
      }
      default: break;
    }
    if (LEAF_KINDS.has(kind)) return element;

    const wanted = [];
    const beside = [];
    for (const child of node.children ?? []) {
      if (child.hidden) continue;
      // A control of a cell (a tile's heart) would be a control inside a control, which
      // neither the keyboard nor a screen reader can reach on its own: it is drawn right
      // after the cell instead, over the same spot, its own Tab stop.
      if (kind === 'cell' && kindOf(child, false, context.screenArea) === 'button') {
        const control = this.drawNode(child, parentX, parentY, shiftX, shiftY, false, listId, context);
        control.dataset.besideRow = String(node.row);
        setStyle(control.style, 'opacity', node.alpha !== undefined && node.alpha !== 1 ? node.alpha : '');
        beside.push(control);
        continue;
      }
      const drawn = this.drawNode(child, x, y, childShiftX, childShiftY, insideButton || kind === 'button',
        kind === 'scroller' ? node.id : listId, context);
      wanted.push(drawn, ...(context.beside.get(drawn) ?? []));
    }
    if (beside.length) context.beside.set(element, beside);
    syncChildren(container, wanted);
    return element;
  }

  // `face` is where the view's own drawing goes: the element itself, or a button's face.
  applyCommon(element, face, node, kind) {
    setData(element, 'id', node.id);
    setData(element, 'class', node.class);
    setData(element, 'outlet', node.outlet);
    setData(element, 'index', node.outletIndex);
    setData(element, 'action', node.action);
    setData(element, 'reuse', node.reuseIdentifier);
    setData(element, 'row', node.row);
    setData(element, 'screen', node.screen);
    const nav = node.action === 'back' ? 'back'
      : node.action === 'leftBarButtonItem' ? 'left'
        : node.action === 'rightBarButtonItem' ? 'right' : undefined;
    setData(element, 'nav', nav);

    const style = face.style;
    setStyle(style, 'backgroundColor', node.backgroundColor);
    setStyle(style, 'opacity', node.alpha !== undefined && node.alpha !== 1 ? node.alpha : '');
    setStyle(style, 'borderRadius', node.cornerRadius ? px(node.cornerRadius) : '');
    // A border is drawn over the view's content and takes no room from it, so subviews stand
    // where the app put them; a field's border stays a border (its text sits inside it).
    const border = node.borderWidth ? `${px(node.borderWidth)} solid ${node.borderColor ?? 'black'}` : '';
    const isField = kind === 'input' || kind === 'textarea' || kind === 'search';
    setStyle(style, 'border', isField ? border : '');
    setStyle(style, 'outline', isField ? '' : border);
    setStyle(style, 'outlineOffset', !isField && border ? px(-node.borderWidth) : '');
    setStyle(style, 'overflow', node.clipsToBounds ? 'hidden' : '');
  }

  applyText(element, node) {
    const style = element.style;
    setStyle(style, 'color', node.textColor);
    setStyle(style, 'fontFamily', fontFamily(node.fontName));
    setStyle(style, 'fontSize', node.fontSize ? px(node.fontSize) : '');
  }

  applyLabel(element, node) {
    const text = node.text ?? '';
    // The text sits in a line-clamped box, centred up and down in the label as on a phone.
    let box = element.firstElementChild;
    if (!box) {
      box = document.createElement('span');
      box.className = 'label-text';
      element.append(box);
    }
    if (box.textContent !== text) box.textContent = text;
    const lines = node.numberOfLines ?? 1;
    setStyle(box.style, 'webkitLineClamp', lines > 0 ? String(lines) : '');
    setData(element, 'lines', lines > 0 ? lines : 'any');
    this.applyText(element, node);
    setStyle(element.style, 'justifyContent', JUSTIFY[node.textAlignment] ?? '');
    setStyle(element.style, 'textAlign', node.textAlignment ?? '');    // A label that names itself for a screen reader (a row of dots, say) is read by that name.
    setAttribute(element, 'role', node.accessibilityLabel ? 'img' : null);
    setAttribute(element, 'aria-label', node.accessibilityLabel);
  }

  applyInput(element, node, kind, context) {
    const text = node.text ?? '';
    // While a person types, the field's own value is the truth; the app hears it shortly.
    if (document.activeElement !== element && element.value !== text) element.value = text;
    if (kind === 'input') element.type = node.secure ? 'password' : 'text';
    setAttribute(element, 'placeholder', node.placeholder);
    setAttribute(element, 'maxlength', context.textLength);
    setAttribute(element, 'inputmode', INPUT_MODES[node.keyboardType]);
    setAttribute(element, 'aria-label', node.accessibilityLabel ||
      node.placeholder || codeNameLabel(node.outlet) || (kind === 'search' ? 'Search' : 'Text'));
    element.disabled = node.enabled === false;
    this.applyText(element, node);
    setStyle(element.style, 'textAlign', node.textAlignment ?? '');
    if (node.focused) context.nowFocused.add(node.id);
  }

  // A picture inside a button is the button's face: the button says the name, the picture
  // says nothing.
  applyImage(element, node, insideButton) {
    if (node.image) {
      // The host scales a picture to any of these widths: the browser takes the one for the
      // width the picture is drawn at on this screen (its scale and pixel density). Not for a
      // picture drawn at its own size (centred) or a button's icon: those are small, and a
      // width the picture does not have would change the size it is drawn at.
      const scaled = !insideButton && OBJECT_FIT[node.contentMode] !== 'none';
      if (scaled) {
        const scale = Number(this.root.closest('.phone')?.style.getPropertyValue('--scale')) || 1;
        setAttribute(element, 'sizes', `${Math.max(1, Math.ceil(node.frame.width * scale))}px`);
        setAttribute(element, 'srcset', PICTURE_WIDTHS.map((width) => `${node.image.url}&w=${width} ${width}w`).join(', '));
      } else {
        element.removeAttribute('srcset');
        element.removeAttribute('sizes');
      }
      if (element.getAttribute('src') !== node.image.url) element.setAttribute('src', node.image.url);
    } else if (element.hasAttribute('src')) {
      element.removeAttribute('srcset');
      element.removeAttribute('sizes');
      element.removeAttribute('src');
    }
    const alt = insideButton ? '' : node.accessibilityLabel || (node.image?.photo ? 'Photo' : imageLabel(node.imageName));
    setAttribute(element, 'alt', alt);
    setStyle(element.style, 'objectFit', OBJECT_FIT[node.contentMode] ?? 'fill');
  }

  applyButton(element, node) {
    element.disabled = node.enabled === false;
    setAttribute(element, 'aria-label', buttonName(node));
    // A tab of the tab bar; the selected one is the tab shown.
    const tab = node.tab === true;
    setAttribute(element, 'role', tab ? 'tab' : null);
    setAttribute(element, 'aria-selected', tab ? String(!!node.selected) : null);
    setAttribute(element, 'aria-current', node.selected ? 'true' : null);
    setData(element, 'selected', node.selected ? 'true' : null);
  }

  applySegments(element, node) {
    const segments = node.segments ?? [];
    const buttons = [...element.children];
    const same = buttons.length === segments.length && buttons.every((b, i) => b.textContent === segments[i]);
    if (!same) {
      element.replaceChildren(...segments.map((title, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.setAttribute('role', 'radio');
        button.textContent = title;
        button.dataset.segment = String(index);
        button.addEventListener('click', (event) => {
          event.stopPropagation();
          this.actions.segment(Number(element.dataset.id), index);
        });
        return button;
      }));
    }
    [...element.children].forEach((button, index) => {
      setAttribute(button, 'aria-checked', index === node.selectedSegment ? 'true' : 'false');
      button.disabled = node.enabled === false;
    });
    setAttribute(element, 'aria-label', codeNameLabel(node.outlet) || 'Choices');
  }

  // Returns the shift of the children: where the content stands in the scroll area.
  applyScroller(element, node, context) {
    const { offset, contentSize, inset } = node.scroll ?? {
      offset: { x: 0, y: 0 },
      contentSize: { width: node.frame.width, height: node.frame.height },
      inset: { top: 0, left: 0, bottom: 0, right: 0 },
    };
    const content = element.firstElementChild;
    setStyle(content.style, 'width', px(Math.max(contentSize.width + inset.left + inset.right, 0)));
    setStyle(content.style, 'height', px(Math.max(contentSize.height + inset.top + inset.bottom, 0)));
    const left = offset.x + inset.left;
    const top = offset.y + inset.top;
    element.dataset.serverLeft = String(left);
    element.dataset.serverTop = String(top);
    element.dataset.insetLeft = String(inset.left);
    element.dataset.insetTop = String(inset.top);
    context.scrollPlaces.push({ element, id: node.id, left, top, fresh: !element.isConnected });
    return [left, top];
  }
}

function syncChildren(container, wanted) {
  wanted.forEach((child, index) => {
    const current = container.children[index];
    if (current !== child) container.insertBefore(child, current ?? null);
  });
  while (container.children.length > wanted.length) container.lastElementChild.remove();
}
