'use strict';

// Fewer keys for a usual patient: parts of the form that cannot apply are folded to one line
// that Tab stops at once (the rules are COLLAPSING_RULES in tolv-rules.js); one button sets
// every classification still empty to "No Class A or B"; the applicant's U.S. address gets its
// country. Folding never changes a value: a folded part keeps what it holds and prints it.

const TolvShortcuts = (() => {

const { byId, element, fields } = TolvFields;
const { hintContext } = TolvHints;
const { COLLAPSING_RULES } = TolvRules;

// Parts the user opened by hand while their rule would fold them; they stay open until the
// next record, or until the user folds them again.
let openedByHand = new Set();

function forgetOpenedByHand() {
  openedByHand = new Set();
}

function partOf(name) {
  return document.querySelector('[data-collapsible="' + name + '"]');
}

// The one line a part folds to: a button, so it is one Tab stop and Enter or Space opens it.
function barOf(part) {
  let bar = part.querySelector(':scope > .collapse-bar');
  if (!bar) {
    bar = element('button', 'collapse-bar screen-only');
    bar.type = 'button';
    bar.append(element('span', 'collapse-why'), element('span', 'collapse-held'), element('span', 'collapse-action'));
    bar.addEventListener('click', () => {
      const name = part.dataset.collapsible;
      if (openedByHand.has(name)) {
        openedByHand.delete(name);
        // Folding by hand takes the focus out of what folds, onto the bar.
        if (part.contains(document.activeElement)) bar.focus();
      } else {
        openedByHand.add(name);
      }
      updateCollapsing();
    });
    const legend = part.querySelector(':scope > legend');
    if (legend) legend.after(bar);
    else part.prepend(bar);
  }
  return bar;
}

function entriesHeld(part) {
  const names = new Set(Array.from(part.querySelectorAll('[name]'), (control) => control.name));
  const { byName } = fields();
  let count = 0;
  for (const name of names) {
    const field = byName.get(name);
    const value = TolvFields.readField(field);
    if (value !== '' && value !== false) count++;
  }
  return count;
}

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

// Folds the parts whose rule says they cannot apply and opens the others. A part that holds
// the focus is not folded under it; it folds once the focus has left and something changes.
// Returns the names of the folded parts.
function updateCollapsing(context = hintContext()) {
  const folded = [];
  for (const rule of COLLAPSING_RULES) {
    const part = partOf(rule.part);
    if (!part) continue;
    const foldable = !rule.applies(context);
    const bar = barOf(part);
    const fold = foldable && !openedByHand.has(rule.part)
      && (part.classList.contains('collapsed') || !part.contains(document.activeElement) || bar === document.activeElement);
    if (part.classList.contains('collapsed') !== fold) part.classList.toggle('collapsed', fold);
    if (bar.hidden !== !foldable) bar.hidden = !foldable;
    bar.setAttribute('aria-expanded', String(!fold));
    if (foldable) {
      const held = entriesHeld(part);
      setText(bar.querySelector('.collapse-why'), rule.why);
      setText(bar.querySelector('.collapse-held'), held ? ' Holds ' + held + (held === 1 ? ' entry' : ' entries')
        + ', kept and printed.' : '');
      setText(bar.querySelector('.collapse-action'), fold ? 'Open' : 'Fold');
    }
    if (fold) folded.push(rule.part);
  }
  return folded;
}

// Opens the folded part that holds this control, so that a link or a restore can reach it.
function reveal(control) {
  let changed = false;
  for (let part = control.closest('.collapsed'); part; part = part.parentElement.closest('.collapsed')) {
    openedByHand.add(part.dataset.collapsible);
    changed = true;
  }
  if (changed) updateCollapsing();
}

// Every classification of section 9 still empty becomes "No Class A or B"; chosen ones stay.
function setEmptyClassesNone() {
  const selects = Array.from(byId('form').querySelectorAll('select[data-class-field]')).filter((s) => s.value === '');
  for (const select of selects) select.value = 'none';
  if (selects.length) selects[0].dispatchEvent(new Event('change', { bubbles: true }));
  showToast(selects.length ? 'Set ' + selects.length + (selects.length === 1 ? ' classification' : ' classifications')
    + ' to "No Class A or B".' : 'Every classification is already chosen.');
  return selects.length;
}

// The applicant's address is a U.S. address once it has a state or a ZIP code; its country
// is then filled in, never over what is there, and not for the other addresses.
const US_ADDRESS_TYPED = ['applicant.address.state', 'applicant.address.zip'];
const US_COUNTRY = 'United States';

function defaultCountry(typedName) {
  if (!US_ADDRESS_TYPED.includes(typedName)) return false;
  const { byName } = fields();
  const country = byName.get('applicant.address.country').controls[0];
  const typed = byName.get(typedName).controls[0];
  const foreign = ['applicant.address.province', 'applicant.address.postalCode']
    .some((name) => byName.get(name).controls[0].value.trim() !== '');
  if (country.value !== '' || typed.value.trim() === '' || foreign) return false;
  country.value = US_COUNTRY;
  return true;
}

function wireShortcuts() {
  byId('classNoneAll').addEventListener('click', setEmptyClassesNone);
  updateCollapsing();
}

return { updateCollapsing, forgetOpenedByHand, reveal, setEmptyClassesNone, defaultCountry, wireShortcuts, US_COUNTRY };
})();
