// What the app shows above its window: the alert (or action sheet), the open drop-down list
// and the photo picker. Each is rebuilt only when what it shows changes, so focus and the
// picker's state survive redraws.

import { fontFamily, imageLabel } from './names.mjs';

function px(value) {
  return `${value}px`;
}

// What the picker tells a person when a photo cannot be used, in the app's own words; the
// host's precise text (`answer.error`) is for tests and logs.
function photoRefusal(answer, photoBytes) {
  switch (answer.reason) {
    case 'notPhoto': return 'That file is not a photo. Pick a JPEG or PNG image.';
    case 'damaged': return 'That photo cannot be opened. Pick another one.';
    case 'tooLarge':
      // Rounded down: "under 25 MB" holds for a limit of 25 MiB.
      return photoBytes ? `That photo is too large. Pick one under ${Math.floor(photoBytes / 1048576)} MB.`
        : 'That photo is too large. Pick a smaller one.';
    case 'tooManyPixels': return 'That photo is too large. Pick a smaller one.';
    case 'busy': return 'Lendrobe is busy with other photos. Try this one again in a moment.';
    default:
      return answer.unreachable ? 'The photo could not be sent. Try again once Lendrobe is back.'
        : 'That photo could not be used. Pick another one.';
  }
}

// While a dialog is open, Tab and Shift+Tab go round its own controls and never reach the
// screen behind it.
function keepFocusInside(dialog) {
  dialog.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab') return;
    const stops = [...dialog.querySelectorAll('button:not([disabled]), input:not([disabled]), [tabindex="0"]')];
    if (stops.length === 0) return;
    const first = stops[0];
    const last = stops[stops.length - 1];
    if (event.shiftKey && (document.activeElement === first || !dialog.contains(document.activeElement))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (document.activeElement === last || !dialog.contains(document.activeElement))) {
      event.preventDefault();
      first.focus();
    }
  });
}

export class Overlays {
  // `actions`: alertAction(index), dropDownRow(row), dismissDropDown(), cancelPicker(),
  // samplePhoto(name), uploadPhoto(file) -> Promise<{ok, error}>.
  constructor(layer, actions) {
    this.layer = layer;
    this.actions = actions;
    this.alert = { key: null, element: null };
    this.dropDown = { key: null, element: null };
    this.picker = { key: null, element: null };
    this.samplePhotos = [];
    this.limits = {};
  }

  setSamplePhotos(names) {
    this.samplePhotos = names;
  }

  draw(tree, limits = {}) {
    this.limits = limits;
    this.update(this.picker, tree.picker, (picker) => this.buildPicker(picker));
    this.update(this.dropDown, tree.dropDown, (list) => this.buildDropDown(list));
    this.update(this.alert, tree.alert, (alert) => this.buildAlert(alert));
  }

  update(slot, description, build) {
    const key = description ? JSON.stringify(description) : null;
    if (key === slot.key) return;
    const hadFocus = slot.element?.contains(document.activeElement);
    slot.element?.remove();
    slot.key = key;
    slot.element = description ? build(description) : null;
    if (!slot.element) return;
    this.layer.append(slot.element);
    if (slot === this.dropDown) this.keepListInside(slot.element.querySelector('.dropdown'));
    if (!hadFocus || slot === this.alert) slot.element.querySelector('[data-autofocus]')?.focus();
  }

