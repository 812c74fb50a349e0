'use strict';

// Command links ("tolv:" and a word) are how the page asks the host for anything. The host
// refuses every such navigation and then asks the page whether it sent it: a link the user
// clicked (or pressed Enter on) or one the page's own script followed is recorded here, so
// that the same text dropped on the window, which the page never sees, commands nothing.
// takeHostCommand, which the host calls, is global.

const TolvHostLinks = (() => {

// A command the host has not asked about within this time was not ours after all.
const SENT_FOR_MS = 30000;
const sent = new Map();

function noteSent(word) {
  sent.set(word, Date.now());
}

function takeHostCommand(word) {
  const at = sent.get(word);
  sent.delete(word);
  return at !== undefined && Date.now() - at <= SENT_FOR_MS;
}

// Caught before the page's own handlers, so a handler that stops the click still counts.
document.addEventListener('click', (event) => {
  const link = event.target instanceof Element ? event.target.closest('a[href^="tolv:"]') : null;
  if (link) noteSent(link.getAttribute('href').slice('tolv:'.length));
}, true);

// The bar that says unsaved work is not protected (no recovery copy could be written), and
// why; an empty text hides it.
function showProtectionNotice(text) {
  const bar = document.getElementById('protectionBar');
  if (!bar) return;
  bar.textContent = text;
  bar.hidden = text === '';
}

window.takeHostCommand = takeHostCommand;
window.showProtectionNotice = showProtectionNotice;

return { noteSent };
})();
