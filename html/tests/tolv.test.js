'use strict';

// Tests of the form page, run inside the page itself (win is its window). Each test starts
// from newRecord(). The whole file is one function so its helpers stay out of the page's
// global scope.

(function pageSuite() {

const SECTION_PREFIXES = ['applicant.', 'statement.', 'interpreter.', 'preparer.', 'identification.',
  'summary.', 'surgeon.', 'referral.', 'findings.', 'vaccination.', 'additional.'];

// Where the page put the focus when it started, before any test moved it.
let focusAtStart = '';
window.addEventListener('load', () => {
  focusAtStart = document.activeElement && document.activeElement.name;
});

function controls(win) {
  return Array.from(win.document.querySelectorAll('#form [name]'));
}

function fieldsOf(win) {
  return JSON.parse(win.collectRecord()).fields;
}

// Sets the given fields and keeps the others, as a user typing them would.
function setFields(win, values) {
  const { known } = TolvFields.checkedFieldValues(values);
  for (const [field, value] of known) TolvFields.writeField(field, value);
  TolvRecord.formChanged();
}

// The page's command links, caught instead of followed (the host would cancel them).
const hostCommandsSent = [];
TolvRecord.sendHostCommand = (word) => hostCommandsSent.push(word);

function recordText(fields, extra) {
  return JSON.stringify(Object.assign({ format: 'praxora-tolv-record', version: 1, edition: FORM_EDITION, fields }, extra));
}

function isEmpty(value) {
  return value === '' || value === false;
}

// ----------------------------------------------------------------------------------------------
// Scope

// What the host calls stays global; everything else lives in one name per script file.
test('the page puts only the host\'s functions and one name per script file in the global scope', (win) => {
  const harness = ['test', 'show', 'ok', 'eq', 'throwsError', 'pageTestReport', 'note', 'pressKeys',
    'pageTestPendingKeys', 'pageTestKeysDone', 'currentPass', 'runRegisteredTests'];
  const own = Object.getOwnPropertyNames(win).filter((name) => {
    const value = Object.getOwnPropertyDescriptor(win, name).value;
    return typeof value === 'function' && !/\[native code\]/.test(Function.prototype.toString.call(value))
      && !harness.includes(name);
  });
  eq(own.sort(), ['applyPartial', 'closePrintPacket', 'collectPrefix', 'collectRecord', 'fillTestData',
    'hasPrefixValues', 'hasValuesBeyond', 'loadRecord', 'newRecord', 'offerRecovery', 'patientName', 'preparePrintPacket',
    'showProtectionNotice', 'showToast', 'takeHostCommand'].sort());
  for (const namespace of [TolvDates, TolvFields, TolvRules, TolvRecord, TolvHints, TolvShortcuts, TolvPacket, TolvMissing,
    TolvRecovery, TolvHostLinks]) {
    ok(Object.keys(namespace).length > 0, 'a namespace exposes what the other files use');
  }
});

// ----------------------------------------------------------------------------------------------
// Command links: the host runs one only when the page says it sent it

test('a command link counts once, and only when the page itself followed it', (win) => {
  const link = win.document.createElement('a');
  link.href = 'tolv:about';
  link.addEventListener('click', (event) => event.preventDefault());
  win.document.body.append(link);
  try {
    eq(win.takeHostCommand('about'), false, 'a link text dropped on the window was never clicked');
    link.click();
    eq(win.takeHostCommand('save'), false, 'another word');
    eq(win.takeHostCommand('about'), true, 'the clicked link');
    eq(win.takeHostCommand('about'), false, 'taken once');
  } finally {
    link.remove();
  }
});

test('the notice that unsaved work is not protected shows its reason and hides again', (win) => {
  const bar = win.document.getElementById('protectionBar');
  win.showProtectionNotice('Unsaved changes are not being protected: the disk is full.');
  eq(bar.hidden, false);
  eq(bar.textContent, 'Unsaved changes are not being protected: the disk is full.');
  win.showProtectionNotice('');
  eq(bar.hidden, true);
});

// ----------------------------------------------------------------------------------------------
// Record text

test('test data round trip through the exchange buffer is identical', (win) => {
  win.fillTestData();
  const buffer = win.document.getElementById('nativeBuffer');
  buffer.value = win.collectRecord();
  const saved = buffer.value;
  win.newRecord();
  ok(Object.values(fieldsOf(win)).every(isEmpty), 'newRecord empties the form');
  win.loadRecord(buffer.value);
  eq(win.collectRecord(), saved);
});

test('record names its format, version and edition and holds every field', (win) => {
  win.fillTestData();
  const record = JSON.parse(win.collectRecord());
  eq([record.format, record.version, record.edition], ['praxora-tolv-record', 1, FORM_EDITION]);
  ok(/^\d\d\/\d\d\/\d\d$/.test(FORM_EDITION), 'the build gave an edition: ' + FORM_EDITION);
  eq(win.document.getElementById('formEdition').textContent, '(Form Tolv, edition ' + FORM_EDITION + ')');
  const names = new Set(controls(win).map((c) => c.name));
  eq(Object.keys(record.fields).sort(), Array.from(names).sort());
  for (const name of names) {
    ok(SECTION_PREFIXES.some((prefix) => name.startsWith(prefix)), 'field outside any section: ' + name);
  }
});

test('test data fills every section with a fictitious patient', (win) => {
  win.fillTestData();
  const fields = fieldsOf(win);
  for (const prefix of SECTION_PREFIXES) {
    ok(Object.keys(fields).some((name) => name.startsWith(prefix) && !isEmpty(fields[name])), 'section empty: ' + prefix);
  }
  ok(/TEST/.test(fields['applicant.familyName']), 'the family name says it is test data');
  ok(/example\.test$/.test(fields['statement.email']), 'email in a reserved test domain');
});

test('tricky text survives the round trip', (win) => {
  const values = {
    'applicant.familyName': 'Ñúñez-O\'Brien "Zoë" \\ </script> 李 🧪 مرحبا',
    'additional.text': 'line one\nline two\r\n\ttabbed {"json": [1,2]}\n' + 'x'.repeat(100000),
    'findings.remarks': '',
  };
  win.loadRecord(recordText(values));
  const text = win.collectRecord();
  const fields = JSON.parse(text).fields;
  eq(fields['applicant.familyName'], values['applicant.familyName']);
  eq(fields['additional.text'], values['additional.text'], 'a CR LF line break is kept as read');
  win.newRecord();
  win.loadRecord(text);
  eq(win.collectRecord(), text);
});

test('the typical record opens and saves back unchanged; the time it takes is reported', (win) => {
  win.fillTestData();
  const text = win.collectRecord();
  const median = (times) => times.sort((a, b) => a - b)[times.length >> 1].toFixed(1);
  // Into a new form and over itself, each alone and with the layout that follows it.
  const figures = [];
  for (const [what, before] of [['into a new form', () => win.newRecord()], ['over itself', () => {}]]) {
    const alone = [];
    const withLayout = [];
    for (let run = 0; run < 21; run++) {
      before();
      void win.document.body.offsetHeight;
      const started = win.performance.now();
      win.loadRecord(text);
      alone.push(win.performance.now() - started);
      void win.document.body.offsetHeight;
      withLayout.push(win.performance.now() - started);
      eq(win.collectRecord(), text, what);
    }
    figures.push(what + ' ' + median(alone) + ' ms, ' + median(withLayout) + ' ms with the layout that follows');
  }
  note('loadRecord of the test data (' + text.length + ' characters), median of 21 runs: ' + figures.join('; '));
});

test('one very long line in a single-line field opens at once, stays typeable and saves back whole', async (win) => {
  const doc = win.document;
  const sentence = 'Ünïcode and plain words, one line without a break; ';
  const line = sentence.repeat(Math.ceil(16 * 1024 * 1024 / sentence.length)).slice(0, 16 * 1024 * 1024 - 400);
  const text = recordText({ 'applicant.familyName': line, 'applicant.givenName': 'Short' });
  const time = (what) => {
    const started = win.performance.now();
    what();
    return win.performance.now() - started;
  };
  const loading = time(() => win.loadRecord(text));
  const layout = time(() => void doc.body.offsetHeight);
  const hints = time(() => TolvHints.renderHints());
  let saved;
  const collecting = time(() => {
    saved = win.collectRecord();
  });
  const packet = time(() => {
    win.preparePrintPacket();
    void doc.body.offsetHeight;
  });
  win.closePrintPacket();
  note('a record of one ' + line.length + '-character line in a single-line field: loadRecord ' + loading.toFixed(0)
    + ' ms, the layout that follows ' + layout.toFixed(0) + ' ms, renderHints ' + hints.toFixed(0) + ' ms, collectRecord '
    + collecting.toFixed(0) + ' ms, the print packet ' + packet.toFixed(0) + ' ms');
  ok(loading + layout < 1000, 'opened in ' + (loading + layout).toFixed(0) + ' ms');
  ok(hints < 200 && collecting < 1000 && packet < 3000, 'hints, save and print stay quick');
  const family = TolvFields.fields().byName.get('applicant.familyName').controls[0];
  ok(family.value.length <= family.maxLength && family.maxLength > 0, 'the field shows what it takes: ' + family.value.length);
  const savedFields = JSON.parse(saved).fields;
  ok(savedFields['applicant.familyName'] === line, 'the whole line is saved back');
  eq(savedFields['applicant.givenName'], 'Short');
  const partShown = doc.getElementById('kept-applicant.familyName');
  ok(partShown && /Only the first 1000 of the \d+ characters/.test(partShown.textContent), 'the field says it shows only part');

  // Keys typed next land where they are typed, and replace the long line.
  const given = TolvFields.fields().byName.get('applicant.givenName').controls[0];
  given.focus();
  given.select();
  await pressKeys('Ann');
  eq(given.value, 'Ann', 'typed into the focused field');
  ok(fieldsOf(win)['applicant.familyName'] === line, 'the long line is untouched');
  family.focus();
  family.select();
  await pressKeys('Short');
  eq(fieldsOf(win)['applicant.familyName'], 'Short', 'typing over it replaces it');
  ok(!doc.getElementById('kept-applicant.familyName').textContent, 'and the note goes');

  // Each kind of single-line field takes what suits it, and keeps a longer value whole.
  const limits = [['applicant.givenName', 1000], ['statement.email', 254], ['surgeon.phone', 40],
    ['applicant.address.zip', 20], ['applicant.dateOfBirth', 10]];
  for (const [name, limit] of limits) {
    const control = TolvFields.fields().byName.get(name).controls[0];
    eq(control.maxLength, limit, name);
  }
  const longer = (limit) => '12345'.repeat(limit / 5 + 1);
  win.loadRecord(recordText({ 'statement.email': longer(254), 'surgeon.phone': longer(40), 'applicant.address.zip': longer(20) }));
  const back = fieldsOf(win);
  eq([back['statement.email'], back['surgeon.phone'], back['applicant.address.zip']], [longer(254), longer(40), longer(20)]);
  eq(TolvFields.fields().byName.get('surgeon.phone').controls[0].value, longer(40).slice(0, 40));
});

test('loadRecord refuses what is not a record and leaves the form unchanged', (win) => {
  const cases = [
    ['empty text', ''],
    ['blank text', '  \n '],
    ['not JSON', 'this is not JSON'],
    ['truncated JSON', recordText({ 'applicant.familyName': 'X' }).slice(0, 40)],
    ['JSON array', '[]'],
    ['JSON null', 'null'],
    ['JSON number', '42'],
    ['JSON string', '"praxora-tolv-record"'],
    ['object without format', '{"fields": {}}'],
    ['other format', JSON.stringify({ format: 'something-else', version: 1, fields: {} })],
    ['clinic defaults, not a record', win.collectPrefix('surgeon.')],
    ['no fields', JSON.stringify({ format: 'praxora-tolv-record', version: 1 })],
    ['fields is an array', JSON.stringify({ format: 'praxora-tolv-record', version: 1, fields: [] })],
    ['newer version', recordText({}, { version: 2 })],
    ['version not a number', recordText({}, { version: 'one' })],
    ['text field holds a number', recordText({ 'applicant.familyName': 7 })],
    ['text field holds an object', recordText({ 'applicant.familyName': { a: 1 } })],
    ['checkbox holds a text', recordText({ 'applicant.vaccinationOnly': 'yes' })],
    ['date holds a number', recordText({ 'applicant.dateOfBirth': 19900215 })],
    ['choice holds a boolean', recordText({ 'summary.classification': true })],
  ];
  win.fillTestData();
  win.preparePrintPacket();
  const before = win.collectRecord();
  for (const [name, text] of cases) {
    throwsError(() => win.loadRecord(text), name);
    eq(win.collectRecord(), before, 'form changed by ' + name);
  }
  throwsError(() => win.loadRecord(undefined), 'undefined');
  eq(win.collectRecord(), before);
});

// The host reads why from the exchange buffer, after the mark, and shows it.
test('a refused record says why in the exchange buffer, behind a mark no record text has', (win) => {
  const buffer = win.document.getElementById('nativeBuffer');
  const nested = '['.repeat(300) + ']'.repeat(300);
  const cases = [
    // [what, text, the reason says]
    ['newer version', recordText({}, { version: 7 }), /newer version of the program \(format version 7; this one reads up to 1\)/],
    ['nesting too deep', '{"format":"praxora-tolv-record","fields":{},"x":' + nested + '}', /nests its members deeper than 200 levels/],
    ['not a record', '{"format":"recipe","fields":{}}', /is not a Form Tolv record/],
    ['not JSON', 'refused:Dear doctor', /is not JSON/],
    ['empty', '', /is empty/],
    ['the clinic defaults', win.collectPrefix('surgeon.'), /holds the clinic defaults, not a patient record/],
    ['a field of the wrong kind', recordText({ 'applicant.dateOfBirth': 19900215 }),
      /field "Date of birth" \(applicant\.dateOfBirth\) holds 19900215, which is not a text/],
    ['a long value is shortened', recordText({ 'applicant.vaccinationOnly': 'y'.repeat(100000) }),
      /\(applicant\.vaccinationOnly\) holds "y{50,57}…", which is not true or false\.$/],
  ];
  for (const [what, text, says] of cases) {
    buffer.value = text;
    throwsError(() => win.loadRecord(buffer.value), what);
    ok(buffer.value.startsWith('refused:'), what + ': marked, got ' + buffer.value.slice(0, 80));
    ok(!buffer.value.includes('\n'), what + ': one line');
    ok(says.test(buffer.value), what + ': ' + buffer.value.slice(0, 300));
  }
  // An opened record leaves the buffer alone: the host reads a reason only after a refusal.
  buffer.value = recordText({ 'applicant.familyName': 'X' });
  win.loadRecord(buffer.value);
  eq(buffer.value, recordText({ 'applicant.familyName': 'X' }));
});

test('a value its field cannot take opens marked and is kept as read until the field is changed', (win) => {
  const cases = [
    // [field, value as read, what the control shows, the mark says]
    ['applicant.dateOfBirth', '2023-02-30', '2023-02-30', /There is no day 30 in month 2\. The record holds "2023-02-30"/],
    ['summary.examDate', '15/04/1990', '15/04/1990', /There is no month 15/],
    ['findings.tb.cxrDate', '2026-1-5', '2026-1-5', /Not a whole date/],
    ['identification.type', 'library card', '', /holds "library card", which is not one of the choices/],
    ['summary.classification', 'C', null, /holds "C", which is not one of the choices/],
  ];
  for (const [name, value, shown, says] of cases) {
    win.newRecord();
    const text = recordText({ [name]: value, 'applicant.familyName': 'MARKED' });
    win.loadRecord(text);
    const field = TolvFields.fields().byName.get(name);
    const control = field.controls[0];
    eq(fieldsOf(win)[name], value, name + ' kept as read');
    eq(fieldsOf(win)['applicant.familyName'], 'MARKED', name + ': the rest of the record opened');
    if (shown !== null) eq(control.value, shown, name + ' shows');
    ok(field.controls.every((c) => c.getAttribute('aria-invalid') === 'true'), name + ' marked invalid');
    const noteIds = control.getAttribute('aria-describedby').split(' ');
    const note = noteIds.map((id) => win.document.getElementById(id).textContent).join(' ');
    ok(says.test(note), name + ' says why: ' + note);
    ok(win.getComputedStyle(win.document.getElementById(noteIds.find((id) => win.document.getElementById(id).textContent)))
      .display !== 'none', name + ': the note is shown');
    const saved = win.collectRecord();
    win.loadRecord(saved);
    eq(win.collectRecord(), saved, name + ' round-trips');

    // Changed by hand: the new value is the record's and the mark goes.
    if (field.kind === 'radio') field.controls.find((c) => c.value === 'none').checked = true;
    else if (field.kind === 'select') control.value = field.controls[0].options[1].value;
    else control.value = '03/01/2023';
    control.dispatchEvent(new Event(field.kind === 'date' ? 'input' : 'change', { bubbles: true }));
    const changed = fieldsOf(win)[name];
    ok(changed !== value && changed !== '', name + ' takes the edit, got ' + changed);
    ok(!control.hasAttribute('aria-invalid'), name + ' mark cleared');
  }
});

test('Open then Save gives back every value a control cannot show, and unknown members byte for byte', (win) => {
  // A record as this page writes it, with values no control shows as read and members it
  // does not know.
  const text = win.collectRecord()
    .replace('"applicant.familyName": ""', '"applicant.familyName": "line one\\nline two\\r\\nline three"')
    .replace('"statement.email": ""', '"statement.email": " padded@example.test\\n"')
    .replace('"additional.text": ""', '"additional.text": "crlf\\r\\nkept\\rlone cr"')
    .replace(/\n  }\n}$/, ',\n'
      + '    "future.count": 123456789012345678901234567890,\n'
      + '    "future.exact": [9007199254740993, -0, 1.50, 1e400, "\\u00e9\\/"],\n'
      + '    "__proto__": {"id":  18446744073709551617}\n'
      + '  },\n'
      + '  "ledger": {"id": 18446744073709551615, "nested": [ {"n": 90071992547409931} ]},\n'
      + '  "constructor": "c"\n'
      + '}');
  ok(text.includes('"ledger"') && text.includes('line two'), 'the fixture is made');
  win.loadRecord(text);
  const saved = win.collectRecord();
  eq(saved, text, 'the record as read');
  eq(TolvFields.fields().byName.get('applicant.familyName').controls[0].value, 'line oneline twoline three',
    'the single-line field shows what it can');
  // An edit replaces the kept value; the others stay as read.
  const family = TolvFields.fields().byName.get('applicant.familyName').controls[0];
  family.value = 'NEW';
  family.dispatchEvent(new Event('input', { bubbles: true }));
  const edited = win.collectRecord();
  eq(edited, text.replace('"line one\\nline two\\r\\nline three"', '"NEW"'));
  // The defaults keep an unknown civil surgeon field as read, too.
  win.loadRecord(recordText({ 'surgeon.npi': 1 }).replace('"surgeon.npi":1', '"surgeon.npi":12345678901234567890'));
  ok(win.collectPrefix('surgeon.').includes('"surgeon.npi": 12345678901234567890'), 'collectPrefix keeps it');
});

