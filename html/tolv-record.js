'use strict';

// The host's side of the page: newRecord, loadRecord, collectRecord, collectPrefix,
// applyPartial and showToast, and text passed through the hidden textarea #nativeBuffer.
// Everything is synchronous: the host runs each call and reads the result right after it.
// Those functions and hasPrefixValues are global, as the host calls them; TolvRecord holds
// what the other scripts need.

const TolvRecord = (() => {

const {
  isPlainObject, fields, readField, recordValue, writeField, emptyValue, checkedFieldValues, setForm, updateDoseVisibility,
  byId,
} = TolvFields;

const RECORD_FORMAT = 'praxora-tolv-record';
const FIELDS_FORMAT = 'praxora-tolv-fields';
const RECORD_VERSION = 1;

// Values that belong to one examination, never to the clinic: the clinic defaults leave
// them out, and an older defaults file that holds them does not fill them in.
const PER_EXAMINATION_FIELDS = new Set(['surgeon.signatureDate']);

// Whether the host has been told of a change since it last collected the record: it keeps a
// recovery copy of a form that no Save has written, and needs to hear only once per copy.
let changeReported = false;

// Fields of a loaded record that this page has no control for, and other members of its top
// level, kept as their JSON text so that the next collectRecord writes them back byte for byte
// (JSON.parse would round an integer above 2^53, drop "-0" and rewrite escapes).
let keptFields = Object.create(null);
let keptMembers = Object.create(null);

// A refused record leaves why in the exchange buffer behind this mark, in one line, for the
// host to tell the user. A record text never starts so (the host also checks that the buffer
// no longer holds the text it wrote).
const REFUSAL_MARK = 'refused:';

function parseJsonObject(text, what) {
  if (typeof text !== 'string' || text.trim() === '') throw new Error('The ' + what + ' is empty.');
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    throw new Error('The ' + what + ' is not JSON (' + String(error.message).slice(0, 120) + ').');
  }
  if (!isPlainObject(parsed)) throw new Error('The ' + what + ' is not a Form Tolv record.');
  return parsed;
}

function checkEnvelope(object, formats, what) {
  if (object.format === FIELDS_FORMAT && !formats.includes(FIELDS_FORMAT)) {
    throw new Error('The ' + what + ' holds the clinic defaults, not a patient record.');
  }
  if (!formats.includes(object.format)) throw new Error('The ' + what + ' is not a Form Tolv record.');
  if (object.version !== undefined && !(Number.isInteger(object.version) && object.version >= 1)) {
    throw new Error('The ' + what + ' has an unreadable format version.');
  }
  if (Number.isInteger(object.version) && object.version > RECORD_VERSION) {
    throw new Error('The ' + what + ' was written by a newer version of the program (format version '
      + object.version + '; this one reads up to ' + RECORD_VERSION + ').');
  }
  if (!isPlainObject(object.fields)) throw new Error('The ' + what + ' holds no fields.');
}

// ---------------------------------------------------------------------------------------------
// The JSON text of each member of an object, from a text that JSON.parse has accepted. Strings
// are skipped with indexOf and nesting is counted, so a long or deep value costs no recursion.

function skipSpace(text, at) {
  let i = at;
  for (let c = text.charCodeAt(i); c === 32 || c === 9 || c === 10 || c === 13; c = text.charCodeAt(++i));
  return i;
}

function skipString(text, at) {
  let i = at + 1;
  for (;;) {
    i = text.indexOf('"', i);
    let backslashes = 0;
    while (text.charCodeAt(i - 1 - backslashes) === 92) backslashes++;
    if (backslashes % 2 === 0) return i + 1;
    i++;
  }
}

function skipValue(text, at) {
  let i = at;
  let depth = 0;
  do {
    const c = text[i];
    if (c === '"') {
      i = skipString(text, i);
    } else if (c === '{' || c === '[') {
      depth++;
      i++;
    } else if (c === '}' || c === ']') {
      depth--;
      i++;
    } else if (depth > 0) {
      i++;
    } else {
      while (i < text.length && !',}] \t\n\r'.includes(text[i])) i++;
    }
  } while (depth > 0);
  return i;
}

// Member name to the [start, end) of its value in text; the object starts at `at`. A name
// given twice keeps its last value, as JSON.parse does.
function memberSpans(text, at) {
  const spans = new Map();
  let i = skipSpace(text, at) + 1;
  for (;;) {
    i = skipSpace(text, i);
    if (text[i] === '}') return spans;
    const nameEnd = skipString(text, i);
    const name = JSON.parse(text.slice(i, nameEnd));
    const start = skipSpace(text, skipSpace(text, nameEnd) + 1);
    i = skipValue(text, start);
    spans.set(name, [start, i]);
    i = skipSpace(text, i);
    if (text[i] === ',') i++;
  }
}

// An object written as JSON.stringify(object, null, 2) writes it, from [name, JSON text] pairs:
// kept texts go in as they were read.
function objectText(members, indent = '') {
  if (!members.length) return '{}';
  const inner = indent + '  ';
  return '{\n' + members.map(([name, json]) => inner + JSON.stringify(name) + ': ' + json).join(',\n') + '\n' + indent + '}';
}

function jsonText(value, indent = '') {
  return JSON.stringify(value, null, 2).replace(/\n/g, '\n' + indent);
}

// ---------------------------------------------------------------------------------------------
// The host's functions.

// A form for a record of its own, holding the given values and nothing else: no section
// counts as visited yet, and nothing is kept from an earlier record but what is given.
function startRecord(values = new Map(), fieldsKept = Object.create(null), membersKept = Object.create(null)) {
  setForm(values);
  changeReported = false;
  TolvHints.forgetTouchedSections();
  TolvShortcuts.forgetOpenedByHand();
  keptFields = fieldsKept;
  keptMembers = membersKept;
}

// New and Open start at the top with the first field focused, so typing can begin at
// once; a restored copy goes back to the field the user was in when they chose Restore.
function placeFocus() {
  const form = byId('form');
  const name = TolvRecovery.takeFieldBeforeRestore();
  const kept = name ? form.querySelector('[name="' + CSS.escape(name) + '"]') : null;
  if (kept) {
    TolvShortcuts.reveal(kept);
    kept.focus();
    return;
  }
  window.scrollTo(0, 0);
  TolvFields.focusWithoutScrolling(form.querySelector('[name]'));
}

function newRecord() {
  startRecord();
  formChanged();
  placeFocus();
}

function collectRecord() {
  changeReported = false;
  const members = [
    ['format', jsonText(RECORD_FORMAT)],
    ['version', jsonText(RECORD_VERSION)],
    ['edition', jsonText(FORM_EDITION)],
    ['fields', objectText(collectFields(''), '  ')],
  ];
  for (const key of Object.keys(keptMembers)) {
    if (!['format', 'version', 'edition', 'fields'].includes(key)) members.push([key, keptMembers[key]]);
  }
  return objectText(members);
}

// Plain assignment would treat a member named "__proto__" as the prototype and drop it.
function setOwn(object, key, value) {
  Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
}

// [name, JSON text] of the fields under the prefix: the form's, then those kept as read.
function collectFields(prefix) {
  const out = [];
  const known = fields();
  for (const field of known.list) {
    if (field.name.startsWith(prefix)) out.push([field.name, jsonText(recordValue(field), '    ')]);
  }
  for (const name of Object.keys(keptFields)) {
    if (name.startsWith(prefix) && !known.byName.has(name)) out.push([name, keptFields[name]]);
  }
  return out;
}

// The clinic's part of the form: the fields under the prefix, without per-examination values.
function collectPrefix(prefix) {
  const selected = typeof prefix === 'string' ? prefix : '';
  const collected = collectFields(selected).filter(([name]) => !PER_EXAMINATION_FIELDS.has(name));
  return objectText([
    ['format', jsonText(FIELDS_FORMAT)],
    ['version', jsonText(RECORD_VERSION)],
    ['edition', jsonText(FORM_EDITION)],
    ['prefix', jsonText(selected)],
    ['fields', objectText(collected, '  ')],
  ]);
}

// True when any field under the prefix (per-examination values aside) holds something.
function hasPrefixValues(prefix) {
  if (typeof prefix !== 'string' || prefix === '') return false;
  return fields().list.some((field) => field.name.startsWith(prefix)
    && !PER_EXAMINATION_FIELDS.has(field.name) && recordValue(field) !== emptyValue(field));
}

// Whether the form holds anything beyond the reusable fields under prefix (the civil
// surgeon's details, which the clinic defaults fill in): the host keeps no recovery copy of
// a form that holds nothing else.
function hasValuesBeyond(prefix) {
  const reusable = (name) => typeof prefix === 'string' && prefix !== '' && name.startsWith(prefix)
    && !PER_EXAMINATION_FIELDS.has(name);
  return fields().list.some((field) => !reusable(field.name) && recordValue(field) !== emptyValue(field));
}

// Members kept unread are written back by JSON.stringify, whose recursion the engines limit;
// a record nested deeper than this is refused at Open rather than accepted and then unsavable.
const KEPT_DEPTH_LIMIT = 200;

// The depth of a parsed JSON value, without recursion of its own.
function jsonDepth(value) {
  let deepest = 0;
  const stack = [[value, 1]];
  while (stack.length) {
    const [node, depth] = stack.pop();
    if (node === null || typeof node !== 'object') continue;
    deepest = Math.max(deepest, depth);
    for (const key of Object.keys(node)) stack.push([node[key], depth + 1]);
  }
  return deepest;
}

// Opens a record. A value that its field cannot show is kept as read and the field says so; a
// record that cannot be opened leaves the form as it was, puts why into the exchange buffer
// behind REFUSAL_MARK for the host, and throws.
function loadRecord(text) {
  let opened;
  try {
    opened = readRecord(text);
  } catch (error) {
    const buffer = byId('nativeBuffer');
    if (buffer) buffer.value = REFUSAL_MARK + String(error.message).replace(/\s+/g, ' ');
    throw error;
  }
  startRecord(new Map(opened.known), opened.unknown, opened.members);
  formChanged();
  placeFocus();
}

function readRecord(text) {
  const record = parseJsonObject(text, 'record');
  checkEnvelope(record, [RECORD_FORMAT], 'record');
  const { known, unknown } = checkedFieldValues(record.fields, true);

  const members = Object.create(null);
  for (const key of Object.keys(record)) {
    if (!['format', 'version', 'edition', 'fields'].includes(key)) members[key] = record[key];
  }
  // Depths as written in the record: its members at its own level, fields one level down.
  if (Math.max(jsonDepth(members), jsonDepth(unknown) + 1) > KEPT_DEPTH_LIMIT) {
    throw new Error('The record nests its members deeper than ' + KEPT_DEPTH_LIMIT + ' levels and could not be saved again.');
  }
  const spans = memberSpans(text, 0);
  const fieldSpans = memberSpans(text, spans.get('fields')[0]);
  const rawOf = (span) => text.slice(span[0], span[1]);
  const rawMembers = Object.create(null);
  for (const key of Object.keys(members)) setOwn(rawMembers, key, rawOf(spans.get(key)));
  const rawFields = Object.create(null);
  for (const name of Object.keys(unknown)) setOwn(rawFields, name, rawOf(fieldSpans.get(name)));
  return { known, unknown: rawFields, members: rawMembers };
}

// The clinic defaults hold the civil surgeon's details and nothing else: a defaults file that
// names a wider prefix ("applicant.", "a") must not fill a patient's fields into every form.
const DEFAULTS_PREFIX = 'surgeon.';

// Sets the civil surgeon's fields that a collectPrefix text holds under its own prefix and keeps
// all others: the clinic defaults. A whole record, a text without a prefix, fields outside the
// civil surgeon section or outside the text's prefix, per-examination values and fields this
// page does not know are never applied. Throws when nothing was applied, so that the host
// announces only what happened.
function applyPartial(text) {
  if (typeof text !== 'string' || text.trim() === '') throw new Error('There is nothing to apply.');
  const object = parseJsonObject(text, 'text');
  checkEnvelope(object, [FIELDS_FORMAT], 'text');
  const prefix = object.prefix;
  if (typeof prefix !== 'string' || prefix === '') throw new Error('The text names no part of the form.');
  const selected = Object.create(null);
  for (const name of Object.keys(object.fields)) {
    if (name.startsWith(DEFAULTS_PREFIX) && name.startsWith(prefix) && !PER_EXAMINATION_FIELDS.has(name)) {
      selected[name] = object.fields[name];
    }
  }
  const { known } = checkedFieldValues(selected);
  if (known.length === 0) throw new Error('The text holds no field of this form.');
  for (const [field, value] of known) writeField(field, value);
  formChanged();
}

// Tells the host once that the form changed since it last collected it.
function reportChange() {
  if (changeReported) return;
  changeReported = true;
  exported.sendHostCommand('changed');
}

function showToast(message) {
  const toast = byId('toast');
  if (!toast) return;
  clearTimeout(showToast.timer);
  toast.textContent = String(message);
  toast.classList.add('shown');
  showToast.timer = setTimeout(() => {
    toast.classList.remove('shown');
    toast.textContent = '';
  }, 4000);
}

// After any change made by the host: hints follow the new values and a prepared packet is stale.
function formChanged() {
  TolvPacket.discardPrintPacket();
  updateDoseVisibility();
  TolvShortcuts.updateCollapsing();
  TolvHints.renderHints();
}

Object.assign(window, {
  newRecord, loadRecord, collectRecord, collectPrefix, applyPartial, hasPrefixValues, hasValuesBeyond, showToast,
});

const exported = {
  startRecord,
  reportChange,
  formChanged,
  // Command links are how the page asks the host for anything; the host cancels the
  // navigation. A property, so that the page suite can catch the links instead.
  sendHostCommand(word) {
    TolvHostLinks.noteSent(word);
    window.location.href = 'tolv:' + word;
  },
};
return exported;
})();
