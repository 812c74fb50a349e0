'use strict';

// Fewer keys for a usual patient: parts of the form that cannot apply are folded to one line
// that Tab stops at once (the rules are COLLAPSING_RULES in tolv-rules.js); one button sets
// every classification still empty to "No Class A or B"; the applicant's U.S. address gets its
// country. Folding never changes a value: a folded part keeps what it holds and prints it.
// Tab also passes by single fields that cannot apply yet, and by the civil surgeon's details
// that the clinic defaults filled in; vaccine rows not routine at the patient's age fold; Enter
// in a field goes on to the next group of fields.

const TolvShortcuts = (() => {

const { byId, element, fields } = TolvFields;
const { hintContext } = TolvHints;
const { COLLAPSING_RULES, HINT_RULES } = TolvRules;

// Parts the user opened by hand while their rule would fold them; they stay open until the
// next record, or until the user folds them again.
let openedByHand = new Set();

// The clinic's details are in the Tab order again once the user asks to change them, and the
// rows not routine at this age once the user shows them; both until the next record.
let surgeonEditing = false;
let notDueShown = false;

function forgetOpenedByHand() {
  openedByHand = new Set();
  surgeonEditing = false;
  notDueShown = false;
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
  updateVaccineFolding(context);
  updateTabSkips(context);
  return folded;
}

// ---------------------------------------------------------------------------------------------
// Single fields that Tab passes by while they cannot apply. They stay in view and a click still
// reaches them; one that holds a value stays in the Tab order unless the rule says the page
// itself filled it (filled).

const SURGEON_DATE = 'surgeon.signatureDate';
const usAddress = (c) => c.value('applicant.address.state').trim() !== '' || c.value('applicant.address.zip').trim() !== '';

const TAB_SKIPS = [
  // A U.S. address has no province or postal code, and its country is filled in.
  { names: ['applicant.address.province', 'applicant.address.postalCode'], skip: usAddress },
  { names: ['applicant.address.country'], filled: true,
    skip: (c) => usAddress(c) && c.value('applicant.address.country') === US_COUNTRY },
  { names: ['statement.interpreterLanguage'], skip: (c) => c.value('statement.language') === 'english' },
  // The skin test is for children under 2 only.
  { names: ['findings.tb.tstDate', 'findings.tb.tstReadDate', 'findings.tb.tstMm', 'findings.tb.tstContact'],
    skip: (c) => c.ageIn([['2y', null]]) },
  { names: ['findings.tb.cxrDate', 'findings.tb.cxrResult'], skip: (c) => c.xrayReasons().length === 0 },
  { names: ['findings.tb.referralDate'], skip: (c) => c.tbReferralReasons().length === 0 },
  { names: ['findings.tb.classB', 'findings.tb.b2ReportedDate'], skip: (c) => c.value('findings.tb.class') !== 'B' },
  { names: ['findings.syphilis.confirmDate', 'findings.syphilis.confirmResult', 'findings.syphilis.treatment',
    'findings.syphilis.treatmentDate'], skip: (c) => c.value('findings.syphilis.screenResult') !== 'reactive' },
  { names: ['findings.gonorrhea.treatment', 'findings.gonorrhea.treatmentDate'],
    skip: (c) => c.value('findings.gonorrhea.result') !== 'positive' },
];

// The clinic defaults fill the civil surgeon's details: Tab goes by those that hold a value,
// not by the date of signature, which is the examination's.
function surgeonSkipped(name, control) {
  return !surgeonEditing && name.startsWith('surgeon.') && name !== SURGEON_DATE && control.value.trim() !== '';
}

// The source and type of a dose wait for its date.
function doseDetailSkipped(name) {
  const m = /^(vaccination\.\w+\.dose\d+)\.(source|type)$/.exec(name);
  if (!m) return false;
  const { byName } = fields();
  const date = byName.get(m[1] + '.date');
  return !!date && date.controls[0].value.trim() === '' && byName.get(name).controls[0].value === '';
}

function setSkipped(control, skipped) {
  if (skipped === control.hasAttribute('data-tab-skipped')) return;
  if (skipped) {
    control.setAttribute('data-tab-skipped', '');
    control.tabIndex = -1;
  } else {
    control.removeAttribute('data-tab-skipped');
    control.removeAttribute('tabindex');
  }
}

function updateTabSkips(context) {
  const { byName, list } = fields();
  const ruled = new Map();
  for (const rule of TAB_SKIPS) {
    let skip = null;
    for (const name of rule.names) {
      const field = byName.get(name);
      if (!field) continue;
      if (skip === null) skip = !!rule.skip(context);
      const empty = TolvFields.readField(field) === TolvFields.emptyValue(field);
      ruled.set(name, skip && (empty || rule.filled === true));
    }
  }
  for (const field of list) {
    const skipped = ruled.has(field.name) ? ruled.get(field.name)
      : surgeonSkipped(field.name, field.controls[0]) || doseDetailSkipped(field.name);
    for (const control of field.controls) setSkipped(control, skipped);
  }
  const edit = byId('surgeonEdit');
  if (edit) {
    const any = list.some((field) => surgeonSkipped(field.name, field.controls[0]));
    if (edit.hidden !== (!any && !surgeonEditing)) edit.hidden = !any && !surgeonEditing;
    setText(edit, surgeonEditing ? 'Tab passes by the clinic\'s details again' : 'Change the clinic\'s details');
    edit.setAttribute('aria-pressed', String(surgeonEditing));
  }
}

// ---------------------------------------------------------------------------------------------
// Vaccine rows not routine at the patient's age fold to their heading, out of the Tab order,
// once the age is known and while they hold nothing but a blanket waiver; the "Mark" buttons
// above the rows fill in that waiver. One button shows them all again.

const VACCINE_RULES = HINT_RULES.filter((rule) => rule.kind === 'vaccine');

// The vaccine rows that hold anything but their waiver: a dose, a tick, an extra.
function rowsHolding() {
  const holding = new Set();
  for (const field of fields().list) {
    const m = /^vaccination\.(\w+)\.(.+)$/.exec(field.name);
    if (m && m[2] !== 'waiver' && !holding.has(m[1]) && TolvFields.readField(field) !== TolvFields.emptyValue(field)) {
      holding.add(m[1]);
    }
  }
  return holding;
}

function rowNotDue(context, vaccine, holding) {
  const rule = VACCINE_RULES.find((r) => r.vaccine === vaccine.key);
  if (!rule || !context.knowsAge) return false;
  if (context.ageIn(rule.ages) && (!rule.also || rule.also(context))) return false;
  const waiver = context.value('vaccination.' + vaccine.key + '.waiver');
  return ['', 'notAgeAppropriate', 'notFluSeason'].includes(waiver) && !holding.has(vaccine.key);
}

function updateVaccineFolding(context) {
  let count = 0;
  const holding = context.knowsAge ? rowsHolding() : new Set();
  for (const vaccine of TolvFields.VACCINES) {
    const row = document.querySelector('fieldset.vaccine[data-vaccine="' + vaccine.key + '"]');
    if (!row) continue;
    const notDue = rowNotDue(context, vaccine, holding);
    if (notDue) count++;
    const fold = notDue && !notDueShown && (row.classList.contains('not-due') || !row.contains(document.activeElement));
    if (row.classList.contains('not-due') !== fold) row.classList.toggle('not-due', fold);
  }
  const toggle = byId('notDueToggle');
  if (toggle) {
    if (toggle.hidden !== (count === 0)) toggle.hidden = count === 0;
    setText(toggle, notDueShown ? 'Fold the rows not routine at this age'
      : 'Show the ' + (count === 1 ? 'row' : count + ' rows') + ' not routine at this age');
    toggle.setAttribute('aria-expanded', String(notDueShown));
  }
}

// ---------------------------------------------------------------------------------------------
// Enter in a field goes on past the rest of its group (a row of fields, a dose list, a choice):
// the usual way through a part that holds more than a usual patient needs. Tab still goes
// field by field, and in a long text Enter is a new line.

function isTabStop(control) {
  if (control.disabled || control.tabIndex < 0 || control.getClientRects().length === 0) return false;
  if (control.type !== 'radio') return true;
  const group = Array.from(byId('form').querySelectorAll('input[type="radio"]')).filter((r) => r.name === control.name);
  return control === (group.find((r) => r.checked) || group[0]);
}

function tabStops() {
  return Array.from(byId('form').querySelectorAll('input, select, textarea, button')).filter(isTabStop);
}

function takesEnter(control) {
  return control instanceof HTMLSelectElement
    || (control instanceof HTMLInputElement && !['button', 'submit', 'reset', 'file', 'hidden'].includes(control.type));
}

// The first Tab stop after the group that holds this field, past parts folded because they
// cannot apply; null at the end of the form.
function nextGroupStop(control) {
  if (!takesEnter(control)) return null;
  const group = control.closest('.doses, .grid, fieldset') || control;
  return tabStops().find((stop) => !group.contains(stop)
    && (group.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING)
    && !(stop.classList.contains('collapse-bar') && stop.parentElement.classList.contains('collapsed'))) || null;
}

function enterToNextGroup(event) {
  if (event.key !== 'Enter' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
  const next = nextGroupStop(event.target);
  if (!next) return;
  event.preventDefault();
  next.focus();
}

// Opens the folded part that holds this control, so that a link or a restore can reach it.
function reveal(control) {
  let changed = false;
  if (control.closest('fieldset.vaccine.not-due')) {
    notDueShown = true;
    changed = true;
  }
  if (control.hasAttribute('data-tab-skipped') && control.name.startsWith('surgeon.')) {
    surgeonEditing = true;
    changed = true;
  }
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
  const edit = byId('surgeonEdit');
  if (edit) {
    edit.addEventListener('click', () => {
      surgeonEditing = !surgeonEditing;
      updateCollapsing();
    });
  }
  const toggle = byId('notDueToggle');
  if (toggle) {
    toggle.addEventListener('click', () => {
      notDueShown = !notDueShown;
      updateCollapsing();
    });
  }
  // The rows a Mark button fills in fold at once: the focus goes on to the button that shows
  // them, not to the page's start.
  // On the document, so that it comes after the button's own listener has marked them.
  document.addEventListener('click', (event) => {
    const mark = event.target instanceof Element && event.target.closest('[data-mark-waiver]');
    if (!mark) return;
    const active = document.activeElement;
    if (active && active !== mark && active !== document.body && isTabStop(active)) return;
    const next = toggle && !toggle.hidden ? toggle
      : tabStops().find((stop) => mark.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING);
    if (next) next.focus();
  });
  byId('form').addEventListener('keydown', enterToNextGroup);
  updateCollapsing();
}

return {
  updateCollapsing, forgetOpenedByHand, reveal, setEmptyClassesNone, defaultCountry, wireShortcuts, tabStops, nextGroupStop,
  US_COUNTRY,
};
})();
