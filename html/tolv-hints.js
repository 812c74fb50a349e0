'use strict';

// Hints: the rules live in HINT_RULES (tolv-rules.js); this only evaluates and shows them.

const TolvHints = (() => {

const { VACCINES, DOSES_PER_VACCINE, WAIVER_REASONS, byId, element, fields, fieldValue, labelTextOf } = TolvFields;
const { isIsoDate } = TolvDates;
const { HINT_RULES, OBJECTION_NOTE, DOSE_RULES } = TolvRules;

function parseIsoDate(text) {
  return isIsoDate(text) ? new Date(text + 'T00:00:00Z') : null;
}

function addAge(date, age) {
  const m = /^(\d+)([dwmy])$/.exec(age);
  if (!m) throw new Error('Bad age "' + age + '" in the hint rules.');
  const n = +m[1];
  const y = date.getUTCFullYear();
  const mo = date.getUTCMonth();
  const d = date.getUTCDate();
  if (m[2] === 'd') return new Date(Date.UTC(y, mo, d + n));
  if (m[2] === 'w') return new Date(Date.UTC(y, mo, d + 7 * n));
  const months = m[2] === 'm' ? n : 12 * n;
  const lastDay = new Date(Date.UTC(y, mo + months + 1, 0)).getUTCDate();
  return new Date(Date.UTC(y, mo + months, Math.min(d, lastDay)));
}

function ageInRanges(dob, exam, ranges) {
  return ranges.some(([from, until]) => addAge(dob, from) <= exam && (until === null || exam < addAge(dob, until)));
}

function describeAge(dob, exam) {
  let years = exam.getUTCFullYear() - dob.getUTCFullYear();
  if (addAge(dob, years + 'y') > exam) years--;
  if (years >= 2) return years + ' years';
  let months = 0;
  while (addAge(dob, (months + 1) + 'm') <= exam) months++;
  if (months >= 1) return months + (months === 1 ? ' month' : ' months');
  const days = Math.round((exam - dob) / 86400000);
  return Math.floor(days / 7) + ' weeks';
}

function fieldLabel(name) {
  const field = fields().byName.get(name);
  if (!field) return name;
  const control = field.controls[0];
  if (field.kind === 'radio') return control.closest('fieldset').querySelector('legend').textContent.trim();
  const label = control.closest('label');
  return label ? labelTextOf(label) : control.textContent.trim();
}

// The form does not change while its hints are evaluated, so each field is read once.
function hintContext() {
  const values = new Map();
  const value = (name) => {
    let v = values.get(name);
    if (v === undefined) {
      v = fieldValue(name);
      values.set(name, v);
    }
    return v;
  };
  const vaccinationOnly = value('applicant.vaccinationOnly') === true;
  const dob = parseIsoDate(value('applicant.dateOfBirth'));
  // A vaccination record alone may come without a date of examination; the age is then the
  // age on the day the civil surgeon signs.
  const exam = parseIsoDate(value('summary.examDate'))
    || (vaccinationOnly ? parseIsoDate(value('surgeon.signatureDate')) : null);
  const knowsAge = Boolean(dob && exam && dob <= exam);
  const under2 = knowsAge && !ageInRanges(dob, exam, [['2y', null]]);
  const classA = [];
  const classB = [];
  for (const select of byId('form').querySelectorAll('[data-class-field]')) {
    const group = select.closest('fieldset').querySelector('legend').textContent.trim();
    if (select.value === 'A') classA.push(group);
    if (select.value === 'B') classB.push(group);
  }
  if (value('findings.otherClassB').trim() !== '') classB.push('other Class B conditions');
  // Positive from 10 mm, from 5 mm for a contact or an immunosuppressed child. From 2 years of
  // age a TST replaces nothing, so it is never read as positive then.
  const tstPositive = () => {
    if (knowsAge && !under2) return false;
    const mm = value('findings.tb.tstMm').trim();
    return /^\d+(\.\d+)?$/.test(mm) && +mm >= (value('findings.tb.tstContact') === true ? 5 : 10);
  };
  const dosesOf = new Map();
  const doses = (key) => {
    if (!dosesOf.has(key)) {
      dosesOf.set(key, Array.from({ length: DOSES_PER_VACCINE }, (_, i) => ({
        date: value('vaccination.' + key + '.dose' + (i + 1) + '.date'),
        source: value('vaccination.' + key + '.dose' + (i + 1) + '.source'),
        type: value('vaccination.' + key + '.dose' + (i + 1) + '.type'),
      })));
    }
    return dosesOf.get(key);
  };
  // Why a dated dose does not count: { kind: 'birth' | 'age' | 'type', text }, or null.
  const doseProblem = (vaccine, dose) => {
    if (dose.date === '') return null;
    const rules = DOSE_RULES[vaccine.key] || {};
    if (dob && parseIsoDate(dose.date) < dob) return { kind: 'birth', text: '' };
    if (dob && rules.minAge && parseIsoDate(dose.date) < addAge(dob, rules.minAge)) {
      return { kind: 'age', text: 'before ' + rules.minAgeText + ' of age' };
    }
    const type = rules.typeProblem && rules.typeProblem(dose);
    return type ? { kind: 'type', text: type } : null;
  };
  const context = {
    value,
    dob,
    exam,
    knowsAge,
    birthYear: dob ? dob.getUTCFullYear() : NaN,
    examMonth: exam ? exam.getUTCMonth() + 1 : NaN,
    vaccinationOnly,
    classA,
    classB,
    doses,
    ageIn: (ranges) => knowsAge && ageInRanges(dob, exam, ranges),
    tstPositive,
    // The chest X-ray findings ticked in one checklist ('referral', 'noReferral') or the earlier ones.
    cxrFindings: (side) => Array.from(document.querySelectorAll(side === 'earlier' ? 'label.earlier' : '[data-cxr="' + side + '"] label:not(.earlier)'))
      .filter((label) => label.querySelector('input').checked).map((label) => label.textContent.trim()),
    optionText: (name) => {
      const control = fields().byName.get(name).controls[0];
      return control.selectedOptions[0] ? control.selectedOptions[0].textContent.trim() : '';
    },
    // The latest of the dates in these fields, '' when none is filled in.
    latest: (names) => names.map(value).filter(isIsoDate).sort().pop() || '',
    // What in the tuberculosis findings calls for a referral to the health department.
    tbReferralReasons: () => {
      const reasons = [];
      if (value('findings.tb.cxrResult') === 'suggestsTb') reasons.push('an X-ray that suggests tuberculosis');
      if (value('findings.tb.symptoms') === 'present') reasons.push('signs or symptoms of tuberculosis');
      if (value('findings.tb.hiv') === 'known') reasons.push('known HIV infection');
      if (value('findings.tb.classB') === 'B1extrapulmonary') reasons.push('extrapulmonary tuberculosis');
      if (value('findings.tb.class') === 'A') reasons.push('Class A tuberculosis');
      return reasons;
    },
    hansensCallsForReferral: () => value('findings.hansens.suspected') === true || value('findings.hansens.class') === 'A',
    referred: () => ['healthDepartment', 'specialist'].includes(value('referral.to')),
    // Everything that calls for section 8: the findings above, X-ray findings of the referral
    // side, or a referral already made.
    referralReasons: () => {
      const c = context;
      const reasons = c.tbReferralReasons();
      if (c.hansensCallsForReferral()) reasons.push('a suspected case of Hansen\'s disease');
      if (c.cxrFindings('referral').length) reasons.push('X-ray findings that call for referral');
      if (c.referred()) reasons.push('a referral chosen in section 8');
      if (value('findings.tb.referralDate') !== '') reasons.push('a date of referral in section 9');
      return reasons;
    },
    // A chest X-ray was taken once it has a date or a result other than "not required".
    xrayTaken: () => value('findings.tb.cxrDate') !== ''
      || ['normal', 'suggestsTb', 'otherAbnormal'].includes(value('findings.tb.cxrResult')),
    // Why a chest X-ray is due, if it is.
    xrayReasons: () => {
      const reasons = [];
      if (value('findings.tb.igraResult') === 'positive') reasons.push('a positive IGRA');
      if (tstPositive()) reasons.push('a positive TST');
      if (value('findings.tb.symptoms') === 'present') reasons.push('signs or symptoms of tuberculosis');
      if (value('findings.tb.hiv') === 'known') reasons.push('known HIV infection');
      return reasons;
    },
    labDosesNotAccepted: () => VACCINES.filter((v) => !v.labEvidence && doses(v.key).some((d) => d.source === 'lab'))
      .map((v) => v.name),
    doseProblem,
    // The doses of every vaccine that do not count for this kind of reason, named for a hint.
    doseProblems: (kind) => VACCINES.flatMap((v) => doses(v.key).map((d, i) => {
      const problem = doseProblem(v, d);
      return problem && problem.kind === kind
        ? v.name + ' dose ' + (i + 1) + (problem.text ? ' (' + problem.text + ')' : '') : null;
    })).filter(Boolean),
    // Whole days from the date in one field to the date in another, or null without both.
    daysBetween: (from, to) => {
      const a = parseIsoDate(value(from));
      const b = parseIsoDate(value(to));
      return a && b ? Math.round((b - a) / 86400000) : null;
    },
    // Anything at all in a vaccine's row: a dose, a waiver, completion or evidence.
    rowHasEntry: (vaccine) => {
      const prefix = 'vaccination.' + vaccine.key + '.';
      return value(prefix + 'waiver') !== '' || value(prefix + 'completed') === true
        || (vaccine.extras || []).some(([name]) => value(prefix + name) === true)
        || doses(vaccine.key).some((d) => d.date !== '' || d.source !== '' || d.type !== '');
    },
    completedWithoutDoses: () => VACCINES.filter((v) => value('vaccination.' + v.key + '.completed') === true
      && !doses(v.key).some((d) => d.date !== '')).map((v) => v.name),
  };
  return context;
}

// Evidence of immunity that the vaccine accepts.
function vaccineImmune(context, vaccine) {
  const evidence = (vaccine.extras || []).map(([name]) => context.value('vaccination.' + vaccine.key + '.' + name) === true);
  if (vaccine.immuneBy === 'all' && evidence.length && evidence.every(Boolean)) return true;
  if (vaccine.immuneBy === 'any' && evidence.some(Boolean)) return true;
  return Boolean(vaccine.labEvidence) && context.doses(vaccine.key).some((d) => d.source === 'lab');
}

// A vaccine that applies is recorded once it was waived, given here, completed with its doses,
// or the applicant is immune by evidence it accepts.
function vaccineRecorded(context, key) {
  const vaccine = VACCINES.find((v) => v.key === key);
  const prefix = 'vaccination.' + key + '.';
  const doses = context.doses(key);
  const waiver = context.value(prefix + 'waiver');
  if (waiver !== '' && waiver !== 'beliefs') return true;
  if (doses.some((d) => d.source === 'given')) return true;
  if (context.value(prefix + 'completed') === true && doses.some((d) => d.date !== '' && !context.doseProblem(vaccine, d))) {
    return true;
  }
  return vaccineImmune(context, vaccine);
}

// Sections the user has left a field of since the record was opened; a section's list of
// empty required fields waits until then, or until the section holds a value.
let touchedSections = new Set();

function forgetTouchedSections() {
  touchedSections = new Set();
}

// Marks a section as visited; true when it was not before.
function touchSection(section) {
  if (touchedSections.has(section)) return false;
  touchedSections.add(section);
  return true;
}

function sectionStarted(context, section) {
  if (touchedSections.has(section)) return true;
  const holder = document.querySelector('[data-section="' + section + '"]');
  if (!holder) return true;
  return Array.from(holder.querySelectorAll('[name]')).some((control) => {
    const v = context.value(control.name);
    return v !== '' && v !== false;
  });
}

// Returns the hints as { section: [{ id, kind, text }] } plus the vaccines that apply and the
// fields that are required, so the page can mark them.
function evaluateHints() {
  const context = hintContext();
  const bySection = Object.create(null);
  const add = (section, id, kind, text) => (bySection[section] = bySection[section] || []).push({ id, kind, text });
  const vaccines = Object.create(null);
  const badges = Object.create(null);
  // The blanket waiver each row that does not apply calls for, and the rows still empty for each.
  const notDue = Object.create(null);
  const unmarked = Object.create(null);
  const required = new Set();
  const knowsAge = context.knowsAge;
  const ageText = knowsAge ? describeAge(context.dob, context.exam) : '';
  const ageWhen = context.value('summary.examDate') !== '' ? 'Age on the examination date: '
    : 'Age on the civil surgeon\'s date of signature: ';
  let askedForAge = false;
  const textOf = (rule) => (typeof rule.text === 'function' ? rule.text(context) : rule.text);

  for (const rule of HINT_RULES) {
    if (rule.skipVaccinationOnly && context.vaccinationOnly) continue;
    if (rule.kind === 'test' || rule.kind === 'vaccine') {
      if (!knowsAge) {
        if (!askedForAge) {
          add('applicant', 'age.unknown', 'info', 'Enter the date of birth and the date of the examination (section 6'
            + (context.vaccinationOnly ? '; without one, the civil surgeon\'s date of signature in section 7' : '')
            + ') to see the tests and vaccines that apply for the age.');
          askedForAge = true;
        }
        continue;
      }
      const inAge = ageInRanges(context.dob, context.exam, rule.ages);
      const applies = inAge && (!rule.also || rule.also(context));
      if (rule.kind === 'vaccine') {
        vaccines[rule.vaccine] = applies;
        badges[rule.vaccine] = applies ? 'applies at this age' : inAge && rule.otherwise ? rule.otherwise : 'not routine at this age';
        if (!applies) notDue[rule.vaccine] = inAge && rule.otherwiseWaiver ? rule.otherwiseWaiver : 'notAgeAppropriate';
      }
      if (!applies) continue;
      const done = rule.kind === 'vaccine' ? vaccineRecorded(context, rule.vaccine) : rule.done(context.value);
      if (!done) {
        add(rule.section, rule.id, rule.kind, textOf(rule) + ' ' + ageWhen + ageText + '. '
          + (rule.kind !== 'vaccine' ? 'Not recorded yet.'
            : context.value('vaccination.' + rule.vaccine + '.waiver') === 'beliefs' ? OBJECTION_NOTE
              : 'Neither given nor waived yet.'));
      }
    } else if (rule.kind === 'rows') {
      if (!knowsAge) continue;
      const rows = VACCINES.filter((v) => notDue[v.key] === rule.waiver && !context.rowHasEntry(v));
      unmarked[rule.waiver] = rows.map((v) => v.key);
      if (rows.length) add(rule.section, rule.id, 'row', rule.text(rows.map((v) => v.name)));
    } else if (rule.kind === 'consistency') {
      const message = rule.check(context);
      if (message) add(rule.section, rule.id, 'warning', message);
    } else if (rule.kind === 'required') {
      if (rule.when && !rule.when(context)) continue;
      const missing = [];
      for (const name of rule.fields) {
        required.add(name);
        const v = context.value(name);
        if (v === '' || v === false) missing.push(fieldLabel(name));
      }
      if (missing.length && (rule.when || sectionStarted(context, rule.section))) {
        add(rule.section, rule.id, 'required', 'Still empty: ' + missing.join('; ') + '.');
      }
    }
  }
  return { bySection, vaccines, badges, unmarked, required, ageText };
}

const HINT_KIND_LABELS = {
  info: 'Note', test: 'Test due', vaccine: 'Vaccine due', row: 'Entry needed', warning: 'Check', required: 'Required',
};

function renderHints() {
  clearTimeout(hintsTimer);
  const result = evaluateHints();
  for (const box of document.querySelectorAll('[data-hints]')) {
    const hints = result.bySection[box.dataset.hints] || [];
    const signature = hints.map((h) => h.id + '|' + h.text).join('\n');
    if (box.dataset.signature === signature) continue;
    box.dataset.signature = signature;
    box.textContent = '';
    box.classList.toggle('empty', hints.length === 0);
    if (!hints.length) continue;
    box.appendChild(element('p', 'hints-title', 'Advisory hints'));
    const list = element('ul');
    for (const hint of hints) {
      const item = element('li', 'hint hint-' + hint.kind);
      item.dataset.rule = hint.id;
      item.append(element('strong', '', HINT_KIND_LABELS[hint.kind] + ': '), hint.text);
      list.appendChild(item);
    }
    box.appendChild(list);
  }
  for (const row of document.querySelectorAll('fieldset.vaccine')) {
    const badge = row.querySelector('.badge');
    const applies = result.vaccines[row.dataset.vaccine];
    const text = result.badges[row.dataset.vaccine] || '';
    if (badge.textContent !== text) badge.textContent = text;
    row.classList.toggle('applies', applies === true);
  }
  for (const button of document.querySelectorAll('[data-mark-waiver]')) {
    const rows = result.unmarked[button.dataset.markWaiver] || [];
    const text = rows.length ? markButtonText(button.dataset.markWaiver, rows.length) : '';
    if (button.textContent !== text) button.textContent = text;
    if (button.hidden !== !rows.length) button.hidden = !rows.length;
  }
  markRequired(result.required);
  const missing = byId('missingPanel');
  if (missing && !missing.hidden) TolvMissing.renderMissing();
  return result;
}

function markRequired(required) {
  for (const field of fields().list) {
    const on = required.has(field.name);
    // Only where it changes: the marks of most fields stay as they are from one render to the next.
    if (field.markedRequired === on) continue;
    field.markedRequired = on;
    for (const control of field.controls) {
      if (on) control.setAttribute('aria-required', 'true');
      else control.removeAttribute('aria-required');
    }
    const holder = field.kind === 'radio'
      ? field.controls[0].closest('fieldset').querySelector('legend')
      : field.controls[0].closest('label');
    if (holder) holder.classList.toggle('required', on);
  }
}

function markButtonText(waiver, count) {
  const reason = WAIVER_REASONS.find(([value]) => value === waiver)[1];
  return waiver === 'notFluSeason' ? 'Mark influenza "' + reason + '"'
    : 'Mark "' + reason + '" on the ' + (count === 1 ? 'row' : count + ' rows') + ' not due at this age';
}

// One step for every empty row that a blanket waiver covers; each stays a plain choice in its
// row, to be changed back by hand. The focus goes to the first row marked.
function markUnmarkedRows(waiver) {
  const keys = evaluateHints().unmarked[waiver] || [];
  const selects = keys.map((key) => fields().byName.get('vaccination.' + key + '.waiver').controls[0]);
  for (const select of selects) select.value = waiver;
  if (!selects.length) return 0;
  selects[0].dispatchEvent(new Event('change', { bubbles: true }));
  renderHints();
  selects[0].focus();
  return selects.length;
}

// Typing re-evaluates the hints once the keys pause for a moment, not on every key.
let hintsTimer = 0;
function scheduleHints() {
  clearTimeout(hintsTimer);
  hintsTimer = setTimeout(renderHints, 120);
}

return {
  hintContext, fieldLabel, evaluateHints, renderHints, scheduleHints, forgetTouchedSections, touchSection, markUnmarkedRows,
};
})();