  buildAlert(alert) {
    const sheet = alert.style === 'actionSheet';
    const backdrop = document.createElement('div');
    backdrop.className = `backdrop alert-backdrop${sheet ? ' sheet' : ''}`;
    const box = document.createElement('div');
    box.className = 'alert';
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    const title = document.createElement('h2');
    title.className = 'alert-title';
    title.id = 'alert-title';
    title.textContent = alert.title ?? '';
    const message = document.createElement('p');
    message.className = 'alert-message';
    message.id = 'alert-message';
    message.textContent = alert.message ?? '';
    box.setAttribute('aria-labelledby', 'alert-title');
    if (alert.message) box.setAttribute('aria-describedby', 'alert-message');
    box.append(title);
    if (alert.message) box.append(message);
    const buttons = document.createElement('div');
    buttons.className = `alert-actions${alert.actions.length === 2 && !sheet ? ' side-by-side' : ''}`;
    alert.actions.forEach((action, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = action.title;
      button.dataset.style = action.style;
      button.disabled = action.enabled === false;
      button.addEventListener('click', () => this.actions.alertAction(index));
      buttons.append(button);
    });
    // The first button a person would take: the default one, else the first.
    const preferred = [...buttons.children].find((b) => b.dataset.style === 'default') ?? buttons.firstElementChild;
    preferred?.setAttribute('data-autofocus', '');
    box.append(buttons);
    backdrop.append(box);
    // Escape is the cancel button, when there is one; an alert without one waits for a choice.
    const cancelIndex = alert.actions.findIndex((action) => action.style === 'cancel' && action.enabled !== false);
    backdrop.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && cancelIndex >= 0) {
        event.preventDefault();
        this.actions.alertAction(cancelIndex);
      }
    });
    keepFocusInside(backdrop);
    return backdrop;
  }

  // A list is as wide as its button, or wider when an option needs it to read on one line;
  // a wider list moves left so that it stays on the screen.
  keepListInside(box) {
    const margin = 4;
    const room = this.layer.clientWidth;
    const right = box.offsetLeft + box.offsetWidth;
    if (right > room - margin) box.style.left = px(Math.max(margin, room - margin - box.offsetWidth));
  }

  buildDropDown(list) {
    const backdrop = document.createElement('div');
    backdrop.className = 'backdrop dropdown-backdrop';
    backdrop.addEventListener('click', (event) => {
      if (event.target === backdrop) this.actions.dismissDropDown();
    });
    const box = document.createElement('div');
    box.className = 'dropdown';
    box.setAttribute('role', 'listbox');
    box.setAttribute('aria-label', 'Choices');
    const { x, y, width, height } = list.frame;
    Object.assign(box.style, { left: px(x), top: px(y), minWidth: px(width), maxHeight: px(height) });
    if (list.backgroundColor) box.style.backgroundColor = list.backgroundColor;
    list.rows.forEach((text, row) => {
      const option = document.createElement('div');
      option.setAttribute('role', 'option');
      option.setAttribute('aria-selected', 'false');
      option.tabIndex = 0;
      option.dataset.row = String(row);
      option.textContent = text;
      if (list.rowHeight) option.style.height = px(list.rowHeight);
      if (list.textColor) option.style.color = list.textColor;
      if (list.fontName) option.style.fontFamily = fontFamily(list.fontName);
      if (list.fontSize) option.style.fontSize = px(list.fontSize);
      option.addEventListener('click', () => this.actions.dropDownRow(row));
      option.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          this.actions.dropDownRow(row);
        } else if (event.key === 'ArrowDown') {
          event.preventDefault();
          option.nextElementSibling?.focus();
        } else if (event.key === 'ArrowUp') {
          event.preventDefault();
          option.previousElementSibling?.focus();
        }
      });
      if (row === 0) option.setAttribute('data-autofocus', '');
      box.append(option);
    });
    backdrop.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        this.actions.dismissDropDown();
      }
    });
    backdrop.append(box);
    keepFocusInside(backdrop);
    return backdrop;
  }

  buildPicker() {
    const dialog = document.createElement('div');
    dialog.className = 'picker';
    dialog.setAttribute('role', 'dialog');
    dialog.setAttribute('aria-modal', 'true');
    dialog.setAttribute('aria-labelledby', 'picker-title');

    const header = document.createElement('div');
    header.className = 'picker-header';
    const title = document.createElement('h2');
    title.id = 'picker-title';
    title.textContent = 'Photo Library';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.className = 'picker-cancel';
    cancel.textContent = 'Cancel';
    cancel.addEventListener('click', () => this.actions.cancelPicker());
    header.append(cancel, title);

    const message = document.createElement('p');
    message.className = 'picker-message';
    message.setAttribute('role', 'alert');

    const chooser = document.createElement('label');
    chooser.className = 'picker-file';
    const chooserText = document.createElement('span');
    chooserText.textContent = 'Choose a photo from this computer';
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/jpeg,image/png';
    input.setAttribute('data-autofocus', '');
    input.addEventListener('change', async () => {
      const file = input.files?.[0];
      input.value = '';
      if (!file) return;
      const limit = this.limits.photoBytes;
      if (limit && file.size > limit) {
        message.textContent = photoRefusal({ reason: 'tooLarge' }, limit);
        return;
      }
      message.dataset.tone = 'progress';
      message.textContent = 'Sending the photo…';
      const answer = await this.actions.uploadPhoto(file);
      delete message.dataset.tone;
      message.textContent = answer.ok ? '' : photoRefusal(answer, limit);
    });
    chooser.append(chooserText, input);

    const samplesTitle = document.createElement('h3');
    samplesTitle.textContent = 'Sample photos';
    const samples = document.createElement('div');
    samples.className = 'picker-samples';
    for (const name of this.samplePhotos) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.sample = name;
      const label = `Sample photo: ${imageLabel(name)}`;
      button.setAttribute('aria-label', label);
      const picture = document.createElement('img');
      picture.alt = '';
      picture.src = `/sample-photos/${encodeURIComponent(name)}`;
      button.append(picture);
      button.addEventListener('click', async () => {
        message.textContent = '';
        const answer = await this.actions.samplePhoto(name);
        if (!answer.ok && !answer.dropped && !answer.unreachable) message.textContent = photoRefusal({}, this.limits.photoBytes);
      });
      samples.append(button);
    }
    dialog.append(header, message, chooser, samplesTitle, samples);
    dialog.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        this.actions.cancelPicker();
      }
    });
    keepFocusInside(dialog);
    return dialog;
  }
}

