'use strict';

// Start-up: wires the form's events once the deferred scripts have all run.

(() => {

const { byId, fields, updateDoseVisibility } = TolvFields;
const { dateTyped, dateLeft } = TolvDates;
const { renderHints, scheduleHints, touchSection } = TolvHints;
const { updateCollapsing, defaultCountry, wireShortcuts } = TolvShortcuts;

// The toolbar's commands are links to "tolv:" command words, which the host catches; to
// assistive technology they are buttons, so Space activates them as well as Enter. The
// activation is the link's own click, so the host still sees the same navigation.
function wireToolbar() {
  for (const tool of document.querySelectorAll('a.tool[role="button"]')) {
    tool.addEventListener('keydown', (event) => {
      if (event.key === ' ' || event.key === 'Spacebar') event.preventDefault();
    });
    tool.addEventListener('keyup', (event) => {
      if (event.key === ' ' || event.key === 'Spacebar') {
        event.preventDefault();
        tool.click();
      }
    });
  }
}

// Room kept between a focused control and the edge of what the window shows.
const FOCUS_MARGIN = 8;

// The engines scroll a focused control into view only when it is wholly outside the window, so
// one that lands under the sticky toolbar (Shift+Tab going up) or half below the window's bottom
// edge (Tab going down) is moved wholly into view here: under the toolbar together with the
// heading of its group where the window has room for both. scroll-padding in the stylesheet
// does the same for scrolling to a link target.
function keepFocusInView(event) {
  const toolbar = document.querySelector('.toolbar');
  if (TolvFields.focusIsQuiet() || !(event.target instanceof Element) || (toolbar && toolbar.contains(event.target))) return;
  const target = event.target.getBoundingClientRect();
  if (target.height === 0) return;
  const bottom = toolbar && getComputedStyle(toolbar).position === 'sticky' ? toolbar.getBoundingClientRect().bottom : 0;
  const group = event.target.closest('fieldset');
  const legend = group && group.querySelector(':scope > legend');
  const heading = legend ? legend.getBoundingClientRect().top : target.top;
  const top = heading < bottom && target.bottom - heading + FOCUS_MARGIN <= window.innerHeight - bottom ? heading : target.top;
  if (top < bottom) {
    window.scrollBy(0, top - bottom - FOCUS_MARGIN);
  } else if (target.bottom > window.innerHeight - FOCUS_MARGIN) {
    // Down as far as the whole control shows; a control taller than the window shows its top.
    const down = Math.min(target.bottom - window.innerHeight + FOCUS_MARGIN, target.top - bottom - FOCUS_MARGIN);
    if (down > 0) window.scrollBy(0, down);
  }
}

function initPage() {
  byId('formEdition').textContent = '(Form Tolv, edition ' + FORM_EDITION + ')';
  fields();
  updateDoseVisibility();
  renderHints();
  wireToolbar();
  TolvMissing.wireMissing();
  wireShortcuts();
  for (const button of document.querySelectorAll('[data-mark-waiver]')) {
    button.addEventListener('click', () => TolvHints.markUnmarkedRows(button.dataset.markWaiver));
  }
  // Focus events in the capture phase, which reach the document from every control.
  document.addEventListener('focus', keepFocusInView, true);
  const form = byId('form');
  form.addEventListener('input', (event) => {
    TolvRecord.reportChange();
    if (event.target.dataset && event.target.dataset.date !== undefined) dateTyped(event.target);
    if (document.body.classList.contains('has-packet')) TolvPacket.discardPrintPacket();
    defaultCountry(event.target.name);
    updateDoseVisibility();
    // At once, not with the hints: the very next Tab must already pass a part that folded.
    updateCollapsing();
    scheduleHints();
  });
  form.addEventListener('change', () => {
    TolvRecord.reportChange();
    updateDoseVisibility();
    updateCollapsing();
    scheduleHints();
  });
  form.addEventListener('blur', (event) => {
    if (event.target.dataset && event.target.dataset.date !== undefined) dateLeft(event.target);
    const section = event.target.closest && event.target.closest('[data-section]');
    if (section && touchSection(section.dataset.section)) scheduleHints();
  }, true);
  form.addEventListener('submit', (event) => event.preventDefault());
  // Typing can start at once, in the first field.
  if (document.activeElement === document.body || !document.activeElement) {
    TolvFields.focusWithoutScrolling(form.querySelector('[name]'));
  }
  byId('packetBack').addEventListener('click', closePrintPacket);
  TolvRecovery.wireRecoveryBar();
  window.addEventListener('afterprint', () => setTimeout(closePrintPacket, 0));
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && document.body.classList.contains('packet-mode')) closePrintPacket();
  });
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', initPage);
else initPage();
})();
