'use strict';

// The form-wide "still missing" list: every required field left empty (in every section, not
// only the visited ones) and every hint that stands in the way of filing (a test or vaccine
// due, parts that disagree), each a link to where it is put right. Opened from the toolbar and
// shown above the packet when one is prepared; it is never printed.

const TolvMissing = (() => {

const { byId, element, fields, DOSES_PER_VACCINE } = TolvFields;
const { hintContext, fieldLabel, evaluateHints } = TolvHints;
const { HINT_RULES } = TolvRules;

const BLOCKING_HINT_KINDS = ['test', 'vaccine', 'row', 'warning'];

function missingItems() {
  const context = hintContext();
  const items = [];
  for (const rule of HINT_RULES) {
    if (rule.kind !== 'required' || (rule.skipVaccinationOnly && context.vaccinationOnly)) continue;
    if (rule.when && !rule.when(context)) continue;
    for (const name of rule.fields) {
      const value = context.value(name);
      if (value === '' || value === false) items.push({ text: sectionName(name) + ': ' + fieldLabel(name), field: name });
    }
  }
  const { bySection } = evaluateHints();
  for (const section of Object.keys(bySection)) {
    for (const hint of bySection[section]) {
      if (!BLOCKING_HINT_KINDS.includes(hint.kind)) continue;
      const rule = HINT_RULES.find((r) => r.id === hint.id);
      items.push({ text: hint.text, section, rule: hint.id, field: rule ? fieldOfRule(rule, context) : null });
    }
  }
  return items;
}

// The field where a hint is put right: for a vaccine its first empty dose, otherwise the first
// field of the form that the rule reads. Null when it reads none directly (the hints of the
// section are shown then).
function fieldOfRule(rule, context) {
  const { byName } = fields();
  if (rule.kind === 'vaccine') {
    const doses = Array.from({ length: DOSES_PER_VACCINE }, (_, i) => 'vaccination.' + rule.vaccine + '.dose' + (i + 1) + '.date');
    return doses.find((name) => context.value(name) === '') || doses[0];
  }
  const read = [];
  const recording = (name) => {
    read.push(name);
    return context.value(name);
  };
  try {
    if (rule.kind === 'test') rule.done(recording);
    else if (rule.kind === 'consistency') rule.check(Object.assign(Object.create(null), context, { value: recording }));
  } catch (error) {
    return null;
  }
  return read.find((name) => byName.has(name)) || null;
}

function sectionName(name) {
  const field = fields().byName.get(name);
  const section = field && field.controls[0].closest('fieldset.section');
  return section ? section.querySelector('legend').textContent.trim() : '';
}

// Back in the form, in the field (the keyboard lands where the eye is), or at the hints of the
// section when the item names no field.
function goToMissing(item) {
  closePrintPacket();
  let target;
  if (item.field) {
    target = fields().byName.get(item.field).controls[0];
    TolvShortcuts.reveal(target);
  } else {
    target = document.querySelector('[data-hints="' + item.section + '"]');
    target.tabIndex = -1;
  }
  TolvFields.focusWithoutScrolling(target);
  target.scrollIntoView({ block: 'center' });
}

function renderMissing() {
  const list = byId('missingList');
  const items = missingItems();
  list.textContent = '';
  for (const item of items) {
    const entry = element('li');
    const link = element('a', '', item.text);
    link.href = '#';
    if (item.field) link.dataset.field = item.field;
    if (item.rule) link.dataset.rule = item.rule;
    link.addEventListener('click', (event) => {
      event.preventDefault();
      goToMissing(item);
    });
    entry.appendChild(link);
    list.appendChild(entry);
  }
  byId('missingCount').textContent = items.length ? String(items.length) : 'nothing';
  return items.length;
}

function showMissing(show) {
  const panel = byId('missingPanel');
  if (show) renderMissing();
  panel.hidden = !show;
  byId('missingTool').setAttribute('aria-expanded', String(show));
}

// Above a prepared packet while anything is missing; hidden again with the packet unless the
// user opened it.
function showMissingWithPacket() {
  const panel = byId('missingPanel');
  if (!panel.hidden) {
    renderMissing();
    return;
  }
  if (renderMissing() > 0) {
    panel.dataset.withPacket = 'true';
    showMissing(true);
  }
}

function hideMissingWithPacket() {
  const panel = byId('missingPanel');
  if (panel.dataset.withPacket) {
    delete panel.dataset.withPacket;
    showMissing(false);
  }
}

// Whether any of the open list is in the window, below the sticky toolbar.
function panelInView(panel) {
  const box = panel.getBoundingClientRect();
  const toolbar = document.querySelector('.toolbar');
  const top = toolbar ? toolbar.getBoundingClientRect().bottom : 0;
  return box.bottom > top && box.top < window.innerHeight;
}

function wireMissing() {
  byId('missingTool').addEventListener('click', () => {
    const panel = byId('missingPanel');
    delete panel.dataset.withPacket;
    // An open list scrolled out of sight is brought back, not closed unseen.
    if (!panel.hidden && !panelInView(panel)) {
      renderMissing();
      TolvFields.focusWithoutScrolling(byId('missingTitle'));
      panel.scrollIntoView({ block: 'start' });
      return;
    }
    showMissing(panel.hidden);
    if (!panel.hidden) byId('missingTitle').focus();
  });
  byId('missingClose').addEventListener('click', () => showMissing(false));
}

return { missingItems, renderMissing, showMissingWithPacket, hideMissingWithPacket, wireMissing };
})();