test('loadRecord accepts missing fields and clears the rest', (win) => {
  win.fillTestData();
  win.loadRecord(recordText({ 'applicant.familyName': 'ONLY', 'applicant.vaccinationOnly': true }));
  const fields = fieldsOf(win);
  eq(fields['applicant.familyName'], 'ONLY');
  eq(fields['applicant.vaccinationOnly'], true);
  const others = Object.keys(fields).filter((n) => n !== 'applicant.familyName' && n !== 'applicant.vaccinationOnly');
  eq(others.filter((n) => !isEmpty(fields[n])), []);
  win.loadRecord(JSON.stringify({ format: 'praxora-tolv-record', fields: { 'surgeon.phone': null } }));
  eq(fieldsOf(win)['surgeon.phone'], '', 'null reads as empty and a missing version as the first');
});

test('unknown fields and members are kept for the next save, not after newRecord', (win) => {
  const text = recordText(
    { 'applicant.givenName': 'Kept', 'future.consent': { signed: true, on: '2026-01-01' }, 'surgeon.npi': '0000000000' },
    { attachments: [{ name: 'scan.pdf' }] });
  win.loadRecord(text);
  let record = JSON.parse(win.collectRecord());
  eq(record.fields['future.consent'], { signed: true, on: '2026-01-01' });
  eq(record.attachments, [{ name: 'scan.pdf' }]);
  eq(JSON.parse(win.collectPrefix('surgeon.')).fields['surgeon.npi'], '0000000000');
  const odd = '{"format":"praxora-tolv-record","version":1,"fields":{"__proto__":{"x":1},"constructor":"c"},"__proto__":[2]}';
  win.loadRecord(odd);
  record = win.collectRecord();
  eq(JSON.parse(record).fields.constructor, 'c');
  ok(record.includes('"__proto__": {') && record.includes('"__proto__": ['), 'members named like object internals survive');
  win.newRecord();
  record = JSON.parse(win.collectRecord());
  ok(!('future.consent' in record.fields) && !('attachments' in record), 'newRecord forgets them');
});

test('a record nested deeper than the page can write back is refused at Open', (win) => {
  const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);
  const cases = [
    // [what, text, accepted]
    ['unknown field at the limit', '{"format":"praxora-tolv-record","fields":{"future.x":' + nested(198) + '}}', true],
    ['unknown field one deeper', '{"format":"praxora-tolv-record","fields":{"future.x":' + nested(199) + '}}', false],
    ['unknown member at the limit', '{"format":"praxora-tolv-record","fields":{},"extra":' + nested(199) + '}', true],
    ['unknown member far too deep', '{"format":"praxora-tolv-record","fields":{},"extra":' + nested(20000) + '}', false],
  ];
  win.fillTestData();
  const before = win.collectRecord();
  for (const [what, text, accepted] of cases) {
    if (accepted) {
      win.loadRecord(text);
      const saved = win.collectRecord();
      win.loadRecord(saved);
      eq(win.collectRecord(), saved, what + ' saves back unchanged');
      win.fillTestData();
    } else {
      throwsError(() => win.loadRecord(text), what);
      eq(win.collectRecord(), before, what + ' leaves the form unchanged');
    }
  }
});

// ----------------------------------------------------------------------------------------------
// Dates

test('dates are typed as clinicians write them and stored as before', (win) => {
  const input = win.document.querySelector('[name="applicant.dateOfBirth"]');
  const problem = () => win.document.getElementById('problem-' + input.name).textContent;
  const cases = [
    // [typed, stored, shown after leaving the field, problem while typing, problem after leaving]
    ['03141988', '1988-03-14', '03/14/1988', '', ''],
    ['3/14/88', '1988-03-14', '03/14/1988', '', ''],
    ['03/14/1988', '1988-03-14', '03/14/1988', '', ''],
    ['031488', '1988-03-14', '03/14/1988', '', ''],
    ['3-14-1988', '1988-03-14', '03/14/1988', '', ''],
    ['3.14.1988', '1988-03-14', '03/14/1988', '', ''],
    ['1988-03-14', '1988-03-14', '03/14/1988', '', ''],
    [' 3/14/26 ', '2026-03-14', '03/14/2026', '', ''],
    ['02/29/2024', '2024-02-29', '02/29/2024', '', ''],
    ['', '', '', '', ''],
    ['03/1', '', '03/1', '', 'Not a whole date: type mm/dd/yyyy.'],
    ['0314', '', '0314', '', 'Not a whole date: type mm/dd/yyyy.'],
    ['02/29/2023', '', '02/29/2023', 'There is no 02/29/2023.', 'There is no 02/29/2023.'],
    ['02292023', '', '02292023', 'There is no 02/29/2023.', 'There is no 02/29/2023.'],
    ['13', '', '13', 'There is no month 13.', 'There is no month 13.'],
    ['00/', '', '00/', 'There is no month 00.', 'There is no month 00.'],
    ['02/30', '', '02/30', 'There is no day 30 in month 2.', 'There is no day 30 in month 2.'],
    ['0432', '', '0432', 'There is no day 32 in month 4.', 'There is no day 32 in month 4.'],
    ['123456789', '', '123456789', 'Too many digits for a date (mm/dd/yyyy).', 'Too many digits for a date (mm/dd/yyyy).'],
    ['3/14/1988a', '', '3/14/1988a', 'Only digits and / belong in a date (mm/dd/yyyy).',
      'Only digits and / belong in a date (mm/dd/yyyy).'],
  ];
  for (const [typed, stored, shown, whileTyping, afterLeaving] of cases) {
    input.focus();
    input.value = typed;
    input.dispatchEvent(new win.Event('input', { bubbles: true }));
    eq(problem(), whileTyping, JSON.stringify(typed) + ' while typing');
    eq(fieldsOf(win)['applicant.dateOfBirth'], stored, JSON.stringify(typed) + ' stored');
    input.blur();
    eq([input.value, problem(), input.getAttribute('aria-invalid')], [shown, afterLeaving, afterLeaving ? 'true' : null],
      JSON.stringify(typed) + ' after leaving');
  }
  win.loadRecord(recordText({ 'applicant.dateOfBirth': '1990-04-15' }));
  eq([input.value, problem(), input.getAttribute('aria-invalid')], ['04/15/1990', '', null], 'a loaded date clears the problem');
});

test('dates typed by real key presses, one Tab stop each', async (win) => {
  const doc = win.document;
  const field = (name) => doc.querySelector('[name="' + name + '"]');
  field('statement.signer').focus();
  await pressKeys('\t03141988\t');
  eq(doc.activeElement.name, 'interpreter.familyName', 'one Tab into the date and one out of it');
  eq(field('statement.signatureDate').value, '03/14/1988');
  field('applicant.dateOfBirth').focus();
  await pressKeys('3/14/88\t');
  eq(field('applicant.dateOfBirth').value, '03/14/1988');
  field('summary.examDate').focus();
  await pressKeys('02/30');
  eq(doc.getElementById('problem-summary.examDate').textContent, 'There is no day 30 in month 2.', 'said at once');
  await pressKeys('/2026\t');
  const fields = fieldsOf(win);
  eq([fields['statement.signatureDate'], fields['applicant.dateOfBirth'], fields['summary.examDate']],
    ['1988-03-14', '1988-03-14', '']);
});

test('a date is read back in words, a day-first reading is named, and t or . is today', async (win) => {
  const doc = win.document;
  const input = doc.querySelector('[name="applicant.dateOfBirth"]');
  const words = () => doc.getElementById('words-' + input.name).textContent;
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const today = pad(now.getMonth() + 1) + '/' + pad(now.getDate()) + '/' + now.getFullYear();
  const todayWords = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][now.getMonth()]
    + ' ' + now.getDate() + ', ' + now.getFullYear();
  const swapped = 'Mar 4, 1988. Written day first it would be Apr 3, 1988: then type 04/03/1988.';
  const cases = [
    // [typed, shown after leaving, words after leaving]
    ['03.04.1988', '03/04/1988', swapped],
    ['3-4-88', '03/04/1988', swapped],
    ['03/04/1988', '03/04/1988', 'Mar 4, 1988'],
    ['03041988', '03/04/1988', 'Mar 4, 1988'],
    ['1988-03-04', '03/04/1988', 'Mar 4, 1988'],
    ['04.04.1988', '04/04/1988', 'Apr 4, 1988'],
    ['03.14.1988', '03/14/1988', 'Mar 14, 1988'],
    ['14.03.1988', '14.03.1988', ''],
    ['t', today, todayWords],
    ['T', today, todayWords],
    ['.', today, todayWords],
    ['03/0t', '03/0t', ''],
    ['', '', ''],
  ];
  for (const [typed, shown, said] of cases) {
    input.focus();
    input.value = typed;
    input.dispatchEvent(new win.Event('input', { bubbles: true }));
    input.blur();
    eq([input.value, words()], [shown, said], JSON.stringify(typed));
  }
  input.value = '03.04.1988';
  input.dispatchEvent(new win.Event('input', { bubbles: true }));
  input.blur();
  input.focus();
  input.blur();
  eq(words(), swapped, 'the other reading stays in view when the field is passed through again');
  ok(input.getAttribute('aria-describedby').split(' ').includes('words-' + input.name), 'the words describe the field');
  win.loadRecord(recordText({ 'applicant.dateOfBirth': '1990-04-15' }));
  eq(words(), 'Apr 15, 1990', 'a loaded date is read back too');
  const igraDate = doc.querySelector('[name="findings.tb.igraDate"]');
  igraDate.focus();
  await pressKeys('t\t');
  eq([igraDate.value, fieldsOf(win)['findings.tb.igraDate']], [today, today.slice(6) + '-' + today.slice(0, 2) + '-' + today.slice(3, 5)],
    'typed as a real key');
});

test('a date is one text field with its format shown while empty', (win) => {
  const doc = win.document;
  eq(doc.querySelectorAll('input[type="date"]').length, 0, 'no calendar controls');
  const dates = Array.from(doc.querySelectorAll('#form input[data-date]'));
  ok(dates.length >= 21 + TolvFields.VACCINES.length * TolvFields.DOSES_PER_VACCINE, 'every date field: ' + dates.length);
  for (const input of dates) {
    // Tab passes by a date that cannot apply yet; it is still one stop once it can.
    eq([input.type, input.placeholder, input.tabIndex], ['text', 'mm/dd/yyyy', input.hasAttribute('data-tab-skipped') ? -1 : 0],
      input.name);
    eq(input.closest('label').querySelectorAll('input, select, textarea, button').length, 1, input.name + ' is one stop');
  }
});

// ----------------------------------------------------------------------------------------------
// Clinic defaults

test('collectPrefix selects the civil surgeon section without per-examination values', (win) => {
  win.fillTestData();
  const text = win.collectPrefix('surgeon.');
  const object = JSON.parse(text);
  eq([object.format, object.prefix], ['praxora-tolv-fields', 'surgeon.']);
  const sectionNames = Array.from(win.document.querySelectorAll('[data-section="surgeon"] [name]'), (c) => c.name);
  ok(TolvFields.fieldValue('surgeon.signatureDate') !== '', 'the test data has a signature date');
  eq(Object.keys(object.fields).sort(),
    Array.from(new Set(sectionNames)).filter((n) => n !== 'surgeon.signatureDate').sort(),
    'the date of one examination is no clinic default');
  ok(sectionNames.every((name) => name.startsWith('surgeon.')), 'every section 7 field is a default');
  ok(sectionNames.length >= 10, 'section 7 has its fields');
});

test('hasPrefixValues tells a blank civil surgeon section from a filled one', (win) => {
  eq(win.hasPrefixValues('surgeon.'), false, 'new form');
  setFields(win, { 'surgeon.signatureDate': '2026-01-02' });
  eq(win.hasPrefixValues('surgeon.'), false, 'a per-examination value alone');
  setFields(win, { 'surgeon.phone': '555-0100' });
  eq(win.hasPrefixValues('surgeon.'), true);
  eq(win.hasPrefixValues(''), false, 'no prefix');
});

test('hasValuesBeyond tells a form holding only the civil surgeon\'s details from one with more', (win) => {
  eq(win.hasValuesBeyond('surgeon.'), false, 'new form');
  setFields(win, { 'surgeon.phone': '555-0100' });
  eq(win.hasValuesBeyond('surgeon.'), false, 'the reusable details alone');
  setFields(win, { 'surgeon.signatureDate': '2026-01-02' });
  eq(win.hasValuesBeyond('surgeon.'), true, 'a signature date belongs to one examination');
  win.newRecord();
  setFields(win, { 'applicant.familyName': 'Garcia' });
  eq(win.hasValuesBeyond('surgeon.'), true, 'a patient field');
  eq(win.hasValuesBeyond(''), true, 'no prefix: every value counts');
});

test('applyPartial sets only the fields its text holds', (win) => {
  win.fillTestData();
  const defaults = win.collectPrefix('surgeon.');
  const before = fieldsOf(win);
  const changed = JSON.parse(defaults);
  changed.fields['surgeon.familyName'] = 'OTHERDOCTOR';
  changed.fields['surgeon.licenseExpiry'] = '';
  win.applyPartial(JSON.stringify(changed));
  const after = fieldsOf(win);
  const differing = Object.keys(after).filter((n) => JSON.stringify(after[n]) !== JSON.stringify(before[n]));
  eq(differing.sort(), ['surgeon.familyName', 'surgeon.licenseExpiry']);

  win.newRecord();
  win.applyPartial(defaults);
  const applied = fieldsOf(win);
  eq(Object.keys(applied).filter((n) => !isEmpty(applied[n]) && !n.startsWith('surgeon.')), []);
  eq(win.collectPrefix('surgeon.'), defaults, 'defaults survive collect and apply');
});

test('applyPartial applies only fields under its own prefix and throws when nothing applies', (win) => {
  win.fillTestData();
  const before = win.collectRecord();
  const fieldsText = (fields, prefix) => JSON.stringify(Object.assign(
    { format: 'praxora-tolv-fields', version: 1, fields }, prefix === undefined ? {} : { prefix }));
  const refused = [
    ['empty text', ''],
    ['blank text', ' \n'],
    ['not JSON', '{'],
    ['an array', '[]'],
    ['another format', '{"format":"x","fields":{}}'],
    // A defaults file that holds a patient's whole record must not fill that patient in.
    ['a whole record', win.collectRecord()],
    ['no prefix', fieldsText({ 'surgeon.familyName': 'NEW' })],
    ['an empty prefix', fieldsText({ 'applicant.familyName': 'NEW' }, '')],
    ['only fields outside the prefix', fieldsText({ 'applicant.familyName': 'NEW' }, 'surgeon.')],
    ['only a per-examination value', fieldsText({ 'surgeon.signatureDate': '2020-01-01' }, 'surgeon.')],
    ['only unknown fields', fieldsText({ 'surgeon.unknownFutureField': 'x' }, 'surgeon.')],
    // Whatever prefix a defaults file names, a patient's fields are never the clinic's.
    ['a patient prefix', fieldsText({ 'applicant.familyName': 'NEW', 'findings.remarks': 'NEW' }, 'applicant.')],
    ['a one-letter prefix over patient fields', fieldsText({ 'applicant.familyName': 'NEW', 'additional.text': 'NEW' }, 'a')],
    ['a bad value', fieldsText({ 'surgeon.familyName': 'NEW', 'surgeon.licenseExpiry': 'soon' }, 'surgeon.')],
  ];
  for (const [name, text] of refused) {
    throwsError(() => win.applyPartial(text), name);
    eq(win.collectRecord(), before, 'changed by ' + name);
  }
  win.applyPartial(fieldsText({ 'surgeon.unknownFutureField': 'x', 'surgeon.phone': '555-0199',
    'applicant.familyName': 'OTHERPATIENT', 'surgeon.signatureDate': '2001-01-01' }, 'surgeon.'));
  const after = fieldsOf(win);
  eq(after['surgeon.phone'], '555-0199', 'known fields under the prefix are set');
  eq(after['applicant.familyName'], JSON.parse(before).fields['applicant.familyName'], 'outside the prefix: kept');
  eq(after['surgeon.signatureDate'], JSON.parse(before).fields['surgeon.signatureDate'], 'an old file\'s date: ignored');

  // A prefix wider than the civil surgeon's section applies its surgeon fields only.
  for (const prefix of ['', 's', 'applicant.', 'a']) {
    const wide = fieldsText({ 'surgeon.phone': '555-0100', 'applicant.familyName': 'WIDE', 'additional.text': 'WIDE',
      'statement.email': 'wide@example.test' }, prefix);
    if (prefix === 's') {
      win.applyPartial(wide);
      eq(fieldsOf(win)['surgeon.phone'], '555-0100', 'surgeon fields under "s" are applied');
    } else {
      throwsError(() => win.applyPartial(wide), 'prefix "' + prefix + '"');
    }
    const now = fieldsOf(win);
    for (const name of ['applicant.familyName', 'additional.text', 'statement.email']) {
      eq(now[name], JSON.parse(before).fields[name], name + ' under prefix "' + prefix + '"');
    }
  }
});

test('the first change after a collect is reported to the host once', (win) => {
  hostCommandsSent.length = 0;
  const field = win.document.querySelector('[name="applicant.familyName"]');
  const type = (text) => {
    field.value = text;
    field.dispatchEvent(new win.Event('input', { bubbles: true }));
  };
  type('A');
  type('AB');
  eq(hostCommandsSent, ['changed'], 'once until the host collects');
  win.collectRecord();
  type('ABC');
  eq(hostCommandsSent, ['changed', 'changed'], 'again after a collect');
  win.newRecord();
  type('N');
  eq(hostCommandsSent, ['changed', 'changed', 'changed'], 'a new record starts unreported');
  hostCommandsSent.length = 0;
});

test('New and Open start at the top in the first field; Restore returns to the field the user was in', (win) => {
  const doc = win.document;
  const form = doc.getElementById('form');
  const first = form.querySelector('[name]');
  const far = [...form.querySelectorAll('input[name]')].filter((e) => e.type === 'text' && e.offsetParent !== null)[40];
  const leaveFar = () => {
    far.focus();
    far.scrollIntoView({ block: 'center' });
    ok(win.scrollY > 300, 'the field is far down the form');
  };
  const buffer = doc.getElementById('nativeBuffer');
  win.fillTestData();
  buffer.value = win.collectRecord();
  for (const [what, replace] of [['New', () => win.newRecord()], ['Open', () => win.loadRecord(buffer.value)]]) {
    leaveFar();
    replace();
    eq(doc.activeElement, first, what + ' focuses the first field');
    eq(win.scrollY, 0, what + ' scrolls to the top');
  }
  leaveFar();
  win.offerRecovery(JSON.stringify({ changed: Date.now(), file: '', record: buffer.value }));
  const catcher = (event) => event.preventDefault();
  doc.addEventListener('click', catcher);
  try {
    doc.getElementById('recoveryRestore').click();
  } finally {
    doc.removeEventListener('click', catcher);
  }
  win.loadRecord(buffer.value);  // what the host runs for Restore
  eq(doc.activeElement.name, far.name, 'Restore keeps the field');
  win.newRecord();
  eq(doc.activeElement, first, 'the field kept for a Restore is used once');
});

