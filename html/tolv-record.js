'use strict';

// The host's side of the page: newRecord, loadRecord, collectRecord, collectPrefix,
// applyPartial and showToast, and text passed through the hidden textarea #nativeBuffer.
// Everything is synchronous: the host runs each call and reads the result right after it.
// Those functions and hasPrefixValues are global, as the host calls them; TolvRecord holds
// what the other scripts need.

const TolvRecord = (() => {

const {
  isPlainObject, fields, readField, writeField, emptyValue, checkedFieldValues, setForm, updateDoseVisibility, byId,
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
// level, kept so that the next collectRecord writes them back unchanged.
let keptFields = Object.create(null);
let keptMembers = Object.create(null);

function parseJsonObject(text, what) {
  if (typeof text !== 'string' || text.trim() === '') throw new Error('The ' + what + ' is empty.');
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    throw new Error('The ' + what + ' is not JSON: ' + error.message);
  }
  if (!isPlainObject(parsed)) throw new Error('The ' + what + ' is not a Form Tolv record.');
  return parsed;
}

function checkEnvelope(object, formats, what) {
  if (!formats.includes(object.format)) throw new Error('The ' + what + ' is not a Form Tolv record.');
  if (object.version !== undefined && !(Number.isInteger(object.version) && object.version >= 1)) {
    throw new Error('The ' + what + ' has an unreadable format version.');
  }
  if (Number.isInteger(object.version) && object.version > RECORD_VERSION) {
    throw new Error('The ' + what + ' was written by a newer version of the program.');
  }
  if (!isPlainObject(object.fields)) throw new Error('The ' + what + ' holds no fields.');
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
  form.querySelector('[name]').focus({ preventScroll: true });
}

function newRecord() {
  startRecord();
  formChanged();
  placeFocus();
}

function collectRecord() {
  changeReported = false;
  const record = {
    format: RECORD_FORMAT,
    version: RECORD_VERSION,
    edition: FORM_EDITION,
    fields: collectFields(''),
  };
  for (const key of Object.keys(keptMembers)) {
    if (!Object.prototype.hasOwnProperty.call(record, key)) setOwn(record, key, keptMembers[key]);
  }
  return JSON.stringify(record, null, 2);
}

// Plain assignment would treat a member named "__proto__" as the prototype and drop it.
function setOwn(object, key, value) {
  Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
}

function collectFields(prefix) {
  const out = {};
  for (const field of fields().list) {
    if (field.name.startsWith(prefix)) out[field.name] = readField(field);
  }
  for (const name of Object.keys(keptFields)) {
    if (name.startsWith(prefix) && !Object.prototype.hasOwnProperty.call(out, name)) setOwn(out, name, keptFields[name]);
  }
  return out;
}

// The clinic's part of the form: the fields under the prefix, without per-examination values.
function collectPrefix(prefix) {
  const selected = typeof prefix === 'string' ? prefix : '';
  const collected = collectFields(selected);
  for (const name of PER_EXAMINATION_FIELDS) delete collected[name];
  return JSON.stringify({
    format: FIELDS_FORMAT,
    version: RECORD_VERSION,
    edition: FORM_EDITION,
    prefix: selected,
    fields: collected,
  }, null, 2);
}

// True when any field under the prefix (per-examination values aside) holds something.
function hasPrefixValues(prefix) {
  if (typeof prefix !== 'string' || prefix === '') return false;
  return fields().list.some((field) => field.name.startsWith(prefix)
    && !PER_EXAMINATION_FIELDS.has(field.name) && readField(field) !== emptyValue(field));
}

// Whether the form holds anything beyond the reusable fields under prefix (the civil
// surgeon's details, which the clinic defaults fill in): the host keeps no recovery copy of
// a form that holds nothing else.
function hasValuesBeyond(prefix) {
  const reusable = (name) => typeof prefix === 'string' && prefix !== '' && name.startsWith(prefix)
    && !PER_EXAMINATION_FIELDS.has(name);
  return fields().list.some((field) => !reusable(field.name) && readField(field) !== emptyValue(field));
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

function loadRecord(text) {
  const record = parseJsonObject(text, 'record');
  checkEnvelope(record, [RECORD_FORMAT], 'record');
  const { known, unknown } = checkedFieldValues(record.fields);

  const members = Object.create(null);
  for (const key of Object.keys(record)) {
    if (!['format', 'version', 'edition', 'fields'].includes(key)) members[key] = record[key];
  }
  // Depths as written in the record: its members at its own level, fields one level down.
  if (Math.max(jsonDepth(members), jsonDepth(unknown) + 1) > KEPT_DEPTH_LIMIT) {
    throw new Error('The record nests its members deeper than ' + KEPT_DEPTH_LIMIT + ' levels and could not be saved again.');
  }
  startRecord(new Map(known), unknown, members);
  formChanged();
  placeFocus();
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
    window.location.href = 'tolv:' + word;
  },
};
return exported;
})();
