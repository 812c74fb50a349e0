'use strict';

// The form-wide "still missing" list: every required field left empty (in every section, not
// only the visited ones) and every hint that stands in the way of filing (a test or vaccine
// due, parts that disagree), each a link to where it is put right. Opened from the toolbar and
// shown above the packet when one is prepared; it is never printed.

const TolvMissing = (() => {

const { byId, element, fields } = TolvFields;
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
      if (BLOCKING_HINT_KINDS.includes(hint.kind)) items.push({ text: hint.text, section, rule: hint.id });
    }
  }
  return items;
}

function sectionName(name) {
  const field = fields().byName.get(name);
  const section = field && field.controls[0].closest('fieldset.section');
  return section ? section.querySelector('legend').textContent.trim() : '';
}

// Back in the form, at the field, or at the hints of the section.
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
  target.focus({ preventScroll: true });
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
    else link.dataset.rule = item.rule;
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

function wireMissing() {
  byId('missingTool').addEventListener('click', () => {
    delete byId('missingPanel').dataset.withPacket;
    showMissing(byId('missingPanel').hidden);
    if (!byId('missingPanel').hidden) byId('missingTitle').focus();
  });
  byId('missingClose').addEventListener('click', () => showMissing(false));
}

return { missingItems, renderMissing, showMissingWithPacket, hideMissingWithPacket, wireMissing };
})();