test('the recovery bar names the patient, the file and the time, and hides on a choice', (win) => {
  const doc = win.document;
  const bar = doc.getElementById('recoveryBar');
  eq(bar.hidden, true, 'hidden until the host offers a copy');
  const record = recordText({ 'applicant.givenName': 'Lan', 'applicant.familyName': 'Nguyen' });
  win.offerRecovery(JSON.stringify({ changed: Date.now(), file: 'visit-0412.tolv', record }));
  eq(bar.hidden, false);
  const text = doc.getElementById('recoveryText').textContent;
  ok(text.includes('Nguyen, Lan') && text.includes('visit-0412.tolv') && text.includes('today at'), text);
  ok(!text.includes('unsaved forms were kept'), 'one copy is not counted');
  eq(doc.getElementById('recoveryOthers').hidden, true, 'no others listed');
  win.offerRecovery(JSON.stringify({
    changed: Date.now(), file: '', kept: 14, record: recordText({ 'applicant.middleName': 'Smith' }),
    others: [{ changed: Date.now(), file: 'b.tolv', family: 'Baker', given: 'Kim' }, { changed: 0, file: '', family: '', given: '' }],
  }));
  const many = doc.getElementById('recoveryText').textContent;
  ok(many.startsWith('14 unsaved forms were kept.') && many.includes('without a patient name'), 'a middle name alone names nobody: ' + many);
  const listed = [...doc.getElementById('recoveryOthers').children].map((item) => item.textContent);
  eq(listed.length, 3);
  ok(listed[0].startsWith('Baker, Kim (b.tolv), last changed today at'), listed[0]);
  eq(listed.slice(1), ['a record without a patient name, last changed at an unknown time', 'and 11 more']);
  ok(!doc.activeElement || !doc.activeElement.id.startsWith('recovery'), 'typing goes on where it was');
  win.offerRecovery(JSON.stringify({ changed: 0, file: '', record: '{' }));
  ok(doc.getElementById('recoveryText').textContent.includes('without a patient name'), 'an unreadable record');
  const followed = [];
  const catcher = (event) => {
    followed.push(event.target.getAttribute('href'));
    event.preventDefault();
  };
  doc.addEventListener('click', catcher);
  try {
    doc.getElementById('recoveryDiscard').click();
  } finally {
    doc.removeEventListener('click', catcher);
  }
  eq(followed, ['tolv:recovery-discard']);
  eq(bar.hidden, true, 'a choice hides the bar');

  // A Discard is taken back with Undo until the bar is closed.
  const shown = () => ['recoveryRestore', 'recoveryDiscard', 'recoveryUndo', 'recoveryClose']
    .filter((id) => !doc.getElementById(id).hidden);
  win.offerRecovery(JSON.stringify({ discarded: 1, changed: Date.now(), file: '', kept: 1, others: [], record }));
  eq(shown(), ['recoveryRestore', 'recoveryDiscard', 'recoveryUndo']);
  win.offerRecovery(JSON.stringify({ discarded: 2 }));
  eq(shown(), ['recoveryUndo', 'recoveryClose']);
  ok(doc.getElementById('recoveryText').textContent.startsWith('2 unsaved forms were discarded.'));
  win.offerRecovery(JSON.stringify({ discarded: 0, changed: Date.now(), file: '', kept: 1, others: [], record }));
  eq(shown(), ['recoveryRestore', 'recoveryDiscard']);

  // A kept copy that cannot be read can only be discarded, and the bar says why.
  win.offerRecovery(JSON.stringify({ discarded: 1, kept: 1, unreadable: 'It is damaged.' }));
  eq(shown(), ['recoveryDiscard', 'recoveryUndo']);
  eq(doc.getElementById('recoveryText').textContent,
    'An unsaved form was kept but cannot be restored. It is damaged. Discard deletes it.');
});

// ----------------------------------------------------------------------------------------------
// Hints

function hintIds(win) {
  const result = TolvHints.evaluateHints();
  return Object.values(result.bySection).flat().map((h) => h.id);
}

function dueTests(win) {
  return Object.values(TolvHints.evaluateHints().bySection).flat().filter((h) => h.kind === 'test').map((h) => h.id).sort();
}

function applyingVaccines(win) {
  const { vaccines } = TolvHints.evaluateHints();
  return Object.keys(vaccines).filter((k) => vaccines[k]).sort();
}

const ADULT = { 'applicant.dateOfBirth': '1991-04-15', 'summary.examDate': '2026-02-10' };

test('tests and vaccines follow the age on the examination date and the findings', (win) => {
  const adultVaccines = ['tdTdap', 'polio', 'mmr', 'hepatitisB', 'varicella', 'influenza'];
  const cases = [
    // [what, date of birth, examination date, other findings, tests due, vaccines that apply]
    ['adult of 34 in winter', '1991-04-15', '2026-02-10', {}, ['test.igra', 'test.syphilis'], adultVaccines],
    ['adult of 20 in summer', '2006-01-01', '2026-07-01', {}, ['test.igra', 'test.syphilis', 'test.gonorrhea'],
      ['tdTdap', 'polio', 'mmr', 'hepatitisB', 'varicella']],
    ['18th birthday', '2008-02-10', '2026-02-10', {}, ['test.igra', 'test.syphilis', 'test.gonorrhea'],
      adultVaccines.concat('hepatitisA', 'meningococcal')],
    ['day before 18', '2008-02-11', '2026-02-10', {}, ['test.igra'], adultVaccines.concat('hepatitisA', 'meningococcal')],
    ['25th birthday', '2001-02-10', '2026-02-10', {}, ['test.igra', 'test.syphilis'], adultVaccines],
    ['day before 25', '2001-02-11', '2026-02-10', {}, ['test.igra', 'test.syphilis', 'test.gonorrhea'], adultVaccines],
    ['45th birthday', '1981-02-10', '2026-02-10', {}, ['test.igra'], adultVaccines],
    ['day before 45', '1981-02-11', '2026-02-10', {}, ['test.igra', 'test.syphilis'], adultVaccines],
    ['60th birthday', '1966-02-10', '2026-02-10', {}, ['test.igra'], ['tdTdap', 'polio', 'mmr', 'varicella', 'influenza']],
    ['day before 60', '1966-02-11', '2026-02-10', {}, ['test.igra'], adultVaccines],
    ['7th birthday', '2019-02-10', '2026-02-10', {}, ['test.igra'], adultVaccines.concat('hepatitisA')],
    ['day before 7', '2019-02-11', '2026-02-10', {}, ['test.igra'],
      ['dtp', 'polio', 'mmr', 'hepatitisA', 'hepatitisB', 'varicella', 'influenza']],
    ['second birthday', '2024-02-10', '2026-02-10', {}, ['test.igra'],
      ['dtp', 'polio', 'mmr', 'hib', 'hepatitisA', 'hepatitisB', 'varicella', 'pneumococcal', 'influenza']],
    ['day before 2', '2024-02-11', '2026-02-10', {}, [],
      ['dtp', 'polio', 'mmr', 'hib', 'hepatitisA', 'hepatitisB', 'varicella', 'pneumococcal', 'influenza']],
    ['baby of 4 months in June', '2026-02-01', '2026-06-01', {}, [], ['dtp', 'polio', 'hib', 'hepatitisB', 'rotavirus', 'pneumococcal']],
    ['born 1956, 70 in October', '1956-03-01', '2026-10-05', {}, ['test.igra'],
      ['tdTdap', 'polio', 'varicella', 'pneumococcal', 'influenza']],
    // The X-ray follows the findings, not the age.
    ['child of 10, positive IGRA', '2016-05-01', '2026-05-01', { 'findings.tb.igraResult': 'positive' }, ['test.chestXray'],
      ['tdTdap', 'polio', 'mmr', 'hepatitisA', 'hepatitisB', 'varicella']],
    // CDC TI tuberculosis: under 2 a TST or an IGRA only with signs, symptoms or HIV infection.
    ['baby of 1 with known HIV', '2025-01-01', '2026-01-10', { 'findings.tb.hiv': 'known' }, ['test.chestXray', 'test.tbUnder2'],
      ['dtp', 'polio', 'mmr', 'hib', 'hepatitisA', 'hepatitisB', 'varicella', 'pneumococcal', 'influenza']],
    ['baby of 1 with signs, TST read', '2025-01-01', '2026-01-10', { 'findings.tb.symptoms': 'present', 'findings.tb.tstMm': '3' },
      ['test.chestXray'], ['dtp', 'polio', 'mmr', 'hib', 'hepatitisA', 'hepatitisB', 'varicella', 'pneumococcal', 'influenza']],
    ['baby of 1, TST of 12 mm', '2025-01-01', '2026-01-10', { 'findings.tb.tstMm': '12' }, ['test.chestXray'],
      ['dtp', 'polio', 'mmr', 'hib', 'hepatitisA', 'hepatitisB', 'varicella', 'pneumococcal', 'influenza']],
    ['adult with signs of tuberculosis', '1991-04-15', '2026-02-10', { 'findings.tb.symptoms': 'present' },
      ['test.chestXray', 'test.igra', 'test.syphilis'], adultVaccines],
    ['adult, indeterminate IGRA', '1991-04-15', '2026-02-10', { 'findings.tb.igraResult': 'indeterminate' },
      ['test.syphilis'], adultVaccines],
    ['adult, negative IGRA, no HIV, no signs', '1991-04-15', '2026-02-10',
      { 'findings.tb.igraResult': 'negative', 'findings.tb.hiv': 'notKnown', 'findings.tb.symptoms': 'none' },
      ['test.syphilis'], adultVaccines],
    ['"Not required" does not count as done', '2006-01-01', '2026-07-01',
      { 'findings.tb.igraResult': 'notRequired', 'findings.gonorrhea.result': 'notRequired' },
      ['test.igra', 'test.syphilis', 'test.gonorrhea'], ['tdTdap', 'polio', 'mmr', 'hepatitisB', 'varicella']],
  ];
  for (const [what, dob, exam, findings, tests, vaccines] of cases) {
    win.newRecord();
    setFields(win, Object.assign({ 'applicant.dateOfBirth': dob, 'summary.examDate': exam }, findings));
    eq(dueTests(win), tests.slice().sort(), what + ', tests');
    eq(applyingVaccines(win), vaccines.slice().sort(), what + ', vaccines');
  }
});

test('a vaccine counts as recorded only with what it accepts', (win) => {
  const cases = [
    // [what, vaccine, values of its row, recorded]
    ['nothing', 'mmr', {}, false],
    ['waived', 'polio', { waiver: 'contraindication' }, true],
    ['given here', 'tdTdap', { 'dose1.date': '2026-02-10', 'dose1.source': 'given' }, true],
    ['doses from the record, not completed', 'polio', { 'dose1.date': '1991-01-01', 'dose1.source': 'record' }, false],
    ['completed with its doses', 'mmr', { 'dose1.date': '1993-01-01', 'dose1.source': 'record', completed: true }, true],
    ['completed without a dose', 'mmr', { completed: true }, false],
    ['MMR laboratory evidence as a dose', 'mmr', { 'dose1.date': '2026-02-10', 'dose1.source': 'lab' }, false],
    ['MMR immune to two of three', 'mmr', { immuneMeasles: true, immuneMumps: true }, false],
    ['MMR immune to all three', 'mmr', { immuneMeasles: true, immuneMumps: true, immuneRubella: true }, true],
    ['varicella laboratory evidence', 'varicella', { 'dose1.date': '2026-02-10', 'dose1.source': 'lab' }, true],
    ['varicella history of disease', 'varicella', { history: true }, true],
    ['hepatitis B laboratory evidence', 'hepatitisB', { 'dose1.date': '2026-02-10', 'dose1.source': 'lab' }, true],
    ['Td laboratory evidence', 'tdTdap', { 'dose1.date': '2026-02-10', 'dose1.source': 'lab' }, false],
    ['polio laboratory evidence', 'polio', { 'dose1.date': '2026-02-10', 'dose1.source': 'lab' }, false],
    // MMWR 2017-01-13: OPV counts before 2016-04-01 unless given in a campaign; IPV always; none
    // before 6 weeks of age (the applicant was born 1991-04-15).
    ...[
      ['IPV', '1992-01-01', 'ipv', true],
      ['IPV in 2018', '2018-06-01', 'ipv', true],
      ['OPV of the 1990s', '1995-01-01', 'opv', true],
      ['tOPV the day before the cut-off', '2016-03-31', 'topv', true],
      ['tOPV on the cut-off', '2016-04-01', 'topv', false],
      ['tOPV in 2018', '2018-06-01', 'topv', false],
      ['OPV in a campaign', '1995-01-01', 'campaign', false],
      ['bOPV only', '1995-01-01', 'bopv', false],
      ['type not recorded, 1990s', '1995-01-01', '', true],
      ['type not recorded, 2018', '2018-06-01', '', false],
      ['IPV at 5 weeks of age', '1991-05-20', 'ipv', false],
      ['IPV at 6 weeks of age', '1991-05-27', 'ipv', true],
      ['IPV before birth', '1991-01-01', 'ipv', false],
    ].map(([what, date, type, counts]) => ['polio completed, ' + what, 'polio',
      { 'dose1.date': date, 'dose1.source': 'record', 'dose1.type': type, completed: true }, counts]),
    // USCIS Policy Manual Vol. 9 Part C Ch. 3: an objection needs an individual waiver.
    ['religious or moral objection', 'mmr', { waiver: 'beliefs' }, false],
  ];
  for (const [what, vaccine, row, recorded] of cases) {
    win.newRecord();
    const values = Object.assign({}, ADULT);
    for (const [name, value] of Object.entries(row)) values['vaccination.' + vaccine + '.' + name] = value;
    setFields(win, values);
    eq(!hintIds(win).includes('vaccine.' + vaccine), recorded, what);
  }
});

test('an objection keeps the vaccine due, saying an individual waiver will be requested', (win) => {
  setFields(win, Object.assign({ 'vaccination.tdTdap.waiver': 'beliefs' }, ADULT));
  const hint = Object.values(TolvHints.evaluateHints().bySection).flat().find((h) => h.id === 'vaccine.tdTdap');
  ok(hint && /no blanket waiver/.test(hint.text) && /individual waiver will be requested/.test(hint.text), hint && hint.text);
});

test('a vaccine badge says why the vaccine does not apply', (win) => {
  const cases = [
    // [what, date of birth, examination date, vaccine, badge] (CDC TI vaccination table)
    ['adult in winter, influenza', '1991-04-15', '2026-02-10', 'influenza', 'applies at this age'],
    ['adult in July, influenza', '1991-04-15', '2026-07-10', 'influenza', 'not flu season'],
    ['baby of 3 months in January, influenza', '2025-10-10', '2026-01-10', 'influenza', 'not routine at this age'],
    ['born 1956, MMR', '1956-03-01', '2026-02-10', 'mmr', 'born before 1957'],
    ['born 1957, MMR', '1957-01-01', '2026-02-10', 'mmr', 'applies at this age'],
    ['baby of 4 months, MMR', '2025-10-01', '2026-02-10', 'mmr', 'not routine at this age'],
    ['adult, Hib', '1991-04-15', '2026-02-10', 'hib', 'not routine at this age'],
  ];
  for (const [what, dob, exam, vaccine, badge] of cases) {
    win.newRecord();
    setFields(win, { 'applicant.dateOfBirth': dob, 'summary.examDate': exam });
    eq(win.document.querySelector('[data-vaccine="' + vaccine + '"] .badge').textContent, badge, what);
  }
  win.newRecord();
  eq(win.document.querySelector('[data-vaccine="mmr"] .badge').textContent, '', 'no badge without the age');
});

test('the wording of the statements and choices follows the form', (win) => {
  const doc = win.document;
  const labelOf = (selector) => doc.querySelector(selector).closest('label').textContent.replace(/\s+/g, ' ');
  const cases = [
    // [control, what its label must say, what it must not say]
    ['[name="statement.language"][value="english"]', ['every question and instruction', 'my answer to every question'], []],
    ['[name="statement.language"][value="interpreter"]',
      ['every question and instruction', 'my answer to every question', 'a language in which I am fluent', 'I understood everything'], []],
    ['[name="applicant.vaccinationOnly"]', ['refugee', 'derivative asylee', 'K visa', 'panel physician', 'no Class A condition',
      'within one year of becoming eligible', 'within one year of the overseas examination'], ['similar']],
    ['[name="identification.number"]', ['if applicable'], []],
    ['[name="vaccination.mmr.waiver"] option[value="beliefs"]', ['individual waiver'], []],
  ];
  for (const [selector, says, never] of cases) {
    const text = selector.includes('option') ? doc.querySelector(selector).textContent : labelOf(selector);
    for (const words of says) ok(text.includes(words), selector + ' says "' + words + '": ' + text);
    for (const words of never) ok(!text.includes(words), selector + ' does not say "' + words + '"');
  }
});

test('the still-missing list names every empty required field and blocking hint, with links to them', async (win) => {
  const doc = win.document;
  const panel = doc.getElementById('missingPanel');
  const links = () => Array.from(doc.querySelectorAll('#missingList a'));
  doc.getElementById('missingTool').click();
  ok(!panel.hidden && win.getComputedStyle(panel).display !== 'none', 'opened from the toolbar');
  const fieldsListed = links().map((a) => a.dataset.field).filter(Boolean);
  for (const name of ['applicant.familyName', 'surgeon.licenseNumber', 'summary.examDate', 'identification.type']) {
    ok(fieldsListed.includes(name), name + ' listed before its section is visited');
  }
  ok(!fieldsListed.includes('identification.number'), 'a field required only if applicable is not listed');
  links().find((a) => a.dataset.field === 'surgeon.licenseNumber').click();
  eq(doc.activeElement.name, 'surgeon.licenseNumber', 'a link goes to its field');

  setFields(win, Object.assign({ 'findings.tb.igraResult': 'positive' }, ADULT));
  const rules = links().map((a) => a.dataset.rule).filter(Boolean);
  ok(rules.includes('test.chestXray') && rules.includes('vaccine.mmr') && rules.includes('consistency.tbResultWithoutClass'),
    'tests, vaccines and disagreements are listed as the form changes: ' + rules.join(', '));
  ok(!rules.includes('age.unknown'), 'notes are not');
  doc.getElementById('missingClose').click();
  ok(panel.hidden, 'closed');

  // Above a prepared packet while anything is missing, then gone with it.
  win.preparePrintPacket();
  ok(!panel.hidden && panel.getBoundingClientRect().bottom <= doc.getElementById('printPacket').getBoundingClientRect().top,
    'shown above the packet');
  ok(panel.classList.contains('screen-only'), 'never printed');
  win.closePrintPacket();
  ok(panel.hidden, 'hidden again with the packet');
  win.fillTestData();
  win.preparePrintPacket();
  ok(panel.hidden, 'nothing missing, no list');
  doc.getElementById('missingTool').click();
  eq([links().length, doc.getElementById('missingCount').textContent], [0, 'nothing']);
  doc.getElementById('missingClose').click();
});

test('without both dates the page asks for them instead of guessing the age', (win) => {
  setFields(win, { 'applicant.dateOfBirth': '1990-01-01' });
  const ids = hintIds(win);
  ok(ids.includes('age.unknown'));
  ok(!ids.some((id) => id.startsWith('test.') || id.startsWith('vaccine.')));
});

