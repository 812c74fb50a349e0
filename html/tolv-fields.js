'use strict';

// Form Tolv page, the fields: the vaccination rows made from one table, and reading, writing
// and checking field values. The host drives the page through the functions of
// tolv-record.js. Every script file keeps its internals to itself and shares what the others
// need under one name, here TolvFields.

const TolvFields = (() => {

const { makeDateInput, readDate, writeDate, isIsoDate, impossibleDate, showDateProblem, showDateWords } = TolvDates;

// labEvidence: a dose may be laboratory evidence of immunity (only these diseases accept it);
// extras: checkboxes of the row, [field, label]; immuneBy: the extras are evidence of immunity,
// 'all' of them needed or 'any' one enough; doseTypes: each dose records its type (which of
// them count is a rule of tolv-rules.js).
const VACCINES = [
  { key: 'dtp', name: 'DTaP or DT (children under 7 years)' },
  { key: 'tdTdap', name: 'Td or Tdap (7 years and older)' },
  { key: 'polio', name: 'Polio (IPV or OPV)',
    doseTypes: [['', ''], ['ipv', 'IPV'], ['topv', 'tOPV'], ['bopv', 'bOPV or mOPV'], ['opv', 'OPV, type unknown'],
      ['campaign', 'OPV in a campaign']] },
  { key: 'mmr', name: 'Measles, mumps, rubella (MMR)',
    extras: [['immuneMeasles', 'Laboratory evidence of immunity to measles'],
      ['immuneMumps', 'Laboratory evidence of immunity to mumps'],
      ['immuneRubella', 'Laboratory evidence of immunity to rubella']], immuneBy: 'all' },
  { key: 'hib', name: 'Haemophilus influenzae type b (Hib)' },
  { key: 'hepatitisA', name: 'Hepatitis A', labEvidence: true },
  { key: 'hepatitisB', name: 'Hepatitis B', labEvidence: true },
  { key: 'rotavirus', name: 'Rotavirus' },
  { key: 'meningococcal', name: 'Meningococcal (MenACWY)' },
  { key: 'varicella', name: 'Varicella', labEvidence: true,
    extras: [['history', 'Documented history of varicella (chickenpox)']], immuneBy: 'any' },
  { key: 'pneumococcal', name: 'Pneumococcal' },
  { key: 'influenza', name: 'Influenza' },
];
const DOSES_PER_VACCINE = 5;
const DOSE_SOURCES = [
  ['', ''],
  ['record', 'R: record'],
  ['given', 'G: given'],
  ['lab', 'L: lab'],
];
const WAIVER_REASONS = [
  ['', ''],
  ['notAgeAppropriate', 'Not age appropriate'],
  ['contraindication', 'Contraindication'],
  ['insufficientInterval', 'Insufficient time interval'],
  ['notAvailable', 'Not routinely available'],
  ['notFluSeason', 'Not flu season'],
  // Not a blanket waiver: the applicant applies for an individual waiver separately.
  ['beliefs', 'Objection (religious or moral): individual waiver to be requested'],
];

let fieldIndex = null;

function byId(id) {
  return document.getElementById(id);
}

// Focus the page moves without scrolling (a form started at the top, the form back from the
// packet where it was): the handler that keeps focused controls in view leaves it alone.
let quietFocus = false;

function focusWithoutScrolling(target) {
  quietFocus = true;
  try {
    target.focus({ preventScroll: true });
  } finally {
    quietFocus = false;
  }
}

function focusIsQuiet() {
  return quietFocus;
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// ---------------------------------------------------------------------------------------------
// Vaccination rows are the same for every vaccine, so they are made from VACCINES once. All
// five doses exist as fields (records keep them all); only the first empty one is shown.

function checkbox(name, text) {
  const label = element('label', 'check');
  const input = element('input');
  input.type = 'checkbox';
  input.name = name;
  label.append(input, ' ', element('span', 'lt', text));
  return label;
}

function buildVaccineRows() {
  const holder = byId('vaccineRows');
  if (!holder || holder.childElementCount) return;
  const fragment = document.createDocumentFragment();
  for (const vaccine of VACCINES) {
    const prefix = 'vaccination.' + vaccine.key + '.';
    const box = element('fieldset', 'vaccine');
    box.dataset.vaccine = vaccine.key;
    const legend = element('legend', '', vaccine.name);
    legend.appendChild(element('span', 'badge'));
    box.appendChild(legend);
    const doses = element('div', 'doses');
    for (let dose = 1; dose <= DOSES_PER_VACCINE; dose++) {
      const cell = element('div', 'dose');
      cell.dataset.dose = String(dose);
      const dateLabel = element('label', 'field');
      dateLabel.appendChild(element('span', 'lt', 'Dose ' + dose + ' date'));
      const date = element('input');
      date.name = prefix + 'dose' + dose + '.date';
      dateLabel.appendChild(date);
      makeDateInput(date);
      const sourceLabel = element('label', 'field');
      sourceLabel.appendChild(element('span', 'lt', 'Dose ' + dose + ' source'));
      const source = makeSelect(prefix + 'dose' + dose + '.source', DOSE_SOURCES);
      // Older records may hold laboratory evidence for any vaccine, so the choice stays valid
      // but is offered only where it counts.
      if (!vaccine.labEvidence) source.querySelector('option[value="lab"]').hidden = true;
      sourceLabel.appendChild(source);
      cell.append(dateLabel, sourceLabel);
      if (vaccine.doseTypes) {
        const typeLabel = element('label', 'field');
        typeLabel.append(element('span', 'lt', 'Dose ' + dose + ' type'), makeSelect(prefix + 'dose' + dose + '.type', vaccine.doseTypes));
        cell.appendChild(typeLabel);
      }
      doses.appendChild(cell);
    }
    const tail = element('div', 'grid vaccine-tail');
    tail.appendChild(checkbox(prefix + 'completed', 'Series completed'));
    const waiver = element('label', 'field');
    waiver.append(element('span', 'lt', 'Waiver reason'), makeSelect(prefix + 'waiver', WAIVER_REASONS));
    tail.appendChild(waiver);
    for (const [name, text] of vaccine.extras || []) tail.appendChild(checkbox(prefix + name, text));
    const body = element('div', 'vaccine-body');
    body.append(doses, tail);
    box.appendChild(body);
    fragment.appendChild(box);
  }
  holder.appendChild(fragment);
}

// Shows every dose that holds something and the first empty one after them.
function updateDoseVisibility() {
  for (const doses of document.querySelectorAll('#vaccineRows .doses')) {
    let lastFilled = 0;
    for (const cell of doses.children) {
      const filled = Array.from(cell.querySelectorAll('[name]')).some((c) => c.value !== '');
      if (filled) lastFilled = +cell.dataset.dose;
    }
    for (const cell of doses.children) {
      const show = +cell.dataset.dose <= lastFilled + 1;
      if (cell.hidden === show) {
        // Focus never stays in a dose that disappears.
        if (!show && cell.contains(document.activeElement)) continue;
        cell.hidden = !show;
      }
    }
  }
}

function makeSelect(name, options) {
  const select = element('select');
  select.name = name;
  for (const [value, text] of options) {
    const option = element('option', '', text);
    option.value = value;
    select.appendChild(option);
  }
  return select;
}

// ---------------------------------------------------------------------------------------------
// Fields. A field is one name: a text-like control, a checkbox, a select or a radio group.

function fields() {
  if (fieldIndex) return fieldIndex;
  for (const input of byId('form').querySelectorAll('input[data-date]:not([placeholder])')) makeDateInput(input);
  buildVaccineRows();
  const byName = new Map();
  const list = [];
  for (const control of byId('form').querySelectorAll('input[name], select[name], textarea[name]')) {
    let field = byName.get(control.name);
    if (!field) {
      field = { name: control.name, kind: fieldKind(control), controls: [] };
      byName.set(control.name, field);
      list.push(field);
    }
    field.controls.push(control);
    if (isSingleLine(control) && control.dataset.date === undefined && !control.hasAttribute('maxlength')) {
      control.maxLength = singleLineLimit(control);
    }
  }
  byId('form').addEventListener('input', keptFieldEdited, true);
  byId('form').addEventListener('change', keptFieldEdited, true);
  fieldIndex = { list, byName };
  return fieldIndex;
}

function fieldKind(control) {
  if (control.tagName === 'SELECT') return 'select';
  if (control.type === 'checkbox') return 'checkbox';
  if (control.type === 'radio') return 'radio';
  if (control.dataset.date !== undefined) return 'date';
  return 'text';
}

// The value of the field of that name; empty when the page has none.
function fieldValue(name) {
  const field = fields().byName.get(name);
  return field ? readField(field) : '';
}

// A label's own text, without the hint or the control inside it.
function labelTextOf(label) {
  const lt = label.querySelector('.lt');
  return (lt || label).textContent.trim();
}

function readField(field) {
  switch (field.kind) {
    case 'checkbox': return field.controls[0].checked;
    case 'radio': {
      const chosen = field.controls.find((c) => c.checked);
      return chosen ? chosen.value : '';
    }
    case 'date': return readDate(field.controls[0]);
    default: return field.controls[0].value;
  }
}

// Setting a control's value costs even when it does not change it, and a load sets every field.
function writeField(field, value) {
  if (field.kept) forgetKept(field);
  const control = field.controls[0];
  switch (field.kind) {
    case 'checkbox': if (control.checked !== value) control.checked = value; break;
    case 'radio':
      for (const c of field.controls) {
        if (c.checked !== (c.value === value)) c.checked = c.value === value;
      }
      break;
    case 'date': writeDate(control, value); break;
    default: if (control.value !== value) control.value = value;
  }
}

function emptyValue(field) {
  return field.kind === 'checkbox' ? false : '';
}

// The values a choice offers, read once: the page never changes its options.
function choicesOf(field) {
  if (!field.choices) {
    field.choices = new Set(field.kind === 'radio' ? field.controls.map((c) => c.value)
      : Array.from(field.controls[0].options, (o) => o.value));
  }
  return field.choices;
}

// ---------------------------------------------------------------------------------------------
// Values a control cannot show as they were read (line breaks in a single-line field, a choice
// the list does not offer, a date that does not exist, more text than the field takes) are
// shown as far as the control can and kept as read: the record gives them back unchanged for as
// long as the control shows what it was given. Editing the field replaces them.

// What a single-line field takes: far more than any form field needs, and little enough that a
// whole line of it stays quick to lay out and to type into (one 16 MiB line kept the page busy
// for over a minute). An e-mail address is at most 254 characters long.
const SINGLE_LINE_LIMIT = 1000;

function isSingleLine(control) {
  return control.tagName === 'INPUT' && control.type !== 'checkbox' && control.type !== 'radio';
}

function singleLineLimit(control) {
  if (control.type === 'email') return 254;
  if (control.type === 'tel') return 40;
  if (/\.zip$/.test(control.name)) return 20;
  return SINGLE_LINE_LIMIT;
}

// What the controls of a field show now, to tell whether the user changed them.
function shownState(field) {
  if (field.kind === 'checkbox') return field.controls[0].checked;
  if (field.kind === 'radio') {
    const chosen = field.controls.find((c) => c.checked);
    return chosen ? chosen.value : null;
  }
  return field.controls[0].value;
}

// Where a field says that its value is kept as read: a date field has its own place.
function keptNote(field, create) {
  const id = 'kept-' + field.name;
  let note = document.getElementById(id);
  if (!note && create) {
    note = element('span', 'value-problem');
    note.id = id;
    note.setAttribute('aria-live', 'polite');
    if (field.kind === 'radio') field.controls[field.controls.length - 1].closest('label').insertAdjacentElement('afterend', note);
    else field.controls[0].insertAdjacentElement('afterend', note);
    for (const control of field.controls) {
      const described = control.getAttribute('aria-describedby');
      control.setAttribute('aria-describedby', described ? described + ' ' + id : id);
    }
  }
  return note;
}

function markKept(field, message, invalid) {
  if (field.kind === 'date') {
    showDateProblem(field.controls[0], message);
    showDateWords(field.controls[0], '');
    return;
  }
  keptNote(field, true).textContent = message;
  if (invalid) for (const control of field.controls) control.setAttribute('aria-invalid', 'true');
}

function forgetKept(field) {
  field.kept = null;
  const note = keptNote(field, false);
  if (note) note.textContent = '';
  if (field.kind === 'date') return;
  for (const control of field.controls) control.removeAttribute('aria-invalid');
}

function shortText(value) {
  const text = JSON.stringify(value);
  return text.length > 60 ? text.slice(0, 57) + '…"' : text;
}

// Sets a field to a value read from a record, keeping what its control cannot show.
function loadField(field, value) {
  const control = field.controls[0];
  if (field.kind === 'date' && value !== '' && !isIsoDate(value)) {
    if (field.kept) forgetKept(field);
    if (control.value !== value) control.value = value;
    field.kept = { value, shown: shownState(field) };
    markKept(field, (impossibleDate(value) || 'Not a whole date: type mm/dd/yyyy.')
      + ' The record holds ' + shortText(value) + ', kept as it is until this date is changed.', true);
    return;
  }
  const singleLine = isSingleLine(control);
  const cut = singleLine && typeof value === 'string' && value.length > control.maxLength && control.maxLength > 0;
  writeField(field, cut ? value.slice(0, control.maxLength) : value);
  if (readField(field) === value) return;
  field.kept = { value, shown: shownState(field) };
  if (cut) {
    markKept(field, 'Only the first ' + control.maxLength + ' of the ' + value.length + ' characters the record holds are '
      + 'shown; the whole text is kept as it is until this field is changed.', false);
  } else if (field.kind === 'select' || field.kind === 'radio') {
    markKept(field, 'The record holds ' + shortText(value) + ', which is not one of the choices; it is kept as it is '
      + 'until one is chosen.', true);
  }
}

// The value a record holds for a field: the one kept as read while the control still shows it.
function recordValue(field) {
  if (field.kept) {
    if (shownState(field) === field.kept.shown) return field.kept.value;
    forgetKept(field);
  }
  return readField(field);
}

// A field changed by hand no longer holds the value kept for it, and says so at once.
function keptFieldEdited(event) {
  const field = event.target && event.target.name ? fields().byName.get(event.target.name) : null;
  if (field && field.kept && shownState(field) !== field.kept.shown) forgetKept(field);
}

// Returns null when the value suits the field, else why it does not. Values that a control
// would silently change or drop are refused, so that a record never loses data on its way in.
// typeOnly: only a value of the wrong kind is a problem (loadRecord keeps the others as read).
function valueProblem(field, value, typeOnly) {
  if (field.kind === 'checkbox') return typeof value === 'boolean' ? null : 'which is not true or false';
  if (typeof value !== 'string') return 'which is not a text';
  if (value === '' || typeOnly) return null;
  if (field.kind === 'date') return isIsoDate(value) ? null : 'which is not a date (YYYY-MM-DD)';
  if (field.kind === 'select' || field.kind === 'radio') {
    return choicesOf(field).has(value) ? null : 'which is not one of the choices';
  }
  return null;
}

// Checks every member first and only then writes, so a bad text leaves the form unchanged.
// The error names the field and the value. typeOnly: see valueProblem.
function checkedFieldValues(fieldsObject, typeOnly = false) {
  const { byName } = fields();
  const known = [];
  const unknown = Object.create(null);
  for (const name of Object.keys(fieldsObject)) {
    const value = fieldsObject[name];
    const field = byName.get(name);
    if (!field) {
      unknown[name] = value;
      continue;
    }
    const problem = valueProblem(field, value === null ? emptyValue(field) : value, typeOnly);
    if (problem) {
      const error = new Error('The field "' + labelOf(field) + '" (' + name + ') holds ' + shortText(value) + ', ' + problem + '.');
      error.field = name;
      throw error;
    }
    known.push([field, value === null ? emptyValue(field) : value]);
  }
  return { known, unknown };
}

// Sets every field to its value in the map, or empty. Each control is written once and only
// when it changes: a form that is cleared and then filled lays itself out anew twice over.
function setForm(values = new Map()) {
  for (const field of fields().list) loadField(field, values.has(field) ? values.get(field) : emptyValue(field));
}

function labelOf(field) {
  const control = field.controls[0];
  const holder = field.kind === 'radio' ? control.closest('fieldset').querySelector('legend') : control.closest('label');
  return holder ? (holder.querySelector('.lt') || holder).textContent.trim() : field.name;
}

return {
  VACCINES, DOSES_PER_VACCINE, WAIVER_REASONS, byId, focusWithoutScrolling, focusIsQuiet, element, isPlainObject, updateDoseVisibility, fields, fieldValue,
  labelTextOf, readField, writeField, recordValue, emptyValue, checkedFieldValues, setForm,
};
})();
