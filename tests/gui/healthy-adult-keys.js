'use strict';
// The test adult: one healthy adult with no findings, typed into a new form by keyboard as a
// user who looks at the screen would. The test loads this into the page and asks planKeys()
// for the next keys to press (real keys, sent by the test) until every value is in place.
// The civil surgeon's details come from the clinic defaults; everything else is typed.
(() => {
const EXAM = '2026-02-10';
const dose = (key, n, date, source) => ({
  ['vaccination.' + key + '.dose' + n + '.date']: date,
  ['vaccination.' + key + '.dose' + n + '.source']: source,
});
const TARGET = Object.assign({
  'applicant.familyName': 'Garcia',
  'applicant.givenName': 'Maria',
  'applicant.middleName': 'Elena',
  'applicant.address.street': '12 Oak St',
  'applicant.address.city': 'Austin',
  'applicant.address.state': 'TX',
  'applicant.address.zip': '78701',
  'applicant.address.country': 'United States',
  'applicant.sex': 'female',
  'applicant.dateOfBirth': '1990-04-15',
  'applicant.birthCity': 'Lima',
  'applicant.birthCountry': 'Peru',
  'statement.language': 'english',
  'statement.phoneDaytime': '5125550100',
  'statement.email': 'maria@example.com',
  'statement.signer': 'applicant',
  'statement.signatureDate': EXAM,
  'identification.type': 'passport',
  'identification.number': 'P1234567',
  'summary.classification': 'none',
  'summary.examDate': EXAM,
  'surgeon.signatureDate': EXAM,
  'findings.tb.symptoms': 'none',
  'findings.tb.hiv': 'notKnown',
  'findings.tb.igraType': 'qftPlus',
  'findings.tb.igraDate': EXAM,
  'findings.tb.igraResult': 'negative',
  'findings.tb.class': 'none',
  'findings.syphilis.screenTest': 'nontreponemal',
  'findings.syphilis.screenDate': EXAM,
  'findings.syphilis.screenResult': 'nonreactive',
  'findings.syphilis.class': 'none',
  'findings.gonorrhea.result': 'notRequired',
  'findings.gonorrhea.class': 'none',
  'findings.hansens.class': 'none',
  'findings.mental.class': 'none',
  'findings.substance.class': 'none',
  'vaccination.tdTdap.completed': true,
  'vaccination.polio.completed': true,
  'vaccination.mmr.completed': true,
  'vaccination.hepatitisB.completed': true,
  'vaccination.varicella.completed': true,
  'vaccination.influenza.completed': true,
}, dose('tdTdap', 1, '2019-06-01', 'record'),
dose('polio', 1, '1990-06-15', 'record'), dose('polio', 2, '1990-08-15', 'record'), dose('polio', 3, '1991-01-15', 'record'),
dose('mmr', 1, '1991-04-15', 'record'), dose('mmr', 2, '1995-04-15', 'record'),
dose('hepatitisB', 1, '1990-04-16', 'record'), dose('hepatitisB', 2, '1990-06-15', 'record'),
dose('hepatitisB', 3, '1990-12-15', 'record'),
dose('varicella', 1, '1991-04-15', 'record'), dose('varicella', 2, '1995-04-15', 'record'),
dose('influenza', 1, EXAM, 'given'));
for (const key of ['dtp', 'hib', 'hepatitisA', 'rotavirus', 'meningococcal', 'pneumococcal']) {
  TARGET['vaccination.' + key + '.waiver'] = 'notAgeAppropriate';
}

const field = (name) => TolvFields.fields().byName.get(name);
const current = (name) => TolvFields.readField(field(name));
const pending = () => Object.keys(TARGET).filter((name) => current(name) !== TARGET[name]);

// Fields outside the target that hold something: the clinic defaults aside, none should.
function unexpected() {
  return TolvFields.fields().list.filter((f) => !(f.name in TARGET) && !f.name.startsWith('surgeon.')
    && TolvFields.readField(f) !== TolvFields.emptyValue(f)).map((f) => f.name);
}

// A date as a clinician types it: eight digits, mmddyyyy.
const typedDate = (iso) => iso.slice(5, 7) + iso.slice(8, 10) + iso.slice(0, 4);

// The fewest keys that pick an option of a closed list: arrows, or the letters of its text.
function selectKeys(select, value) {
  const index = Array.from(select.options).findIndex((o) => o.value === value);
  const arrows = index - select.selectedIndex;
  const texts = Array.from(select.options, (o) => (o.hidden ? '' : o.textContent.trim().toLowerCase()));
  let prefix = null;
  for (let k = 1; k <= texts[index].length; k++) {
    const start = texts[index].slice(0, k);
    if (texts.findIndex((t) => t.startsWith(start)) === index && /^[a-z0-9]+$/.test(start)) {
      prefix = start;
      break;
    }
  }
  if (prefix === null || Math.abs(arrows) <= prefix.length) {
    return { keys: Array(Math.abs(arrows)).fill(arrows > 0 ? 'Down' : 'Up') };
  }
  return { type: prefix };
}

// What a button of the page would do for the fields still to fill: worth a key or not.
function buttonHelps(button, waiting) {
  if (button.classList.contains('collapse-bar')) {
    return waiting.some((name) => button.parentElement.contains(field(name).controls[0]));
  }
  if (button.id === 'classNoneAll') {
    const empty = Array.from(document.querySelectorAll('#form select[data-class-field]')).filter((s) => s.value === '');
    return empty.length > 0 && empty.every((s) => TARGET[s.name] === 'none');
  }
  if (button.dataset.markWaiver) {
    const waiver = button.dataset.markWaiver;
    return waiting.some((name) => /\.waiver$/.test(name) && TARGET[name] === waiver)
      && TolvHints.evaluateHints().unmarked[waiver].every((key) => TARGET['vaccination.' + key + '.waiver'] === waiver);
  }
  return false;
}

// Where the page lets Enter go on past the rest of a group, Enter when it lands no further
// than the next field to fill and saves a key over Tabs.
function enterOrTab(el, waiting) {
  const shortcuts = typeof TolvShortcuts === 'undefined' ? null : TolvShortcuts;
  if (!el || !shortcuts || !shortcuts.nextGroupStop) return 'Tab';
  const stops = shortcuts.tabStops();
  const here = stops.indexOf(el);
  const wanted = stops.findIndex((stop, i) => i > here
    && (stop.tagName === 'BUTTON' ? buttonHelps(stop, waiting) : waiting.includes(stop.name)));
  const enter = stops.indexOf(shortcuts.nextGroupStop(el));
  if (here < 0 || wanted < 0 || enter < 0 || enter > wanted) return 'Tab';
  return 1 + (wanted - enter) < wanted - here ? 'Return' : 'Tab';
}

// The next keys: { done } once every value is in place, else { keys: [...] } of key names or
// { type: text }; at says where the focus was, so that the test can tell a step that did nothing.
function planKeys() {
  const waiting = pending();
  if (!waiting.length) return { done: true };
  const el = document.activeElement;
  const at = el ? (el.name || el.id || el.className || el.tagName) : '';
  if (el && el.tagName === 'BUTTON') {
    return Object.assign({ at }, buttonHelps(el, waiting) ? { keys: ['space'] } : { keys: ['Tab'] });
  }
  if (!el || !el.name || !waiting.includes(el.name)) return { at, keys: [enterOrTab(el, waiting)] };
  const f = field(el.name);
  const value = TARGET[el.name];
  if (f.kind === 'checkbox') return { at, keys: ['space'] };
  if (f.kind === 'radio') {
    const from = f.controls.findIndex((c) => c.checked);
    const to = f.controls.findIndex((c) => c.value === value);
    const here = from >= 0 ? from : f.controls.indexOf(el);
    if (from < 0 && here === to) return { at, keys: ['space'] };
    return { at, keys: Array(Math.abs(to - here)).fill(to > here ? 'Down' : 'Up') };
  }
  if (f.kind === 'select') return Object.assign({ at }, selectKeys(el, value));
  if (el.value !== '') return { at, keys: ['ctrl+a', 'BackSpace'] };
  return { at, type: f.kind === 'date' ? typedDate(value) : value };
}

// Keys the page has seen go up, modifiers aside: the test waits for its keys to arrive.
let keysUp = 0;
document.addEventListener('keyup', (event) => {
  if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) keysUp++;
}, true);

window.healthyAdultKeys = {
  // Three lines: where the focus is, "done", "keys" or "type", and the keys or the text.
  plan: () => {
    const step = planKeys();
    if (step.done) return '\ndone\n';
    return step.at + '\n' + (step.type !== undefined ? 'type\n' + step.type : 'keys\n' + step.keys.join(' '));
  },
  keysUp: () => keysUp,
  pending: () => pending().join(' '),
  unexpected: () => unexpected().join(' '),
};
})();