test('consistency checks: summary against findings, findings against their class', (win) => {
  const cases = [
    // [values, the consistency rules that fire]
    [{ 'summary.classification': 'none' }, []],
    [{ 'summary.classification': 'none', 'findings.tb.class': 'B', 'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12' },
      ['consistency.noneButFindings']],
    [{ 'summary.classification': 'none', 'findings.otherClassB': 'Hearing loss' }, ['consistency.noneButFindings']],
    [{ 'summary.classification': 'A', 'findings.tb.class': 'B', 'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12' },
      ['consistency.classAMissing']],
    [{ 'summary.classification': 'A', 'findings.substance.class': 'A' }, []],
    [{ 'summary.classification': 'B', 'findings.syphilis.class': 'none' }, ['consistency.classBMissing']],
    [{ 'summary.classification': 'B', 'findings.mental.class': 'A', 'findings.tb.class': 'B', 'findings.tb.classB': 'B1pulmonary' },
      ['consistency.classAUnderB']],
    [{ 'findings.hansens.class': 'A' }, ['consistency.findingsWithoutSummary', 'consistency.hansensReferral']],
    [{ 'findings.tb.igraResult': 'positive' }, ['consistency.tbResultWithoutClass']],
    [{ 'findings.tb.igraResult': 'positive', 'findings.tb.class': 'none' }, ['consistency.tbResultWithoutClass']],
    [{ 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.class': 'none' }, ['consistency.tbResultWithoutClass']],
    [{ 'findings.tb.igraResult': 'positive', 'findings.tb.class': 'B', 'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12',
      'summary.classification': 'B' }, []],
    [{ 'findings.tb.class': 'B', 'findings.tb.classB': 'B3', 'summary.classification': 'B' }, ['consistency.tbClassBDetail']],
    [{ 'findings.tb.cxrResult': 'suggestsTb', 'findings.tb.cxr.cavity': true, 'findings.tb.class': 'B', 'findings.tb.classB': 'B1pulmonary',
      'summary.classification': 'B' }, ['consistency.tbReferral']],
    [{ 'findings.tb.cxrResult': 'suggestsTb', 'findings.tb.cxr.cavity': true, 'findings.tb.class': 'B', 'findings.tb.classB': 'B1pulmonary',
      'summary.classification': 'B', 'findings.tb.referralDate': '2026-02-11' }, []],
    [{ 'findings.syphilis.screenResult': 'reactive', 'findings.syphilis.class': 'none', 'findings.syphilis.treatment': 'Penicillin' },
      ['consistency.syphilisUntreated']],
    [{ 'findings.syphilis.screenResult': 'reactive', 'findings.syphilis.class': 'B', 'summary.classification': 'B' },
      ['consistency.syphilisUntreated']],
    [{ 'findings.syphilis.screenResult': 'reactive', 'findings.syphilis.confirmResult': 'nonreactive', 'findings.syphilis.class': 'none' }, []],
    [{ 'findings.syphilis.screenResult': 'reactive', 'findings.syphilis.class': 'B', 'findings.syphilis.treatment': 'Penicillin',
      'summary.classification': 'B' }, []],
    [{ 'findings.gonorrhea.result': 'positive', 'findings.gonorrhea.class': 'none', 'findings.gonorrhea.treatment': 'Ceftriaxone' },
      ['consistency.gonorrheaUntreated']],
    [{ 'findings.gonorrhea.result': 'positive', 'findings.gonorrhea.class': '' }, ['consistency.gonorrheaUntreated']],
    [{ 'findings.gonorrhea.result': 'negative', 'findings.gonorrhea.testType': 'other' }, ['consistency.gonorrheaNotNaat']],
    [{ 'findings.gonorrhea.result': 'negative', 'findings.gonorrhea.testType': 'naat' }, []],
    // "Not required for the age" where the age requires the test (the applicant is 34).
    [{ 'findings.tb.igraResult': 'notRequired' }, ['consistency.notRequiredButDue']],
    [{ 'findings.syphilis.screenResult': 'notRequired' }, ['consistency.notRequiredButDue']],
    [{ 'findings.gonorrhea.result': 'notRequired' }, []],
    [{ 'findings.tb.symptoms': 'present', 'findings.tb.cxrResult': 'notRequired' }, ['consistency.notRequiredButDue', 'consistency.tbReferral']],
    [{ 'vaccination.dtp.dose1.date': '1992-01-01', 'vaccination.dtp.dose1.source': 'lab' }, ['consistency.labEvidenceNotAccepted']],
    [{ 'vaccination.mmr.dose1.date': '1995-01-01', 'vaccination.mmr.dose1.source': 'lab' }, ['consistency.labEvidenceNotAccepted']],
    [{ 'vaccination.hepatitisB.dose1.date': '1992-01-01', 'vaccination.hepatitisB.dose1.source': 'lab' }, []],
    [{ 'vaccination.polio.completed': true }, ['consistency.completedWithoutDoses']],
    [{ 'vaccination.polio.dose1.date': '2017-01-01', 'vaccination.polio.dose1.type': 'ipv',
      'vaccination.polio.dose2.date': '2017-03-01', 'vaccination.polio.dose2.type': 'opv', 'vaccination.polio.dose3.date': '2017-05-01' },
    ['consistency.polioType']],
    [{ 'vaccination.polio.dose1.date': '2026-02-10', 'vaccination.polio.dose1.source': 'given',
      'vaccination.polio.completed': true }, []],
    // CDC TI vaccination table: outside October to March the waiver is "not flu season".
    [{ 'summary.examDate': '2026-07-10', 'vaccination.influenza.waiver': 'notAgeAppropriate' }, ['consistency.fluWaiverReason']],
    [{ 'summary.examDate': '2026-07-10', 'vaccination.influenza.waiver': 'notFluSeason' }, []],
    // CDC TI tuberculosis (2018-10-01): referral, reporting of B2, the TST's thresholds.
    [{ 'findings.tb.symptoms': 'present', 'findings.tb.referralDate': '2026-02-11' }, []],
    [{ 'findings.tb.hiv': 'known' }, ['consistency.tbReferral']],
    [{ 'findings.tb.class': 'B', 'findings.tb.classB': 'B1extrapulmonary', 'summary.classification': 'B' }, ['consistency.tbReferral']],
    [{ 'findings.tb.class': 'B', 'findings.tb.classB': 'B2', 'summary.classification': 'B' }, ['consistency.tbB2Reported']],
    // (A TST counts under 2 years only: a child of 13 months.)
    [{ 'findings.tb.tstMm': '12', 'applicant.dateOfBirth': '2025-01-01' }, ['consistency.tbResultWithoutClass']],
    [{ 'findings.tb.tstMm': '7', 'applicant.dateOfBirth': '2025-01-01' }, []],
    [{ 'findings.tb.tstMm': '7', 'findings.tb.tstContact': true, 'applicant.dateOfBirth': '2025-01-01' },
      ['consistency.tbResultWithoutClass']],
    [{ 'findings.tb.tstMm': '7 mm', 'applicant.dateOfBirth': '2025-01-01' }, ['consistency.tstMillimetres']],
    // CDC TI tuberculosis: the X-ray findings against the result.
    [{ 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.cxr.irregularPleural': true, 'findings.tb.class': 'B',
      'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12', 'summary.classification': 'B' }, ['consistency.cxrFindings']],
    [{ 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.cxr.smoothPleural': true, 'findings.tb.cxr.tenting': true,
      'findings.tb.class': 'B', 'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12', 'summary.classification': 'B' }, []],
    [{ 'findings.tb.cxrResult': 'normal', 'findings.tb.cxr.calcifiedNodes': true }, ['consistency.cxrFindings']],
    [{ 'findings.tb.cxrResult': 'suggestsTb', 'findings.tb.cxr.reticular': true, 'findings.tb.referralDate': '2026-02-11',
      'findings.tb.class': 'B', 'findings.tb.classB': 'B1pulmonary', 'summary.classification': 'B' }, []],
    // Form instructions 03/09/23: a discrete linear opacity calls for referral.
    [{ 'findings.tb.cxrResult': 'suggestsTb', 'findings.tb.cxr.linearOpacity': true, 'findings.tb.referralDate': '2026-02-11',
      'findings.tb.class': 'B', 'findings.tb.classB': 'B1pulmonary', 'summary.classification': 'B' }, []],
    [{ 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.cxr.pleuralThickening': true, 'findings.tb.class': 'B',
      'findings.tb.classB': 'B2', 'findings.tb.b2ReportedDate': '2026-02-12', 'summary.classification': 'B' }, ['consistency.cxrFindings']],
    // CDC TI mental health: alcohol is Class A only with harmful behavior.
    [{ 'findings.substance.kind': 'notControlled', 'findings.substance.class': 'A', 'summary.classification': 'A' },
      ['consistency.substanceNotControlled']],
    [{ 'findings.substance.kind': 'notControlled', 'findings.substance.class': 'A', 'findings.substance.harmful': true,
      'summary.classification': 'A' }, []],
    [{ 'findings.substance.kind': 'notControlled', 'findings.substance.class': 'B', 'findings.substance.harmful': true,
      'summary.classification': 'B' }, ['consistency.substanceNotControlled']],
    [{ 'findings.substance.kind': 'controlled', 'findings.substance.class': 'A', 'summary.classification': 'A' }, []],
    // Form instructions: under 14 a birth certificate or an affidavit, and a parent's signature.
    [{ 'identification.type': 'affidavit' }, ['consistency.under14Only']],
    [{ 'statement.signer': 'parent' }, ['consistency.under14Only']],
    [{ 'statement.signer': 'guardian' }, []],
    [{ 'identification.type': 'birthCertificate', 'statement.signer': 'parent', 'applicant.dateOfBirth': '2012-02-11' }, []],
    [{ 'identification.type': 'birthCertificate', 'applicant.dateOfBirth': '2012-02-10' }, ['consistency.under14Only']],
    // CDC TI syphilis and gonorrhea: ordered at the examination, one blood sample for syphilis.
    [{ 'findings.syphilis.screenDate': '2026-02-10', 'findings.syphilis.confirmDate': '2026-02-12' }, ['consistency.syphilisOneSample']],
    [{ 'findings.syphilis.screenDate': '2026-02-10', 'findings.syphilis.confirmDate': '2026-02-10' }, []],
    [{ 'findings.syphilis.screenDate': '2026-01-05', 'findings.syphilis.confirmDate': '2026-01-05' }, ['consistency.testBeforeExamination']],
    [{ 'findings.gonorrhea.testDate': '2026-02-09' }, ['consistency.testBeforeExamination']],
    [{ 'findings.gonorrhea.testDate': '2026-02-09', 'summary.examDate': '' }, []],
    // Form instructions: signers sign after the examination and follow-up, the civil surgeon last.
    [{ 'summary.followUp1Date': '2026-02-20', 'statement.signatureDate': '2026-02-10', 'preparer.signatureDate': '2026-02-20' },
      ['consistency.signedBeforeFollowUp']],
    [{ 'interpreter.signatureDate': '2026-02-09' }, ['consistency.signedBeforeFollowUp']],
    [{ 'statement.signatureDate': '2026-02-10' }, []],
    [{ 'referral.outcomeDate': '2026-03-01', 'surgeon.signatureDate': '2026-02-28' }, ['consistency.surgeonSignedEarly']],
    [{ 'referral.evaluator.treatmentDate': '2026-04-01', 'surgeon.signatureDate': '2026-03-01' }, ['consistency.surgeonSignedEarly']],
    [{ 'referral.outcomeDate': '2026-03-01', 'surgeon.signatureDate': '2026-03-01' }, []],
  ];
  for (const [values, expected] of cases) {
    win.newRecord();
    setFields(win, Object.assign({}, ADULT, values));
    eq(hintIds(win).filter((id) => id.startsWith('consistency.')).sort(), expected.slice().sort(), JSON.stringify(values));
  }
});

// The adult rows that are not due in winter at 34 (ADULT), each marked as the form wants.
const ADULT_ROWS_MARKED = { 'vaccination.dtp.waiver': 'notAgeAppropriate', 'vaccination.hib.waiver': 'notAgeAppropriate',
  'vaccination.hepatitisA.waiver': 'notAgeAppropriate', 'vaccination.rotavirus.waiver': 'notAgeAppropriate',
  'vaccination.meningococcal.waiver': 'notAgeAppropriate', 'vaccination.pneumococcal.waiver': 'notAgeAppropriate' };
const CHILD_OF_13_MONTHS = { 'applicant.dateOfBirth': '2025-01-01' };
const SUMMER = { 'summary.examDate': '2026-07-10' };

// One row per rule: values (over ADULT) that must raise it, and a sound variant that must not.
test('each rule is raised by its faulty variant and stays quiet for the sound one', (win) => {
  const positiveTst = { 'findings.tb.tstMm': '12' };
  const gonorrhea = { 'findings.gonorrhea.result': 'positive', 'findings.gonorrhea.treatment': 'Ceftriaxone' };
  const vaccinationOnly = { 'applicant.vaccinationOnly': true, 'summary.examDate': '', 'surgeon.signatureDate': '2026-02-10' };
  const polio = (date, type) => ({ 'vaccination.polio.dose1.date': date, 'vaccination.polio.dose1.source': 'record',
    'vaccination.polio.dose1.type': type, 'vaccination.polio.completed': true });
  const tst = (read) => ({ 'findings.tb.tstDate': '2026-02-10', 'findings.tb.tstReadDate': read });
  const cases = [
    // [rule, raises it, sound]
    // Form instructions 03/09/23: discrete linear opacity and "other" call for referral.
    ['consistency.cxrFindings', { 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.cxr.linearOpacity': true },
      { 'findings.tb.cxrResult': 'otherAbnormal', 'findings.tb.cxr.calcifiedNodes': true }],
    ['consistency.cxrFindings', { 'findings.tb.cxrResult': 'normal', 'findings.tb.cxr.other': true },
      { 'findings.tb.cxrResult': 'suggestsTb', 'findings.tb.cxr.other': true }],
    // MMWR 2017-01-13: OPV only before 2016-04-01 and outside a campaign; nothing before 6 weeks.
    ['consistency.polioType', polio('2018-06-01', 'topv'), polio('2015-06-01', 'topv')],
    ['consistency.polioType', polio('1995-06-01', 'campaign'), polio('1995-06-01', 'opv')],
    ['vaccine.polio', polio('2018-06-01', 'opv'), polio('1995-06-01', 'opv')],
    ['consistency.doseTooYoung', polio('1991-05-26', 'ipv'), polio('1991-05-27', 'ipv')],
    ['consistency.doseTooYoung', { 'vaccination.mmr.dose1.date': '1992-04-14' }, { 'vaccination.mmr.dose1.date': '1992-04-15' }],
    ['consistency.doseBeforeBirth', { 'vaccination.hepatitisB.dose1.date': '1991-04-14' },
      { 'vaccination.hepatitisB.dose1.date': '1991-04-15' }],
    // CDC TI tuberculosis: from 2 years a TST replaces nothing, nor calls for an X-ray or a class.
    ['consistency.tstFromTwoYears', positiveTst, Object.assign({}, positiveTst, CHILD_OF_13_MONTHS)],
    ['test.chestXray', Object.assign({}, positiveTst, CHILD_OF_13_MONTHS), positiveTst],
    ['consistency.tbResultWithoutClass', Object.assign({}, positiveTst, CHILD_OF_13_MONTHS), positiveTst],
    ['consistency.tstReadWindow', tst('2026-02-14'), tst('2026-02-12')],
    ['consistency.tstReadWindow', tst('2026-02-11'), tst('2026-02-13')],
    ['consistency.tbReferral', { 'findings.tb.class': 'A' }, { 'findings.tb.class': 'A', 'findings.tb.referralDate': '2026-02-11' }],
    // CDC TI gonorrhea: positive and treated is Class B.
    ['consistency.gonorrheaTreatedClassA', Object.assign({ 'findings.gonorrhea.class': 'A' }, gonorrhea),
      Object.assign({ 'findings.gonorrhea.class': 'B' }, gonorrhea)],
    // CDC TI mental health: a use disorder of a controlled substance is Class A.
    ['consistency.substanceControlled', { 'findings.substance.kind': 'controlled', 'findings.substance.class': 'B' },
      { 'findings.substance.kind': 'controlled', 'findings.substance.class': 'A' }],
    ['consistency.substanceControlled', { 'findings.substance.kind': 'controlled', 'findings.substance.class': 'none' },
      { 'findings.substance.kind': 'notControlled', 'findings.substance.class': 'B' }],
    ['consistency.hansensReferral', { 'findings.hansens.suspected': true },
      { 'findings.hansens.suspected': true, 'referral.to': 'specialist' }],
    // USCIS Policy Manual vol. 8 part B ch. 9: every row gets an entry.
    ['rows.notAgeAppropriate', {}, ADULT_ROWS_MARKED],
    ['rows.notAgeAppropriate', Object.assign({}, ADULT_ROWS_MARKED, { 'vaccination.hib.waiver': '' }),
      Object.assign({}, ADULT_ROWS_MARKED, { 'vaccination.hib.waiver': '', 'vaccination.hib.dose1.date': '1991-08-01' })],
    ['rows.notFluSeason', SUMMER, Object.assign({ 'vaccination.influenza.waiver': 'notFluSeason' }, SUMMER)],
    ['rows.notFluSeason', SUMMER, { 'summary.examDate': '2026-10-01' }],
    // Vaccination record only: the civil surgeon's date of signature stands in for the examination's.
    ['vaccine.mmr', vaccinationOnly, Object.assign({ 'vaccination.mmr.dose1.date': '2026-02-10',
      'vaccination.mmr.dose1.source': 'given', 'vaccination.mmr.completed': true }, vaccinationOnly)],
    ['rows.notAgeAppropriate', vaccinationOnly, Object.assign({}, ADULT_ROWS_MARKED, vaccinationOnly)],
    // USCIS Policy Manual vol. 9 part C ch. 3: an objection is to vaccination in any form.
    ['consistency.objectionNotAll', { 'vaccination.mmr.waiver': 'beliefs', 'vaccination.tdTdap.dose1.date': '2026-02-10',
      'vaccination.tdTdap.dose1.source': 'given' }, { 'vaccination.mmr.waiver': 'beliefs', 'vaccination.tdTdap.waiver': 'beliefs' }],
    ['consistency.givenIncomplete', { 'vaccination.tdTdap.dose1.date': '2026-02-10', 'vaccination.tdTdap.dose1.source': 'given' },
      { 'vaccination.tdTdap.dose1.date': '2026-02-10', 'vaccination.tdTdap.dose1.source': 'given',
        'vaccination.tdTdap.waiver': 'insufficientInterval' }],
    // Form instructions: the evaluator after the referral; a license valid on the day of signing.
    ['consistency.evaluatorBeforeReferral', { 'referral.date': '2026-02-11', 'referral.evaluator.signatureDate': '2026-02-10' },
      { 'referral.date': '2026-02-11', 'referral.evaluator.signatureDate': '2026-02-11' }],
    ['consistency.licenseExpired', { 'surgeon.licenseExpiry': '2026-03-02', 'surgeon.signatureDate': '2026-03-03' },
      { 'surgeon.licenseExpiry': '2026-03-03', 'surgeon.signatureDate': '2026-03-03' }],
  ];
  for (const [rule, raising, sound] of cases) {
    for (const [variant, values, raised] of [['raising', raising, true], ['sound', sound, false]]) {
      win.newRecord();
      setFields(win, Object.assign({}, ADULT, values));
      eq(hintIds(win).includes(rule), raised, rule + ', ' + variant + ' variant ' + JSON.stringify(values));
    }
  }
});

test('hints that stand in the way of filing are in the still-missing list; the confirmed ages say nothing more', (win) => {
  setFields(win, Object.assign({ 'findings.substance.kind': 'controlled', 'findings.substance.class': 'none' },
    { 'applicant.dateOfBirth': '2006-01-01' }, SUMMER));
  const listed = TolvMissing.missingItems().map((item) => item.rule).filter(Boolean);
  for (const rule of ['rows.notAgeAppropriate', 'rows.notFluSeason', 'consistency.substanceControlled']) {
    ok(listed.includes(rule), rule + ' is listed: ' + listed.join(', '));
  }
  const texts = Object.values(TolvHints.evaluateHints().bySection).flat();
  const textOf = (id) => texts.find((h) => h.id === id).text;
  for (const id of ['vaccine.hepatitisB', 'test.gonorrhea']) ok(!/check the current instructions/.test(textOf(id)), id);
  win.newRecord();
  setFields(win, { 'applicant.dateOfBirth': '1956-03-01', 'summary.examDate': '2026-02-10' });
  ok(/check the current instructions for the adult age/.test(
    Object.values(TolvHints.evaluateHints().bySection).flat().find((h) => h.id === 'vaccine.pneumococcal').text),
  'the adult pneumococcal age stays marked');
});

test('one step marks every empty row not due, or influenza out of season; each stays a choice to undo', (win) => {
  const doc = win.document;
  const button = (waiver) => doc.querySelector('[data-mark-waiver="' + waiver + '"]');
  const waiver = (key) => TolvFields.fieldValue('vaccination.' + key + '.waiver');
  eq([button('notAgeAppropriate').hidden, button('notFluSeason').hidden], [true, true], 'nothing to mark without an age');
  // A row with a dose of its own keeps it and stays unmarked.
  setFields(win, Object.assign({ 'vaccination.dtp.dose1.date': '1991-08-01' }, ADULT, SUMMER));
  ok(!button('notAgeAppropriate').hidden && !button('notFluSeason').hidden, 'both offered');
  eq(button('notAgeAppropriate').textContent, 'Mark "Not age appropriate" on the 5 rows not due at this age');
  button('notAgeAppropriate').focus();
  button('notAgeAppropriate').click();
  eq(['dtp', 'hib', 'hepatitisA', 'rotavirus', 'meningococcal', 'pneumococcal', 'influenza', 'mmr'].map(waiver),
    ['', 'notAgeAppropriate', 'notAgeAppropriate', 'notAgeAppropriate', 'notAgeAppropriate', 'notAgeAppropriate', '', '']);
  // The marked rows fold; the focus goes to the button that shows them.
  eq(doc.activeElement.id, 'notDueToggle', 'focus where the marked rows can be shown');
  ok(button('notAgeAppropriate').hidden, 'nothing left to mark');
  button('notFluSeason').click();
  eq(waiver('influenza'), 'notFluSeason');
  eq(hintIds(win).filter((id) => id.startsWith('rows.')), []);
  setFields(win, { 'vaccination.rotavirus.waiver': '' });
  TolvHints.renderHints();
  eq(button('notAgeAppropriate').textContent, 'Mark "Not age appropriate" on the row not due at this age', 'undone by hand');
  ok(hintIds(win).includes('rows.notAgeAppropriate'));
});

test('a vaccination record only runs the vaccine rules on the date of signature without an examination date', (win) => {
  setFields(win, { 'applicant.vaccinationOnly': true, 'applicant.dateOfBirth': '1991-04-15' });
  const note = () => Object.values(TolvHints.evaluateHints().bySection).flat().find((h) => h.id === 'age.unknown');
  ok(note() && /date of signature/.test(note().text), 'asks for either date');
  setFields(win, { 'surgeon.signatureDate': '2026-02-10' });
  ok(!note(), 'the age is known');
  const mmr = Object.values(TolvHints.evaluateHints().bySection).flat().find((h) => h.id === 'vaccine.mmr');
  ok(mmr && /Age on the civil surgeon's date of signature: 34 years/.test(mmr.text), mmr && mmr.text);
  ok(TolvMissing.missingItems().some((item) => item.rule === 'vaccine.mmr'), 'an empty record is still missing its vaccines');
  setFields(win, { 'applicant.vaccinationOnly': false });
  ok(note(), 'a full examination waits for its own date');
});

test('chest X-ray findings: the list without referral holds only the four the instructions name', (win) => {
  const names = (side) => Array.from(win.document.querySelectorAll('[data-cxr="' + side + '"] label:not(.earlier) input'),
    (input) => input.name.replace('findings.tb.cxr.', ''));
  eq(names('noReferral'), ['smoothPleural', 'tenting', 'granuloma', 'calcifiedNodes']);
  ok(names('referral').includes('linearOpacity') && names('referral').includes('other'), names('referral').join(', '));
  ok(/costophrenic angle.*effusion/.test(win.document.querySelector('[data-cxr="noReferral"] .note').textContent),
    'smooth pleural thickening at the costophrenic angle: exclude an effusion');
});

test('the hints of the test patient take a few milliseconds', (win) => {
  win.fillTestData();
  // Batches of runs, as one engine's clock ticks in whole milliseconds.
  const times = [];
  for (let batch = 0; batch < 11; batch++) {
    const started = win.performance.now();
    for (let run = 0; run < 20; run++) TolvHints.renderHints();
    times.push((win.performance.now() - started) / 20);
  }
  const median = times.sort((a, b) => a - b)[5];
  note('renderHints of the test data, median of 11 batches of 20 runs: ' + median.toFixed(2) + ' ms a run');
  ok(median < 5, 'took ' + median.toFixed(2) + ' ms');
});

test('test data is consistent and complete, so it raises no hints', (win) => {
  win.fillTestData();
  eq(hintIds(win), []);
});

test('a blank form is quiet: one note, no lists of empty fields, yet required fields are marked', (win) => {
  TolvHints.renderHints();
  eq(hintIds(win), ['age.unknown']);
  eq(win.document.querySelectorAll('.hints li').length, 1, 'hint items shown');
  const family = win.document.querySelector('[name="applicant.familyName"]');
  eq(family.getAttribute('aria-required'), 'true');
  ok(family.closest('label').classList.contains('required'), 'label marked');
  for (const box of win.document.querySelectorAll('[data-hints]')) {
    eq(box.getAttribute('aria-live'), 'polite', box.dataset.hints + ' hints are a polite live region');
    ok(win.getComputedStyle(box).display !== 'none', box.dataset.hints + ' hint box stays in the page to be announced');
  }
});

test('required fields are listed once their section is started, conditional ones when they apply', (win) => {
  const required = (values) => {
    win.newRecord();
    setFields(win, values);
    TolvHints.renderHints();
    const result = TolvHints.evaluateHints();
    return Object.values(result.bySection).flat().filter((h) => h.kind === 'required').map((h) => h.id).sort();
  };
  eq(required({ 'applicant.familyName': 'X' }), ['required.applicant']);
  eq(required({ 'statement.language': 'english' }), ['required.statement']);
  eq(required({ 'statement.language': 'interpreter' }),
    ['required.interpreter', 'required.statement', 'required.statementInterpreter']);
  eq(required({ 'identification.type': 'passport' }), ['required.identificationNumber'], 'a passport has a number');
  eq(required({ 'identification.type': 'affidavit' }), [], 'the number only if applicable');
  eq(required({ 'identification.number': 'X1' }), ['required.identification']);
  eq(required({ 'identification.type': 'otherPhotoId' }), ['required.identificationOther']);
  eq(required({ 'identification.type': 'otherPhotoId', 'identification.typeOther': 'Consular card', 'identification.number': '1' }), []);
  eq(required({ 'findings.tb.class': 'B' }), ['required.findings', 'required.tbClassB']);
  eq(required({ 'findings.tb.igraResult': 'negative' }), ['required.findings', 'required.igraType']);
  eq(required({ 'referral.to': 'specialist' }), ['required.referral']);
  eq(required({ 'referral.to': 'none' }), []);

  win.newRecord();
  setFields(win, { 'statement.language': 'interpreter' });
  TolvHints.renderHints();
  eq(win.document.querySelector('[name="interpreter.familyName"]').getAttribute('aria-required'), 'true', 'interpreter marked required');
  setFields(win, { 'statement.language': 'english' });
  TolvHints.renderHints();
  eq(win.document.querySelector('[name="interpreter.familyName"]').getAttribute('aria-required'), null, 'and unmarked again');

  // Leaving a field of an empty section counts as starting it.
  win.newRecord();
  const zip = win.document.querySelector('[name="surgeon.address.zip"]');
  zip.focus();
  zip.blur();
  TolvHints.renderHints();
  ok(hintIds(win).includes('required.surgeon'), 'a visited section lists its empty fields');
  win.newRecord();
  ok(!hintIds(win).includes('required.surgeon'), 'newRecord forgets the visit');
});

test('a vaccination-record-only case needs no findings and no tests', (win) => {
  setFields(win, { 'applicant.vaccinationOnly': true, 'applicant.dateOfBirth': '1990-01-01', 'summary.examDate': '2026-01-10',
    'findings.tb.igraResult': 'notRequired' });
  TolvHints.renderHints();
  const ids = hintIds(win);
  ok(!ids.includes('required.findings') && !ids.includes('required.summary'), 'findings not required');
  ok(!ids.some((id) => id.startsWith('test.')), 'no tests due');
  ok(!ids.includes('consistency.notRequiredButDue'), 'no test is due, so "not required" is right');
  ok(ids.includes('vaccine.mmr'), 'vaccines still apply');
  eq(win.document.querySelector('[name="findings.tb.class"]').getAttribute('aria-required'), null);
  ok(!win.document.querySelector('[data-hints="findings"] li'), 'findings hint box cleared');
});

test('every hint rule names its source', (win) => {
  for (const rule of TolvRules.HINT_RULES) {
    ok(typeof rule.source === 'string' && /\S/.test(rule.source), rule.id + ' has a source');
  }
});

// ----------------------------------------------------------------------------------------------
// Print packet

const INCH = 96;

function sheets(win) {
  return Array.from(win.document.querySelectorAll('#printPacket .sheet'));
}

// A section runs on to a further sheet only when it would not fit on one sheet by itself.
function checkSectionsWhole(win) {
  const heights = new Map();
  const continued = new Set();
  let bodyHeight = 0;
  for (const sheet of sheets(win)) {
    const body = sheet.querySelector('.sheet-body');
    bodyHeight = body.clientHeight;
    let section = null;
    for (const node of body.children) {
      if (node.matches('h2.psection')) {
        section = node.textContent.replace(/ \(continued\)$/, '');
        if (node.textContent !== section) {
          continued.add(section);
          continue;
        }
      }
      if (section === null) continue;
      const style = win.getComputedStyle(node);
      const height = node.getBoundingClientRect().height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
      heights.set(section, (heights.get(section) || 0) + height);
    }
  }
  for (const section of continued) {
    ok(heights.get(section) > bodyHeight * 0.85, section + ' is split though it would fit one sheet: '
      + Math.round(heights.get(section)) + ' of ' + bodyHeight + ' px');
  }
}

function checkSheets(win, count, name, aNumber) {
  const list = sheets(win);
  eq(list.length, count, 'sheets in the packet');
  list.forEach((sheet, index) => {
    const where = 'page ' + (index + 1);
    const header = sheet.querySelector('.sheet-header').textContent;
    const footer = sheet.querySelector('.sheet-footer').textContent;
    ok(header.includes(name), where + ' header names the applicant: ' + header);
    const aNumberNode = sheet.querySelector('.sheet-anumber');
    eq(aNumberNode.textContent, 'A-Number: ' + aNumber, where + ' header has the A-Number');
    eq(Boolean(aNumberNode.querySelector('.empty-box')), aNumber === '', where + ' an absent A-Number is an empty box');
    ok(footer.includes('Form Tolv Edition ' + FORM_EDITION), where + ' footer has the edition: ' + footer);
    ok(footer.includes('Page ' + (index + 1) + ' of ' + count), where + ' footer counts pages: ' + footer);
    const body = sheet.querySelector('.sheet-body');
    ok(body.scrollHeight <= body.clientHeight + 1, where + ' content overflows its sheet');
    const box = sheet.getBoundingClientRect();
    ok(box.width <= 7.5 * INCH + 0.5 && box.height <= 10 * INCH, where + ' fits a Letter sheet inside half-inch margins');
    const wide = Array.from(sheet.querySelectorAll('.pv, .vcell')).filter((v) => v.scrollWidth > v.clientWidth + 1);
    eq(wide.map((v) => v.textContent.slice(0, 40)), [], where + ' values wider than their cells');
    for (const row of sheet.querySelectorAll('.prow')) {
      const spans = Array.from(row.children, (cell) => +/span(\d)/.exec(cell.className)[1]);
      eq(spans.reduce((a, b) => a + b, 0), 3, where + ' a row of cells is whole: ' + row.textContent.slice(0, 60));
    }
  });
  checkSectionsWhole(win);
}

const SIGNERS = [
  // [signer, its section's number, its printed name in the test data, its date]
  ['Applicant', '2', 'Fictitia Sample TESTPATIENT', '03/03/2026'],
  ['Interpreter', '3', 'Imaginary TESTINTERPRETER', '03/03/2026'],
  ['Preparer', '4', 'Pretend TESTPREPARER', '03/03/2026'],
  ['Civil surgeon', '7', 'Sample TESTDOCTOR', '03/03/2026'],
  ['Health department or specialist', '8', 'Placeholder TESTSPECIALIST', '03/02/2026'],
];

// The section a node of the packet belongs to: the last section title before it on its sheet,
// or the section its sheet continues.
function sectionOf(node) {
  const sheet = node.closest('.sheet');
  let section = null;
  for (const title of sheet.querySelectorAll('h2.psection')) {
    if (title.compareDocumentPosition(node) & 4) section = title.textContent.split('.')[0];
  }
  return section;
}

function within(inner, outer) {
  const a = inner.getBoundingClientRect();
  const b = outer.getBoundingClientRect();
  return a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5 && a.left >= b.left - 0.5 && a.right <= b.right + 0.5;
}

// Every signer has one whole block, on a sheet of its own section, with the wording, a line to
// sign on, the printed name and the date; the preparer's section is on one sheet.
function checkSignatures(win, where, withValues) {
  const blocks = Array.from(win.document.querySelectorAll('#printPacket .psign'));
  eq(blocks.map((b) => b.dataset.signer), SIGNERS.map(([signer]) => signer), where + ', signature blocks');
  blocks.forEach((block, index) => {
    const [signer, section, name, date] = SIGNERS[index];
    ok(within(block, block.closest('.sheet-body')), where + ': ' + signer + ' block is whole on its sheet');
    eq(sectionOf(block), section, where + ': ' + signer + ' block is in its section');
    ok(/certify/.test(block.querySelector('.psign-text').textContent), where + ': ' + signer + ' certification wording');
    const signature = block.querySelector('.psign-signature .psign-value');
    eq(signature.textContent, '', where + ': ' + signer + ' signature line is left blank');
    ok(signature.getBoundingClientRect().height >= 0.3 * INCH, where + ': ' + signer + ' has room to sign');
    if (withValues) {
      eq(block.querySelector('.psign-name .psign-value').textContent, name, signer + ' printed name');
      eq(block.querySelector('.psign-date .psign-value').textContent, date, signer + ' date');
    }
  });
  const preparerSheets = new Set(Array.from(win.document.querySelectorAll('#printPacket h2.psection'))
    .filter((h) => h.textContent.startsWith('4. Preparer')).map((h) => h.closest('.sheet')));
  eq(preparerSheets.size, 1, where + ': the preparer section is on one sheet');
  ok(!Array.from(win.document.querySelectorAll('#printPacket h2')).some((h) => h.textContent === '4. Preparer (continued)'),
    where + ': the preparer section is not continued');
}

test('print packet: signature blocks of every signer on the sheets of their sections', (win) => {
  win.fillTestData();
  win.preparePrintPacket();
  checkSignatures(win, 'test data', true);
  const applicant = win.document.querySelector('#printPacket .psign[data-signer="Applicant"]');
  const statements = Array.from(applicant.querySelectorAll('.psign-statement'));
  eq(statements.map((s) => s.classList.contains('on')), [false, true], 'the chosen statement is ticked');
  ok(statements[1].textContent.includes('a language in which I am fluent'), statements[1].textContent);
  ok(statements[1].getBoundingClientRect().bottom <= applicant.querySelector('.psign-signature').getBoundingClientRect().top,
    'the statement is above the signature line');
  const by = applicant.querySelector('.psign-by');
  eq(by.textContent, 'Signed by: The applicant');
  ok(by.getBoundingClientRect().top >= applicant.querySelector('.psign-signature').getBoundingClientRect().bottom,
    'who signed is printed under the signature line');
  win.newRecord();
  const count = win.preparePrintPacket();
  checkSheets(win, count, '(no name given)', '');
  checkSignatures(win, 'blank form', false);
});

test('signature blocks and the preparer section stay whole wherever a sheet ends', (win) => {
  win.fillTestData();
  // A longer and longer name in care of moves everything after it down, line by line, through
  // a whole sheet.
  // (Up to about three quarters of a sheet: one field taller than a sheet cannot fit anywhere.)
  for (let lines = 0; lines <= 56; lines += 2) {
    setFields(win, { 'applicant.inCareOf': 'Example care of line. '.repeat(lines * 3) });
    const count = win.preparePrintPacket();
    checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', 'A-000-000-000');
    checkSignatures(win, lines + ' lines', true);
  }
});

test('print packet: every page has the header and the footer, N of M', (win) => {
  win.fillTestData();
  const count = win.preparePrintPacket();
  ok(count >= 2, 'the test data takes more than one page');
  checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', 'A-000-000-000');
  ok(win.document.body.classList.contains('packet-mode'), 'the packet is shown');
  eq(win.getComputedStyle(win.document.getElementById('editor')).display, 'none', 'editing view hidden');
  eq(win.getComputedStyle(win.document.querySelector('.toolbar')).display, 'none', 'toolbar hidden');
  eq(win.document.title, 'Form Tolv, TESTPATIENT, Fictitia Sample (A-000-000-000)', 'the printed file names the patient');
  win.closePrintPacket();
  eq(win.document.title, 'Form Tolv', 'and the form again afterwards');
});

test('the vaccination record prints whole on one sheet wherever it falls', (win) => {
  win.fillTestData();
  for (let lines = 0; lines <= 60; lines += 4) {
    setFields(win, { 'additional.text': '', 'findings.remarks': 'Remark line.\n'.repeat(lines) });
    win.preparePrintPacket();
    const sheetsWith = new Set(Array.from(win.document.querySelectorAll('#printPacket .vrow'), (row) => row.closest('.sheet')));
    eq(sheetsWith.size, 1, lines + ' lines of remarks before it');
  }
});

test('the packet prints an objection apart from the blanket waivers, and the COVID-19 row as N/A', (win) => {
  const doc = win.document;
  win.fillTestData();
  setFields(win, { 'vaccination.mmr.waiver': 'beliefs', 'vaccination.hib.waiver': 'contraindication' });
  const count = win.preparePrintPacket();
  checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', 'A-000-000-000');
  const head = Array.from(doc.querySelectorAll('#printPacket .vhead .vcell'), (cell) => cell.textContent);
  const waiver = head.indexOf('Blanket waiver or evidence');
  const objection = head.indexOf('Religious or moral objection');
  ok(waiver > 0 && objection > 0, head.join(' | '));
  const row = (name) => Array.from(doc.querySelectorAll('#printPacket .vrow'))
    .find((r) => r.firstElementChild.textContent === name);
  const cells = (name) => Array.from(row(name).children, (cell) => cell.textContent);
  eq([cells('Measles, mumps, rubella (MMR)')[waiver], cells('Measles, mumps, rubella (MMR)')[objection]],
    ['', 'Yes; individual waiver to be requested'], 'an objection in its own column');
  eq([cells('Haemophilus influenzae type b (Hib)')[waiver], cells('Haemophilus influenzae type b (Hib)')[objection]],
    ['Contraindication', ''], 'a blanket waiver in its column');
  eq(cells('COVID-19'), ['COVID-19', 'N/A']);
  const across = row('COVID-19').lastElementChild.getBoundingClientRect();
  const table = doc.querySelector('#printPacket .vhead').getBoundingClientRect();
  ok(Math.abs(across.right - table.right) < 1.5, 'N/A runs across the row');
});

test('whatever falls at a page end, section titles are neither lost nor doubled', (win) => {
  win.fillTestData();
  const legends = Array.from(win.document.querySelectorAll('#form > fieldset.section > legend'), (l) => l.textContent.trim());
  for (let lines = 0; lines <= 48; lines += 2) {
    const text = (n) => Array.from({ length: n }, (_, i) => 'Outcome line ' + i).join('\n');
    setFields(win, { 'referral.outcome': text(lines), 'applicant.address.street': 'x'.repeat(lines * 12) });
    const count = win.preparePrintPacket();
    checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', 'A-000-000-000');
    const seen = new Set();
    sheets(win).forEach((sheet, index) => {
      const titles = Array.from(sheet.querySelectorAll('h2'), (h) => h.textContent);
      titles.forEach((title, position) => {
        const base = title.replace(/ \(continued\)$/, '');
        const where = lines + ' lines, page ' + (index + 1) + ': ' + title;
        if (title !== base) {
          ok(position === 0 && sheet.querySelector('.sheet-body').firstElementChild.textContent === title, where + ' heads its page');
          ok(seen.has(base), where + ' continues a section begun earlier');
        } else {
          ok(!seen.has(base), where + ' shown twice');
          seen.add(base);
        }
      });
    });
    eq(Array.from(seen), legends, lines + ' lines, section titles');
    checkSignatures(win, lines + ' lines', true);
  }
});

// Every value of the form, as the packet shows it, is in the packet's text.
function checkPacketShowsEveryValue(win, what) {
  win.preparePrintPacket();
  const text = win.document.getElementById('printPacket').textContent.replace(/\s+/g, ' ');
  const fields = fieldsOf(win);
  for (const control of controls(win)) {
    const value = fields[control.name];
    if (typeof value !== 'string' || value === '') continue;
    let shown = value;
    const usDate = (iso) => iso.slice(5, 7) + '/' + iso.slice(8) + '/' + iso.slice(0, 4);
    if (control.dataset.date !== undefined) shown = usDate(value);
    else if (/\.dose\d\.source$/.test(control.name)) {
      shown = usDate(fields[control.name.replace(/source$/, 'date')]) + ' ' + { record: 'R', given: 'G', lab: 'L' }[value];
    } else if (control.tagName === 'SELECT') shown = control.selectedOptions[0].textContent.trim();
    else if (control.type === 'radio') shown = win.document.querySelector('[name="' + control.name + '"]:checked').closest('label').textContent.trim();
    ok(text.includes(shown.replace(/\s+/g, ' ')), what + ': ' + control.name + ' missing from the packet: ' + shown);
  }
  for (const legend of win.document.querySelectorAll('#form > fieldset.section > legend')) {
    ok(text.includes(legend.textContent.trim()), what + ': section title missing: ' + legend.textContent);
  }
  win.closePrintPacket();
}

test('print packet shows every value of the form, also of parts folded away', (win) => {
  win.fillTestData();
  checkPacketShowsEveryValue(win, 'test data');
  // The same values with every foldable part folded: they print all the same.
  setFields(win, FOLDING_ALL);
  eq(TolvShortcuts.updateCollapsing(), ALL_PARTS, 'every part folded');
  checkPacketShowsEveryValue(win, 'folded');
  const ticked = Array.from(win.document.querySelectorAll('#printPacket .box.on')).map((box) => box.textContent);
  ok(ticked.some((text) => text.includes('Calcified nodule(s) or granuloma')), 'a folded X-ray finding prints ticked');
});

test('a long continuation runs over several pages without losing text', (win) => {
  win.fillTestData();
  const paragraphs = [];
  for (let i = 1; i <= 180; i++) paragraphs.push('Paragraph ' + i + ': fictitious continuation text for the print test.');
  const long = paragraphs.join('\n') + '\n' + 'Unbroken'.repeat(3000);
  setFields(win, { 'additional.text': long, 'applicant.aNumber': '' });
  const count = win.preparePrintPacket();
  checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', '');
  const additional = Array.from(win.document.querySelectorAll('#printPacket .pcell'))
    .filter((cell) => cell.querySelector('.pk').textContent.startsWith('Continuation of any section'))
    .map((cell) => cell.querySelector('.pv').textContent);
  eq(additional.join('').length, long.length, 'continuation text length');
  eq(additional.join(''), long);
  ok(additional.length >= 3, 'split across pages');
  const wide = Array.from(win.document.querySelectorAll('#printPacket .ptext')).filter((v) => v.scrollWidth > v.clientWidth + 1);
  eq(wide.length, 0, 'an unbroken word breaks inside its cell');
});

// Prose of exactly the given length, in paragraphs of about 600 characters.
function prose(length) {
  const sentence = 'Fictitious continuation text for timing the print packet, one word after another. ';
  const paragraph = sentence.repeat(7).trimEnd() + '\n';
  return paragraph.repeat(Math.ceil(length / paragraph.length)).slice(0, length);
}

test('long texts go into the packet in linear time, whole', (win) => {
  win.fillTestData();
  for (const [length, limitMs] of [[200000, 3000], [2000000, 30000]]) {
    const text = prose(length);
    setFields(win, { 'additional.text': text });
    const started = win.performance.now();
    const count = win.preparePrintPacket();
    const ms = win.performance.now() - started;
    note('packet with ' + length + ' characters of prose: ' + count + ' sheets in ' + Math.round(ms) + ' ms');
    ok(ms < limitMs, length + ' characters took ' + Math.round(ms) + ' ms');
    const placed = Array.from(win.document.querySelectorAll('#printPacket .pcell'))
      .filter((cell) => cell.querySelector('.pk').textContent.startsWith('Continuation of any section'))
      .map((cell) => cell.querySelector('.pv').textContent).join('');
    ok(placed === text, length + ' characters placed whole: ' + placed.length);
    checkSheets(win, count, 'TESTPATIENT, Fictitia Sample', 'A-000-000-000');
  }
});

test('patientName gives the names a printed file is named after, family name first', (win) => {
  win.newRecord();
  eq(win.patientName(), '', 'a new form');
  const set = (name, value) => { win.document.querySelector('[name="' + name + '"]').value = value; };
  set('applicant.givenName', '  Thi ');
  eq(win.patientName(), 'Thi', 'the given name alone');
  set('applicant.familyName', 'Nguyen');
  set('applicant.middleName', 'Lan');
  eq(win.patientName(), 'Nguyen Thi Lan');
});

test('preparing the packet twice gives the same packet; printing returns to the form', (win) => {
  win.fillTestData();
  const first = win.preparePrintPacket();
  const html = win.document.getElementById('printPacket').innerHTML;
  eq(win.preparePrintPacket(), first);
  eq(win.document.getElementById('printPacket').innerHTML, html);
  eq(win.document.activeElement.id, 'packetBack', 'keyboard focus on the way back');
  win.closePrintPacket();
  const field = win.document.querySelector('[name="findings.tb.igraDate"]');
  field.focus();
  win.preparePrintPacket();
  win.preparePrintPacket();
  win.closePrintPacket();
  eq(win.document.activeElement, field, 'focus back on the field that had it');
  const tool = win.document.querySelector('.toolbar a[href="tolv:preview"]');
  tool.focus();
  win.preparePrintPacket();
  win.document.getElementById('packetBack').click();
  eq(win.document.activeElement, tool, 'focus back on the command that asked for the packet');
  field.focus();
  win.preparePrintPacket();
  win.dispatchEvent(new win.Event('afterprint'));
  return new Promise((resolve) => setTimeout(resolve, 50)).then(() => {
    ok(!win.document.body.classList.contains('packet-mode'), 'back to the editing view');
    ok(win.getComputedStyle(win.document.getElementById('editor')).display !== 'none', 'form visible');
    ok(win.document.body.classList.contains('has-packet'), 'packet still printable');
    eq(win.document.activeElement, field, 'focus back in the form, on its field');
    win.fillTestData();
    eq(win.document.getElementById('printPacket').childElementCount, 0, 'a changed form drops the stale packet');
  });
});

// ----------------------------------------------------------------------------------------------
// The page itself

test('every field has a label and every section is a fieldset with a legend', (win) => {
  for (const control of controls(win)) {
    if (control.type === 'radio') {
      const group = control.closest('fieldset');
      ok(group && group.querySelector('legend').textContent.trim(), control.name + ' group has a legend');
    }
    ok(control.labels.length > 0 && control.labels[0].textContent.trim() !== '', control.name + ' has a label');
  }
  const legends = Array.from(win.document.querySelectorAll('#form > fieldset.section > legend'), (l) => l.textContent.trim());
  eq(legends.map((l) => l.split('.')[0]), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11']);
});

test('toolbar reaches every host command with a keyboard-reachable link', (win) => {
  // About and Fill Test Data live in the menus only.
  const words = ['new', 'open', 'save', 'save-as', 'print', 'preview', 'defaults-apply', 'defaults-save'];
  const links = Array.from(win.document.querySelectorAll('.toolbar a[href^="tolv:"]'));
  eq(links.map((a) => a.getAttribute('href').replace(/^tolv:/, '')).sort(), words.slice().sort());
  ok(links.every((a) => a.tabIndex === 0 && a.textContent.trim() !== ''), 'focusable, with text');
  ok(links.every((a) => a.getAttribute('role') === 'button'), 'buttons to assistive technology');
  // The defaults are named as the Tools menu names them.
  const text = (word) => win.document.querySelector('.toolbar a[href="tolv:' + word + '"]').textContent.toLowerCase();
  eq([text('defaults-apply'), text('defaults-save')], ['apply civil surgeon defaults', 'save civil surgeon defaults']);
});

test('the toolbar is one row in a window 1024 px wide', (win) => {
  const toolbar = win.document.querySelector('.toolbar');
  const items = Array.from(toolbar.children).filter((c) => c.getBoundingClientRect().width > 0);
  const style = win.getComputedStyle(toolbar);
  const gaps = parseFloat(style.columnGap) * (items.length - 1);
  const needed = items.reduce((sum, item) => sum + item.getBoundingClientRect().width, 0) + gaps
    + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  // 1024 px less a scroll bar.
  ok(needed <= 1024 - 16, 'the toolbar needs ' + Math.round(needed) + ' px');
  const tools = Array.from(toolbar.querySelectorAll('.tool'));
  eq(new Set(tools.map((tool) => Math.round(tool.getBoundingClientRect().top))).size, 1, 'one row here');
});

test('at start the focus is in the first field; Tab stops only where something is seen', async (win) => {
  eq(focusAtStart, 'applicant.familyName', 'focus at start');
  const doc = win.document;
  const stops = [];
  const record = (event) => stops.push(event.target);
  doc.addEventListener('focus', record, true);
  try {
    doc.querySelector('.toolbar a.tool').focus();
    await pressKeys('\t'.repeat(90));
  } finally {
    doc.removeEventListener('focus', record, true);
  }
  ok(stops.length >= 90, 'Tab moved the focus ' + stops.length + ' times');
  const unseen = stops.filter((stop) => {
    const box = stop.getBoundingClientRect();
    return box.width < 4 || box.height < 4 || win.getComputedStyle(stop).visibility !== 'visible'
      || win.getComputedStyle(stop).opacity === '0';
  }).map((stop) => stop.name || stop.id || stop.tagName);
  eq(unseen, [], 'stops that cannot be seen');
  win.scrollTo(0, 0);
});

test('every checkbox has the same, normal size', (win) => {
  const sizes = new Set(Array.from(win.document.querySelectorAll('#form input[type="checkbox"]'))
    .filter((box) => box.getBoundingClientRect().width > 0)
    .map((box) => Math.round(box.getBoundingClientRect().width) + 'x' + Math.round(box.getBoundingClientRect().height)));
  eq(sizes.size, 1, 'checkbox sizes: ' + Array.from(sizes).join(', '));
  const [width, height] = Array.from(sizes)[0].split('x').map(Number);
  ok(width >= 12 && height >= 12, 'checkboxes of ' + width + 'x' + height + ' px');
});

test('toolbar commands work with Space as buttons do, by the same command link', (win) => {
  const doc = win.document;
  const followed = [];
  // Stands in for the host, which cancels the navigation.
  const catcher = (event) => {
    const link = event.target.closest && event.target.closest('a[href^="tolv:"]');
    if (link) {
      followed.push(link.href);
      event.preventDefault();
    }
  };
  doc.addEventListener('click', catcher, true);
  try {
    for (const link of doc.querySelectorAll('.toolbar a.tool')) {
      link.focus();
      const down = new win.KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true });
      link.dispatchEvent(down);
      ok(down.defaultPrevented, link.textContent + ': Space does not scroll the page');
      link.dispatchEvent(new win.KeyboardEvent('keyup', { key: ' ', bubbles: true, cancelable: true }));
      link.dispatchEvent(new win.KeyboardEvent('keyup', { key: 'a', bubbles: true, cancelable: true }));
    }
  } finally {
    doc.removeEventListener('click', catcher, true);
  }
  eq(followed, Array.from(doc.querySelectorAll('.toolbar a.tool'), (a) => 'tolv:' + a.getAttribute('href').slice(5)));
});

test('dose fields grow as doses are entered; all five stay in the record', (win) => {
  const shown = (key) => Array.from(win.document.querySelectorAll('[data-vaccine="' + key + '"] .dose'))
    .filter((cell) => !cell.hidden && cell.getBoundingClientRect().height > 0).length;
  for (const vaccine of TolvFields.VACCINES) eq(shown(vaccine.key), 1, vaccine.key + ' on a blank form');
  const date = win.document.querySelector('[name="vaccination.polio.dose1.date"]');
  date.value = '1991-01-01';
  date.dispatchEvent(new win.Event('input', { bubbles: true }));
  eq(shown('polio'), 2, 'typing a dose shows the next one');
  win.fillTestData();
  win.document.getElementById('notDueToggle').click();
  eq([shown('dtp'), shown('polio'), shown('mmr'), shown('hib')], [5, 5, 3, 1], 'after loading the test data');
  setFields(win, { 'vaccination.hib.dose4.date': '2026-01-01' });
  eq(shown('hib'), 5, 'a later dose shows the ones before it');
  win.newRecord();
  eq(shown('dtp'), 1, 'a new record starts short again');
  ok('vaccination.dtp.dose5.source' in fieldsOf(win), 'hidden doses are still fields of the record');
});

// Wholly in the window: below the sticky toolbar and above the bottom edge.
function wholyShown(win, control) {
  const box = control.getBoundingClientRect();
  const toolbar = win.document.querySelector('.toolbar').getBoundingClientRect();
  return box.top >= toolbar.bottom - 0.5 && box.bottom <= win.innerHeight + 0.5;
}

test('a hint in the still-missing list leads the keyboard to the field it names, wholly in view', (win) => {
  const doc = win.document;
  setFields(win, Object.assign({ 'findings.tb.igraResult': 'positive' }, ADULT));
  doc.getElementById('missingTool').click();
  const cases = [
    // [rule, the field it leads to]
    ['test.chestXray', 'findings.tb.cxrResult'],
    ['vaccine.mmr', 'vaccination.mmr.dose1.date'],
    ['consistency.tbResultWithoutClass', 'findings.tb.igraResult'],
  ];
  for (const [rule, name] of cases) {
    win.scrollTo(0, 0);
    const link = doc.querySelector('#missingList a[data-rule="' + rule + '"]');
    ok(link, rule + ' listed');
    eq(link.dataset.field, name, rule + ' names its field');
    link.click();
    eq(doc.activeElement && doc.activeElement.name, name, rule + ': the keyboard is in the field');
    ok(wholyShown(win, doc.activeElement), rule + ': the field is in view');
  }
  // A dose already given: the first empty one.
  setFields(win, { 'vaccination.mmr.dose1.date': '1992-05-01' });
  eq(doc.querySelector('#missingList a[data-rule="vaccine.mmr"]').dataset.field, 'vaccination.mmr.dose2.date');
  doc.getElementById('missingClose').click();
  win.scrollTo(0, 0);
});

test('a focused control is never cut off by the window\'s bottom edge', async (win) => {
  const doc = win.document;
  const stops = Array.from(doc.querySelectorAll('#form input, #form select, #form textarea'))
    .filter((c) => c.getBoundingClientRect().height > 0);
  const cut = [];
  for (let i = 1; i < stops.length; i += 7) {
    const control = stops[i];
    const box = control.getBoundingClientRect();
    // Half of it below the bottom edge, as Tab from above may leave it.
    win.scrollTo(0, box.top + win.scrollY - win.innerHeight + box.height / 2);
    control.focus();
    if (!wholyShown(win, control)) cut.push(control.name);
  }
  eq(cut, [], 'focused controls cut off at the bottom');
  // By a real Tab, too: the next stop half below the edge.
  const [first, second] = [stops[0], stops[1]];
  first.focus();
  const box = second.getBoundingClientRect();
  win.scrollTo(0, box.top + win.scrollY - win.innerHeight + box.height / 2);
  await pressKeys('\t');
  eq(doc.activeElement, second, 'Tab went to the next field');
  ok(wholyShown(win, second), 'Tab shows the whole field');
  win.scrollTo(0, 0);
});

test('"Still missing" brings its open list back into view instead of closing it unseen', (win) => {
  const doc = win.document;
  const panel = doc.getElementById('missingPanel');
  const tool = doc.getElementById('missingTool');
  if (!panel.hidden) doc.getElementById('missingClose').click();
  tool.click();
  ok(!panel.hidden, 'opened');
  win.scrollTo(0, doc.documentElement.scrollHeight);
  ok(panel.getBoundingClientRect().bottom < 0, 'the list is scrolled away');
  tool.click();
  ok(!panel.hidden, 'still open');
  ok(panel.getBoundingClientRect().bottom > doc.querySelector('.toolbar').getBoundingClientRect().bottom
    && panel.getBoundingClientRect().top < win.innerHeight, 'brought into view');
  eq(doc.activeElement, doc.getElementById('missingTitle'), 'the keyboard is at the list');
  tool.click();
  ok(panel.hidden, 'in view, the button closes it');
  win.scrollTo(0, 0);
});

test('the sticky toolbar never hides the field that gets focus', (win) => {
  const doc = win.document;
  const toolbar = doc.querySelector('.toolbar');
  eq(win.getComputedStyle(toolbar).position, 'sticky');
  const padding = parseFloat(win.getComputedStyle(doc.documentElement).scrollPaddingTop);
  ok(padding >= toolbar.getBoundingClientRect().height, 'scroll padding ' + padding + ' covers the toolbar');
  const stops = Array.from(doc.querySelectorAll('#form input, #form select, #form textarea'))
    .filter((c) => c.getBoundingClientRect().height > 0);
  const hidden = [];
  for (let i = stops.length - 1; i >= 0; i -= 7) {
    const control = stops[i];
    // As after Shift+Tab from further down: the control sits just under the toolbar.
    win.scrollTo(0, control.getBoundingClientRect().top + win.scrollY - 8);
    control.focus();
    if (control.getBoundingClientRect().top < toolbar.getBoundingClientRect().bottom - 0.5) hidden.push(control.name);
    // Its group's heading too, where the window has room for both.
    const group = control.closest('fieldset.group, fieldset.vaccine, fieldset.choice, fieldset.checklist');
    const legend = group && group.querySelector(':scope > legend');
    if (legend && control.getBoundingClientRect().bottom - legend.getBoundingClientRect().top + 8
        <= win.innerHeight - toolbar.getBoundingClientRect().bottom
        && legend.getBoundingClientRect().top < toolbar.getBoundingClientRect().bottom - 0.5) hidden.push(control.name + ' heading');
  }
  eq(hidden, [], 'focused controls under the toolbar');
  win.scrollTo(0, 0);
});

// ----------------------------------------------------------------------------------------------
// Records saved before this page's second round of fields

test('records saved by the earlier page open unchanged and save back every field', (win) => {
  const names = new Set(controls(win).map((c) => c.name));
  for (const [which, text] of Object.entries(SAVED_RECORDS)) {
    const old = JSON.parse(text);
    win.loadRecord(text);
    const saved = JSON.parse(win.collectRecord());
    eq([saved.format, saved.version, saved.edition], [old.format, old.version, old.edition], which + ' envelope');
    for (const [name, value] of Object.entries(old.fields)) {
      ok(names.has(name), which + ': ' + name + ' is still a field of the page');
      eq(saved.fields[name], value, which + ': ' + name);
    }
    const added = Object.keys(saved.fields).filter((name) => !(name in old.fields));
    eq(added.filter((name) => !isEmpty(saved.fields[name])), [], which + ': new fields start empty');
    const again = win.collectRecord();
    win.newRecord();
    win.loadRecord(again);
    eq(win.collectRecord(), again, which + ': saved again unchanged');
  }
  win.loadRecord(SAVED_RECORDS.olderChoices);
  ok(hintIds(win).includes('consistency.tbClassBDetail'), 'an old B3 class is loaded and questioned');
  // The X-ray findings that joined two now apart show only while ticked, and are questioned.
  const earlier = Array.from(win.document.querySelectorAll('label.earlier'));
  win.loadRecord(SAVED_RECORDS.secondRoundChoices);
  eq(earlier.map((label) => label.getBoundingClientRect().height > 0), [true, true], 'ticked earlier findings are shown');
  ok(hintIds(win).includes('consistency.cxrFindings'), 'and questioned');
  win.preparePrintPacket();
  ok(win.document.getElementById('printPacket').textContent.includes('Pleural thickening (earlier choice'), 'and printed');
  win.newRecord();
  eq(earlier.map((label) => label.getBoundingClientRect().height > 0), [false, false], 'unticked they are not');
  win.preparePrintPacket();
  ok(!win.document.getElementById('printPacket').textContent.includes('earlier choice'), 'nor printed');
});

test('exchange buffer is a textarea out of layout; toasts go to a polite live region', (win) => {
  const buffer = win.document.getElementById('nativeBuffer');
  eq(buffer.tagName, 'TEXTAREA');
  eq(win.getComputedStyle(buffer).display, 'none');
  eq(buffer.getBoundingClientRect().height, 0);
  win.showToast('Patient record saved.');
  const toast = win.document.getElementById('toast');
  eq([toast.getAttribute('role'), toast.getAttribute('aria-live'), toast.textContent],
    ['status', 'polite', 'Patient record saved.']);
});

test('strict content security policy and nothing inline for it to block', (win) => {
  const doc = win.document;
  const policy = doc.querySelector('meta[http-equiv="Content-Security-Policy"]').content;
  ok(/default-src 'none'/.test(policy) && /script-src 'self'/.test(policy) && /style-src 'self'/.test(policy), policy);
  ok(!/unsafe|https?:|\*/.test(policy), 'no loosening: ' + policy);
  eq(doc.querySelectorAll('script:not([src]), style, [style]').length, 0, 'inline scripts or styles');
  const handlers = Array.from(doc.querySelectorAll('*')).filter((el) => Array.from(el.attributes).some((a) => /^on/i.test(a.name)));
  eq(handlers.length, 0, 'inline event handlers');
  for (const el of doc.querySelectorAll('[src], link[href]')) {
    ok(!/^[a-z]+:/i.test(el.getAttribute('src') || el.getAttribute('href')), 'only the page\'s own files');
  }
});

// ----------------------------------------------------------------------------------------------
// Fewer keys: parts that cannot apply fold away, one step for the classifications, the country

const ALL_PARTS = ['interpreter', 'preparer', 'referral', 'xrayFindings'];
// Over the test data: what folds every part (English, no preparer, nothing that calls for a
// referral, no X-ray) while each of them still holds values.
const FOLDING_ALL = { 'statement.language': 'english', 'statement.preparer': false, 'referral.to': 'none',
  'findings.tb.referralDate': '', 'findings.tb.cxrDate': '', 'findings.tb.cxrResult': '' };

function folded(win) {
  return Array.from(win.document.querySelectorAll('[data-collapsible].collapsed'), (part) => part.dataset.collapsible);
}

function partBar(win, part) {
  return win.document.querySelector('[data-collapsible="' + part + '"] > .collapse-bar');
}

test('parts that cannot apply fold, and open once something calls for them', (win) => {
  const english = { 'statement.language': 'english' };
  const but = (...parts) => ALL_PARTS.filter((part) => !parts.includes(part));
  const cases = [
    // [what, values over a new form, parts folded]
    ['a new form', {}, ['referral', 'xrayFindings']],
    ['English', english, ALL_PARTS],
    ['English and a preparer', { ...english, 'statement.preparer': true }, but('preparer')],
    ['an interpreter', { 'statement.language': 'interpreter' }, ['referral', 'xrayFindings']],
    ['a positive IGRA alone', { ...english, 'findings.tb.igraResult': 'positive' }, ALL_PARTS],
    ['signs of tuberculosis', { ...english, 'findings.tb.symptoms': 'present' }, but('referral')],
    ['known HIV infection', { ...english, 'findings.tb.hiv': 'known' }, but('referral')],
    ['Class A tuberculosis', { ...english, 'findings.tb.class': 'A' }, but('referral')],
    ['extrapulmonary tuberculosis', { ...english, 'findings.tb.class': 'B', 'findings.tb.classB': 'B1extrapulmonary' }, but('referral')],
    ['latent tuberculosis (B2)', { ...english, 'findings.tb.class': 'B', 'findings.tb.classB': 'B2' }, ALL_PARTS],
    ['suspected Hansen\'s disease', { ...english, 'findings.hansens.suspected': true }, but('referral')],
    ['Class A Hansen\'s disease', { ...english, 'findings.hansens.class': 'A' }, but('referral')],
    ['a referral finding ticked, no X-ray', { ...english, 'findings.tb.cxr.cavity': true }, but('referral')],
    ['a finding needing no referral ticked', { ...english, 'findings.tb.cxr.granuloma': true }, ALL_PARTS],
    ['a referral to a specialist', { ...english, 'referral.to': 'specialist' }, but('referral')],
    ['"No referral" chosen', { ...english, 'referral.to': 'none' }, ALL_PARTS],
    ['a date of referral in section 9', { ...english, 'findings.tb.referralDate': '2026-02-11' }, but('referral')],
    ['an X-ray suggesting tuberculosis', { ...english, 'findings.tb.cxrResult': 'suggestsTb' }, ['interpreter', 'preparer']],
    ['a normal X-ray', { ...english, 'findings.tb.cxrResult': 'normal' }, but('xrayFindings')],
    ['an X-ray date only', { ...english, 'findings.tb.cxrDate': '2026-02-12' }, but('xrayFindings')],
    ['X-ray not required', { ...english, 'findings.tb.cxrResult': 'notRequired' }, ALL_PARTS],
  ];
  for (const [what, values, expected] of cases) {
    win.newRecord();
    setFields(win, values);
    eq(folded(win), expected, what);
    eq(ALL_PARTS.filter((part) => !partBar(win, part).hidden), expected, what + ': the bars shown');
    for (const part of expected) eq(partBar(win, part).getAttribute('aria-expanded'), 'false', what + ': ' + part);
  }
  win.newRecord();
  setFields(win, { 'statement.language': 'interpreter' });
  setFields(win, english);
  eq(folded(win), ALL_PARTS, 'choosing English after the interpreter folds');
});

test('Tab passes a folded part at one stop, and Space there opens it until the next record', async (win) => {
  const doc = win.document;
  const field = (name) => doc.querySelector('[name="' + name + '"]');
  setFields(win, { 'statement.language': 'english' });
  const stops = [];
  const record = (event) => stops.push(event.target.classList.contains('collapse-bar')
    ? 'bar ' + event.target.parentElement.dataset.collapsible : event.target.name || event.target.id);
  doc.addEventListener('focus', record, true);
  try {
    field('statement.signatureDate').focus();
    await pressKeys('\t\t\t');
    field('surgeon.signatureDate').focus();
    await pressKeys('\t\t\t');
    field('findings.tb.cxrResult').focus();
    await pressKeys('\t\t');
  } finally {
    doc.removeEventListener('focus', record, true);
  }
  eq(stops, ['statement.signatureDate', 'bar interpreter', 'bar preparer', 'identification.type',
    'surgeon.signatureDate', 'bar referral', 'classNoneAll', 'findings.tb.symptoms',
    'findings.tb.cxrResult', 'bar xrayFindings', 'findings.tb.class']);
  partBar(win, 'interpreter').focus();
  await pressKeys(' \t');
  eq(doc.activeElement.name, 'interpreter.familyName', 'opened, the part\'s first field is the next stop');
  eq([folded(win), partBar(win, 'interpreter').getAttribute('aria-expanded')], [['preparer', 'referral', 'xrayFindings'], 'true']);
  setFields(win, { 'statement.phoneDaytime': '555-0100' });
  eq(folded(win), ['preparer', 'referral', 'xrayFindings'], 'stays open while the form changes');
  partBar(win, 'interpreter').click();
  eq(folded(win), ALL_PARTS, 'folded again by hand');
  partBar(win, 'referral').click();
  win.newRecord();
  setFields(win, { 'statement.language': 'english' });
  eq(folded(win), ALL_PARTS, 'a new record folds what was opened by hand');
});

test('a part holding the focus does not fold under it', (win) => {
  const doc = win.document;
  setFields(win, { 'statement.language': 'interpreter' });
  const inside = doc.querySelector('[name="interpreter.familyName"]');
  inside.focus();
  const english = doc.querySelector('[name="statement.language"][value="english"]');
  english.checked = true;
  english.dispatchEvent(new win.Event('change', { bubbles: true }));
  eq(doc.activeElement, inside, 'the focus stays where it was');
  ok(!folded(win).includes('interpreter'), 'open while the focus is in it');
  english.focus();
  english.dispatchEvent(new win.Event('change', { bubbles: true }));
  ok(folded(win).includes('interpreter'), 'folded once the focus left');
});

test('a folded part keeps what it holds: folding changes no value, and the record round-trips', (win) => {
  win.fillTestData();
  const before = fieldsOf(win);
  setFields(win, FOLDING_ALL);
  eq(folded(win), ALL_PARTS);
  eq(fieldsOf(win), Object.assign({}, before, FOLDING_ALL), 'only the values set changed');
  const text = win.collectRecord();
  win.newRecord();
  win.loadRecord(text);
  eq(folded(win), ALL_PARTS, 'folded after Open');
  eq(win.collectRecord(), text, 'saved back unchanged');
  const held = (part) => partBar(win, part).querySelector('.collapse-held').textContent;
  const interpreterValues = Object.keys(before).filter((name) => name.startsWith('interpreter.') && !isEmpty(before[name]));
  eq(held('interpreter'), ' Holds ' + interpreterValues.length + ' entries, kept and printed.', 'the bar says what it keeps');
  eq(held('xrayFindings'), ' Holds 2 entries, kept and printed.');
  win.newRecord();
  setFields(win, { 'statement.language': 'english' });
  eq(held('interpreter'), '', 'an empty part says nothing of entries');
});

test('a missing field in a folded part opens it when its link is followed', (win) => {
  // Required only with a referral; here the referral is chosen and the part opened, then
  // "No referral" leaves the fields behind a folded bar while the list still names them.
  setFields(win, { 'statement.language': 'english', 'referral.to': 'specialist' });
  TolvMissing.renderMissing();
  setFields(win, { 'referral.to': 'none' });
  ok(folded(win).includes('referral'), 'folded');
  const link = win.document.querySelector('#missingList a[data-field="referral.name"]');
  ok(link, 'the list names the field');
  link.click();
  eq(win.document.activeElement.name, 'referral.name', 'focus in the field');
  ok(!folded(win).includes('referral'), 'the part is open');
});

test('one button sets every classification still empty to "No Class A or B" and keeps those chosen', (win) => {
  setFields(win, Object.assign({}, ADULT, { 'findings.syphilis.class': 'B', 'findings.mental.class': 'A' }));
  const button = win.document.getElementById('classNoneAll');
  ok(button.tabIndex >= 0 && !button.disabled && button.getClientRects().length > 0, 'a Tab stop');
  const classes = () => ['tb', 'syphilis', 'gonorrhea', 'hansens', 'mental', 'substance']
    .map((key) => fieldsOf(win)['findings.' + key + '.class']);
  hostCommandsSent.length = 0;
  button.click();
  eq(classes(), ['none', 'B', 'none', 'none', 'A', 'none']);
  ok(hostCommandsSent.includes('changed'), 'the host hears of the change');
  ok(!hintIds(win).includes('required.findings'), 'no classification is missing');
  button.click();
  eq(classes(), ['none', 'B', 'none', 'none', 'A', 'none'], 'a second press changes nothing');
});

test('the applicant\'s U.S. address gets its country, never over one given, and no other address does', async (win) => {
  const doc = win.document;
  const field = (name) => doc.querySelector('[name="' + name + '"]');
  const countries = () => ['applicant', 'interpreter', 'preparer'].map((who) => fieldsOf(win)[who + '.address.country']);
  const US = 'United States';
  const cases = [
    // [what, values before, field typed in, text, countries after: applicant, interpreter, preparer]
    ['a state', {}, 'applicant.address.state', 'NY', [US, '', '']],
    ['a ZIP code', {}, 'applicant.address.zip', '10001', [US, '', '']],
    ['a country given', { 'applicant.address.country': 'Mexico' }, 'applicant.address.state', 'NY', ['Mexico', '', '']],
    ['a province given', { 'applicant.address.province': 'Ontario' }, 'applicant.address.zip', '1', ['', '', '']],
    ['a postal code given', { 'applicant.address.postalCode': 'K1A 0B1' }, 'applicant.address.state', 'ON', ['', '', '']],
    ['the city', {}, 'applicant.address.city', 'Anytown', ['', '', '']],
    ['a state erased', {}, 'applicant.address.state', '', ['', '', '']],
    ['the interpreter\'s state', {}, 'interpreter.address.state', 'NY', ['', '', '']],
    ['the preparer\'s ZIP code', {}, 'preparer.address.zip', '10001', ['', '', '']],
  ];
  for (const [what, values, name, text, expected] of cases) {
    win.newRecord();
    setFields(win, values);
    field(name).value = text;
    field(name).dispatchEvent(new win.Event('input', { bubbles: true }));
    eq(countries(), expected, what);
  }
  win.newRecord();
  const opened = recordText({ 'applicant.address.state': 'NY', 'applicant.address.zip': '10001' });
  win.loadRecord(opened);
  eq(countries(), ['', '', ''], 'Open fills in nothing');
  eq(JSON.parse(win.collectRecord()).fields['applicant.address.country'], '', 'and saves back nothing');
  // Typed for real: the country is there at once, and Tab passes by it and the foreign fields.
  win.newRecord();
  field('applicant.address.state').focus();
  await pressKeys('NY\t10001\t');
  eq([doc.activeElement.name, field('applicant.address.country').value], ['applicant.sex', US]);
});

// Whether Tab stops at the control: in the Tab order and laid out.
function tabStopped(control) {
  return control.tabIndex >= 0 && !control.disabled && control.getClientRects().length > 0;
}

test('Tab passes by single fields that cannot apply yet, never by one the user filled', (win) => {
  const control = (name) => win.document.querySelector('[name="' + name + '"]');
  const cases = [
    // [what, values (over ADULT), field, Tab stops there]
    ['province of a U.S. address', { 'applicant.address.state': 'TX' }, 'applicant.address.province', false],
    ['province of an address without state or ZIP', {}, 'applicant.address.province', true],
    ['province typed into a U.S. address', { 'applicant.address.zip': '78701', 'applicant.address.province': 'X' },
      'applicant.address.province', true],
    ['country filled in for a U.S. address', { 'applicant.address.state': 'TX', 'applicant.address.country': 'United States' },
      'applicant.address.country', false],
    ['another country with a state', { 'applicant.address.state': 'TX', 'applicant.address.country': 'Mexico' },
      'applicant.address.country', true],
    ['interpreter language with English', { 'statement.language': 'english' }, 'statement.interpreterLanguage', false],
    ['interpreter language with an interpreter', { 'statement.language': 'interpreter' }, 'statement.interpreterLanguage', true],
    ['skin test for an adult', {}, 'findings.tb.tstMm', false],
    ['skin test for a child of 13 months', CHILD_OF_13_MONTHS, 'findings.tb.tstMm', true],
    ['skin test while the age is unknown', { 'applicant.dateOfBirth': '' }, 'findings.tb.tstDate', true],
    ['X-ray date after a negative IGRA', { 'findings.tb.igraResult': 'negative' }, 'findings.tb.cxrDate', false],
    ['X-ray date after a positive IGRA', { 'findings.tb.igraResult': 'positive' }, 'findings.tb.cxrDate', true],
    ['Class B detail without Class B', { 'findings.tb.class': 'none' }, 'findings.tb.classB', false],
    ['Class B detail with Class B', { 'findings.tb.class': 'B' }, 'findings.tb.classB', true],
    ['syphilis confirmation after a nonreactive screen', { 'findings.syphilis.screenResult': 'nonreactive' },
      'findings.syphilis.confirmDate', false],
    ['syphilis confirmation after a reactive screen', { 'findings.syphilis.screenResult': 'reactive' },
      'findings.syphilis.confirmDate', true],
    ['gonorrhea treatment, test negative', { 'findings.gonorrhea.result': 'negative' }, 'findings.gonorrhea.treatment', false],
    ['gonorrhea treatment, test positive', { 'findings.gonorrhea.result': 'positive' }, 'findings.gonorrhea.treatment', true],
    ['source of a dose without a date', {}, 'vaccination.mmr.dose1.source', false],
    ['source of a dose with a date', { 'vaccination.mmr.dose1.date': '1991-04-15' }, 'vaccination.mmr.dose1.source', true],
    ['polio type of a dose without a date', {}, 'vaccination.polio.dose1.type', false],
    ['polio type of a dose with a date', { 'vaccination.polio.dose1.date': '1990-06-15' }, 'vaccination.polio.dose1.type', true],
  ];
  for (const [what, values, name, stops] of cases) {
    win.newRecord();
    setFields(win, Object.assign({}, ADULT, values));
    eq(tabStopped(control(name)), stops, what);
  }
  // Skipping never changes a value: the fields hold what they held.
  win.newRecord();
  setFields(win, Object.assign({}, ADULT, { 'findings.tb.tstMm': '3', 'findings.tb.class': 'B', 'findings.tb.classB': 'B2' }));
  setFields(win, { 'findings.tb.class': 'none' });
  eq([fieldsOf(win)['findings.tb.tstMm'], fieldsOf(win)['findings.tb.classB']], ['3', 'B2'], 'values kept');
  ok(tabStopped(control('findings.tb.tstMm')) && tabStopped(control('findings.tb.classB')), 'filled fields stay Tab stops');
});

test('Tab passes by the civil surgeon\'s details from the clinic defaults until the user asks to change them', (win) => {
  const doc = win.document;
  const control = (name) => doc.querySelector('[name="' + name + '"]');
  const edit = doc.getElementById('surgeonEdit');
  ok(edit.hidden, 'no button while the details are empty');
  ok(tabStopped(control('surgeon.familyName')), 'an empty detail is a Tab stop');
  win.applyPartial(JSON.stringify({ format: 'praxora-tolv-fields', version: 1, prefix: 'surgeon.',
    fields: { 'surgeon.familyName': 'Okafor', 'surgeon.licenseNumber': 'M1234' } }));
  eq(['surgeon.familyName', 'surgeon.licenseNumber', 'surgeon.givenName', 'surgeon.signatureDate']
    .map((name) => tabStopped(control(name))), [false, false, true, true], 'filled ones passed, the others and the date not');
  ok(!edit.hidden && tabStopped(edit), 'one Tab stop to change them');
  ok(control('surgeon.familyName').getClientRects().length > 0, 'still in view');
  edit.click();
  ok(tabStopped(control('surgeon.familyName')), 'back in the Tab order');
  edit.click();
  ok(!tabStopped(control('surgeon.familyName')), 'and out again');
  // A link of the missing list, or a restore, reaches a passed-by detail: it joins the Tab order.
  TolvShortcuts.reveal(control('surgeon.licenseNumber'));
  ok(tabStopped(control('surgeon.licenseNumber')), 'revealed');
  win.newRecord();
  win.applyPartial(JSON.stringify({ format: 'praxora-tolv-fields', version: 1, prefix: 'surgeon.',
    fields: { 'surgeon.familyName': 'Okafor' } }));
  ok(!tabStopped(control('surgeon.familyName')), 'a new record passes them by again');
});

test('vaccine rows not routine at the age fold while they hold only a blanket waiver', (win) => {
  const doc = win.document;
  const row = (key) => doc.querySelector('fieldset.vaccine[data-vaccine="' + key + '"]');
  const foldedRows = () => Array.from(doc.querySelectorAll('fieldset.vaccine.not-due'), (r) => r.dataset.vaccine);
  const toggle = doc.getElementById('notDueToggle');
  const notDue = ['dtp', 'hib', 'hepatitisA', 'rotavirus', 'meningococcal', 'pneumococcal'];
  eq(foldedRows(), [], 'nothing folds while the age is unknown');
  ok(toggle.hidden, 'and there is nothing to show');
  setFields(win, ADULT);
  eq(foldedRows(), notDue, 'an adult in winter');
  ok(!row('dtp').querySelector('[name]').getClientRects().length, 'a folded row is out of sight and out of the Tab order');
  ok(row('dtp').querySelector('legend').getClientRects().length > 0, 'its heading stays');
  const mark = doc.querySelector('[data-mark-waiver="notAgeAppropriate"]');
  ok(mark.compareDocumentPosition(row('dtp')) & win.Node.DOCUMENT_POSITION_FOLLOWING, 'the Mark button comes before the rows');
  mark.click();
  eq(notDue.map((key) => fieldsOf(win)['vaccination.' + key + '.waiver']), notDue.map(() => 'notAgeAppropriate'), 'marked');
  eq(foldedRows(), notDue, 'marked rows stay folded');
  setFields(win, { 'vaccination.hib.dose1.date': '1991-01-01' });
  eq(foldedRows(), notDue.filter((key) => key !== 'hib'), 'a row with a dose opens');
  setFields(win, { 'vaccination.hib.dose1.date': '', 'vaccination.dtp.waiver': 'contraindication' });
  ok(!foldedRows().includes('dtp'), 'a row with another waiver stays open');
  ok(!toggle.hidden && tabStopped(toggle), 'one Tab stop shows the folded rows');
  toggle.click();
  eq(foldedRows(), [], 'shown');
  toggle.click();
  ok(foldedRows().includes('hib'), 'folded again');
  TolvShortcuts.reveal(row('rotavirus').querySelector('[name$=".waiver"]'));
  eq(foldedRows(), [], 'a link to a folded row shows the rows');
  win.newRecord();
  setFields(win, { 'applicant.dateOfBirth': '2023-01-01', 'summary.examDate': '2026-02-10' });
  ok(!foldedRows().includes('dtp') && foldedRows().includes('tdTdap'), 'a child of 3 keeps DTaP and folds Td');
});

test('Enter in a field goes on past the rest of its group; in a long text it is a new line', async (win) => {
  const doc = win.document;
  const control = (name) => doc.querySelector('[name="' + name + '"]');
  setFields(win, Object.assign({}, ADULT, { 'statement.language': 'english' }));
  const cases = [
    // [what, field, Enter lands in]
    ['a row of names', 'applicant.middleName', 'applicant.address.street'],
    ['past the interpreter and preparer folded', 'statement.signatureDate', 'identification.type'],
    ['a list of choices', 'findings.hansens.notes', 'findings.mental.notes'],
    ['the doses of a vaccine', 'vaccination.mmr.dose1.date', 'vaccination.mmr.completed'],
  ];
  for (const [what, from, to] of cases) {
    control(from).focus();
    await pressKeys('\n');
    eq(doc.activeElement.name, to, what);
  }
  control('findings.remarks').focus();
  await pressKeys('a\nb');
  eq([doc.activeElement.name, fieldsOf(win)['findings.remarks']], ['findings.remarks', 'a\nb'], 'a new line in remarks');
  // A select: Enter moves on and keeps the choice.
  control('identification.type').value = 'passport';
  control('identification.type').focus();
  await pressKeys('\n');
  eq([doc.activeElement.name, fieldsOf(win)['identification.type']], ['summary.classification', 'passport'], 'from a select');
});

// Sections out of the window skip layout; scrolling to a field far down must still land where
// it would with every section laid out, and stay there once the sections near it are drawn.
test('a field far down, reached from the still-missing list after Open, scrolls into view exactly', async (win) => {
  const doc = win.document;
  const frames = (count) => new Promise((resolve) => {
    const step = (left) => (left ? win.requestAnimationFrame(() => step(left - 1)) : resolve());
    step(count);
  });
  win.fillTestData();
  const record = JSON.parse(win.collectRecord());
  record.fields['findings.substance.class'] = '';
  const text = JSON.stringify(record);
  const landing = async (everySectionLaidOut) => {
    const sheet = doc.createElement('style');
    sheet.textContent = 'fieldset.section { content-visibility: visible !important; }';
    if (everySectionLaidOut) doc.head.append(sheet);
    win.newRecord();
    win.loadRecord(text);
    await frames(2);
    TolvMissing.renderMissing();
    doc.querySelector('#missingList a[data-field="findings.substance.class"]').click();
    const target = doc.querySelector('[name="findings.substance.class"]');
    const at = { scroll: win.scrollY, top: target.getBoundingClientRect().top };
    await frames(3);
    const settled = { scroll: win.scrollY, top: target.getBoundingClientRect().top };
    sheet.remove();
    doc.getElementById('missingPanel').hidden = true;
    return { at, settled, focused: doc.activeElement === target };
  };
  // Skipping first: what the engine remembers of the sections must not come from a full layout.
  const lazy = await landing(false);
  const reference = await landing(true);
  ok(lazy.focused, 'the field has the focus');
  ok(lazy.at.scroll > 1000, 'far down: ' + lazy.at.scroll);
  // The page may still move the field a little after the click (the list above the form
  // changes); skipping layout must add nothing to that: the field is where it is in the
  // window with every section laid out, and moves no more once the sections near it are drawn.
  // (The scroll offset itself may differ while sections far above keep an estimated size.)
  ok(Math.abs(lazy.settled.top - reference.settled.top) <= 1, 'where it is with every section laid out: '
    + show([lazy.settled, reference.settled]));
  ok(Math.abs((lazy.settled.top - lazy.at.top) - (reference.settled.top - reference.at.top)) <= 1,
    'no jump of its own once drawn: ' + show([lazy, reference]));
  ok(lazy.settled.top >= 0 && lazy.settled.top < win.innerHeight, 'in the window');
});

// Key presses to fill a healthy adult by keyboard along the page's Tab order: a Tab per stop, a
// key per character typed (a date as eight digits), Space for a checkbox, a button or a bar,
// the letters that pick a choice (or arrows, when fewer), arrows in a radio group. The civil
// surgeon's details are the clinic defaults, already in the form. Without the shortcuts every
// part stays open and the classifications and the country are typed one by one.
function healthyAdult(win) {
  win.fillTestData();
  const values = fieldsOf(win);
  for (const name of Object.keys(values)) {
    if (/^(interpreter|preparer|referral)\.|^findings\.tb\.cxr\./.test(name)) values[name] = isEmpty(values[name]) ? values[name] : typeof values[name] === 'boolean' ? false : '';
  }
  return Object.assign(values, {
    'statement.language': 'english', 'statement.interpreterLanguage': '', 'statement.preparer': false,
    'applicant.address.province': '', 'applicant.address.postalCode': '', 'findings.tb.igraResult': 'negative',
    'findings.tb.cxrDate': '', 'findings.tb.cxrResult': '', 'findings.tb.referralDate': '', 'findings.tb.class': 'none',
    'findings.tb.classB': '', 'findings.tb.b2ReportedDate': '', 'summary.classification': 'none',
    'findings.syphilis.treatment': '', 'findings.gonorrhea.treatment': '',
    'summary.followUp1Date': '', 'summary.followUp2Date': '', 'statement.signatureDate': '2026-02-10',
    'surgeon.signatureDate': '2026-02-10',
  });
}

function keysToFill(win, target, shortcuts) {
  const doc = win.document;
  const { byName } = TolvFields.fields();
  win.newRecord();
  setFields(win, Object.fromEntries(Object.entries(target).filter(([name]) => name.startsWith('surgeon.')
    && name !== 'surgeon.signatureDate')));
  doc.activeElement.blur();
  const current = (name) => TolvFields.readField(byName.get(name));
  const pending = () => Object.keys(target).filter((name) => current(name) !== target[name]);
  const openAll = () => {
    if (shortcuts) return;
    for (const part of ALL_PARTS) TolvShortcuts.reveal(doc.querySelector('[data-collapsible="' + part + '"] [name]'));
    const rows = doc.querySelector('fieldset.vaccine.not-due [name]');
    if (rows) TolvShortcuts.reveal(rows);
  };
  const stopsNow = () => Array.from(doc.querySelectorAll('#form input, #form select, #form textarea, #form button'))
    .filter((el) => !el.disabled && (el.tabIndex >= 0 || (!shortcuts && el.hasAttribute('data-tab-skipped')))
      && el.getClientRects().length > 0)
    .filter((el) => shortcuts || !(el.classList.contains('collapse-bar') || el.id === 'classNoneAll'
      || el.id === 'notDueToggle' || el.id === 'surgeonEdit'))
    .filter((el) => el.type !== 'radio' || el === (doc.querySelector('[name="' + el.name + '"]:checked')
      || doc.querySelector('[name="' + el.name + '"]')));
  const choiceKeys = (select, value) => {
    const texts = Array.from(select.options, (o) => o.textContent.trim().toLowerCase());
    const index = texts.findIndex((_, i) => select.options[i].value === value);
    let letters = Infinity;
    for (let k = 1; k <= texts[index].length; k++) {
      if (texts.findIndex((t) => t.startsWith(texts[index].slice(0, k))) === index) {
        letters = k;
        break;
      }
    }
    return Math.min(letters, Math.abs(index - select.selectedIndex));
  };
  let keys = 0;
  let tabs = 0;
  let typed = 0;
  openAll();
  let at = doc.querySelector('[name="applicant.familyName"]');
  for (let guard = 0; pending().length && guard < 2000; guard++) {
    const waiting = pending();
    if (at.classList.contains('collapse-bar')) {
      if (waiting.some((name) => at.parentElement.contains(byName.get(name).controls[0]))) {
        keys++;
        at.click();
      }
    } else if (at.id === 'classNoneAll') {
      if (waiting.filter((name) => byName.get(name).controls[0].hasAttribute('data-class-field') && target[name] === 'none').length > 1) {
        keys++;
        at.click();
      }
    } else if (at.id === 'notDueToggle') {
      if (waiting.some((name) => byName.get(name).controls[0].closest('fieldset.vaccine.not-due'))) {
        keys++;
        at.click();
      }
    } else if (at.dataset.markWaiver) {
      // Marking the rows not due is older than folding: both counts use it.
      if (waiting.filter((name) => /\.waiver$/.test(name) && target[name] === at.dataset.markWaiver).length > 1) {
        keys++;
        at.click();
      }
    } else if (at.name && waiting.includes(at.name)) {
      const field = byName.get(at.name);
      const value = target[at.name];
      if (field.kind === 'checkbox') keys++;
      else if (field.kind === 'radio') keys += Math.max(1, field.controls.findIndex((c) => c.value === value));
      else if (field.kind === 'select') keys += choiceKeys(at, value);
      else if (field.kind === 'date') typed += value ? 8 : 0;
      else typed += value.length;
      TolvFields.writeField(field, value);
      if (shortcuts) at.dispatchEvent(new win.Event('input', { bubbles: true }));
      at.dispatchEvent(new win.Event('change', { bubbles: true }));
      openAll();
    }
    if (!pending().length) break;
    // The next stop after this one in the page, also when this one has just gone out of sight.
    const next = stopsNow().find((el) => at.compareDocumentPosition(el) & win.Node.DOCUMENT_POSITION_FOLLOWING);
    if (!next) throw new AssertionFailed('the Tab order ends with fields still to fill: ' + pending().slice(0, 5).join(', '));
    keys++;
    tabs++;
    at = next;
  }
  return { keys: keys + typed, tabs, typed };
}

test('key presses for a healthy adult by keyboard, with and without folding and the shortcuts', (win) => {
  const target = healthyAdult(win);
  const before = keysToFill(win, target, false);
  eq(pending(win, target), [], 'every value in place without the shortcuts');
  const after = keysToFill(win, target, true);
  eq(pending(win, target), [], 'every value in place with them');
  const figure = (count) => count.keys + ' (' + count.tabs + ' Tabs, ' + count.typed + ' characters typed, '
    + (count.keys - count.tabs - count.typed) + ' choices)';
  note('key presses to fill a healthy adult by keyboard (Tab order of the page, civil surgeon defaults applied): '
    + figure(before) + ' with every part open and no shortcuts, ' + figure(after)
    + ' with folding, the classification button and the country');
  ok(after.keys < before.keys && after.tabs < before.tabs, 'fewer keys and fewer Tabs');
});

function pending(win, target) {
  const fields = fieldsOf(win);
  return Object.keys(target).filter((name) => fields[name] !== target[name]);
}

// ----------------------------------------------------------------------------------------------
// Dark pass: the WebKitGTK runner loads the suite on a desktop with a dark theme.

test('on a dark desktop the page chrome turns dark and the sheets stay paper-white', (win) => {
  const doc = win.document;
  ok(win.matchMedia('(prefers-color-scheme: dark)').matches, 'the desktop is dark');
  const luminance = (color) => {
    const [r, g, b] = color.match(/\d+(\.\d+)?/g).map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  setFields(win, { 'findings.tb.igraResult': 'positive' });
  for (const selector of ['body', '.toolbar', 'fieldset.section', '[name="applicant.familyName"]', '[data-hints="findings"]']) {
    ok(luminance(win.getComputedStyle(doc.querySelector(selector)).backgroundColor) < 0.3, selector + ' is dark');
  }
  ok(luminance(win.getComputedStyle(doc.querySelector('label.field .lt')).color) > 0.6, 'labels are light on dark');
  win.fillTestData();
  win.preparePrintPacket();
  const sheet = doc.querySelector('#printPacket .sheet');
  eq([win.getComputedStyle(sheet).backgroundColor, win.getComputedStyle(sheet.querySelector('.pv')).color],
    ['rgb(255, 255, 255)', 'rgb(0, 0, 0)'], 'the sheet stays paper');
  win.closePrintPacket();
}, { pass: 'dark' });

// ----------------------------------------------------------------------------------------------
// Narrow pass: the runners load the suite 320 px wide.

function sidewaysOverflow(win) {
  const doc = win.document;
  const width = doc.documentElement.clientWidth;
  const out = Array.from(doc.querySelectorAll('body *')).filter((e) => {
    if (e.closest('.sr-only, .skip-link, #packetView')) return false;
    const r = e.getBoundingClientRect();
    return r.width > 0 && (r.right > width + 0.5 || r.left < -0.5);
  }).slice(0, 5).map((e) => e.tagName + (e.name ? '[' + e.name + ']' : '.' + e.className));
  win.scrollTo(200, win.scrollY);
  if (win.scrollX !== 0) out.push('the page scrolls sideways by ' + win.scrollX + ' px');
  win.scrollTo(0, 0);
  return out;
}

test('at 320 px the page reflows without sideways scrolling', (win) => {
  eq(win.innerWidth, 320, 'the runner gives a 320 px viewport');
  const cases = [
    ['blank form', () => win.newRecord()],
    ['test data', () => win.fillTestData()],
    ['every hint showing', () => {
      win.newRecord();
      setFields(win, Object.assign({}, ADULT, { 'summary.classification': 'none', 'findings.tb.class': 'B', 'findings.tb.igraResult': 'positive',
        'findings.tb.cxrResult': 'otherAbnormal', 'statement.language': 'interpreter', 'identification.type': 'otherPhotoId',
        'referral.to': 'specialist', 'vaccination.dtp.dose1.source': 'lab', 'findings.tb.symptoms': 'present' }));
      TolvHints.renderHints();
    }],
  ];
  for (const [what, prepare] of cases) {
    prepare();
    eq(sidewaysOverflow(win), [], what);
  }
  eq(win.getComputedStyle(win.document.querySelector('.toolbar')).position, 'static', 'the toolbar scrolls away');
}, { pass: 'narrow' });

test('at 320 px every control and its label stay inside the window', (win) => {
  win.fillTestData();
  const width = win.document.documentElement.clientWidth;
  const outside = controls(win).filter((c) => {
    const r = (c.closest('label') || c).getBoundingClientRect();
    return r.width > 0 && (r.left < 0 || r.right > width);
  }).map((c) => c.name);
  eq(outside, []);
}, { pass: 'narrow' });
})();
