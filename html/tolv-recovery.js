'use strict';

// The recovery bar: the host keeps a copy of a form that no Save has written and offers it
// back here (after New or Open replaced it, after a crash, at the next start). The bar says
// whose record it is and when it last changed; Restore and Discard are command links.
// offerRecovery, which the host calls, is global.

const TolvRecovery = (() => {

const { byId } = TolvFields;

// "Family, Given", as a clinic files its patients; a middle name alone names nobody.
function patientByName(family, given) {
  const parts = [family, given].map((p) => (typeof p === 'string' ? p.trim() : '')).filter((p) => p !== '');
  return parts.join(', ');
}

function recoveryPatientName(recordText) {
  try {
    const record = JSON.parse(recordText);
    const values = record && record.fields ? record.fields : {};
    return patientByName(values['applicant.familyName'], values['applicant.givenName']);
  } catch (error) {
    return '';
  }
}

function describeOther(other) {
  const name = patientByName(other.family, other.given);
  return (name || 'a record without a patient name') + (other.file ? ' (' + other.file + ')' : '')
    + ', last changed ' + recoveryWhen(Number(other.changed));
}

function recoveryWhen(changedMs) {
  const changed = new Date(changedMs);
  if (!Number.isFinite(changed.getTime()) || changedMs <= 0) return 'at an unknown time';
  const time = changed.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
  const today = new Date();
  if (changed.toDateString() === today.toDateString()) return 'today at ' + time;
  return 'on ' + changed.toLocaleDateString([], { year: 'numeric', month: 'long', day: 'numeric' }) + ' at ' + time;
}

// Called by the host with the copy as JSON: { changed: milliseconds, file: name, record: text }.
function offerRecovery(text) {
  const offer = JSON.parse(text);
  const discarded = Number(offer.discarded) || 0;
  byId('recoveryUndo').hidden = discarded === 0;
  // Only discarded copies left: they can still be taken back until the bar is closed.
  const undoOnly = offer.record === undefined && offer.unreadable === undefined;
  byId('recoveryRestore').hidden = undoOnly;
  byId('recoveryDiscard').hidden = undoOnly;
  byId('recoveryClose').hidden = !undoOnly;
  if (undoOnly) {
    byId('recoveryText').textContent = (discarded === 1 ? 'The unsaved form was' : discarded + ' unsaved forms were')
      + ' discarded. They are deleted when you close this bar.';
    byId('recoveryOthers').hidden = true;
    byId('recoveryBar').hidden = false;
    return;
  }
  // A kept copy that cannot be read: it can only be discarded, and the bar says why.
  if (typeof offer.unreadable === 'string') {
    byId('recoveryRestore').hidden = true;
    byId('recoveryText').textContent = 'An unsaved form was kept but cannot be restored. ' + offer.unreadable
      + ' Discard deletes it.';
    byId('recoveryOthers').hidden = true;
    byId('recoveryBar').hidden = false;
    return;
  }
  const name = recoveryPatientName(offer.record);
  const whose = name ? 'the record of ' + name : 'a record without a patient name';
  const where = offer.file ? ' (' + offer.file + ')' : ' (not yet saved to a file)';
  const kept = Number(offer.kept) > 1 ? Number(offer.kept) + ' unsaved forms were kept. ' : '';
  byId('recoveryText').textContent = kept + 'Unsaved changes to ' + whose + where + ', last changed '
    + recoveryWhen(Number(offer.changed)) + ', were kept.';
  const list = byId('recoveryOthers');
  list.replaceChildren(...(Array.isArray(offer.others) ? offer.others : []).map((other) => {
    const item = document.createElement('li');
    item.textContent = describeOther(other);
    return item;
  }));
  const unlisted = Number(offer.kept) - 1 - list.children.length;
  if (unlisted > 0) {
    const item = document.createElement('li');
    item.textContent = 'and ' + unlisted + ' more';
    list.append(item);
  }
  list.hidden = list.children.length === 0;
  // Shown, not focused: keys the user is typing must not land on Restore or Discard.
  byId('recoveryBar').hidden = false;
}

// The form control the user was last in, and the one to return to once a Restore has
// loaded its copy.
let lastField = '';
let fieldBeforeRestore = '';

function takeFieldBeforeRestore() {
  const name = fieldBeforeRestore;
  fieldBeforeRestore = '';
  return name;
}

// Either choice hides the bar at once; the host offers the next kept copy, if any, afterwards.
function wireRecoveryBar() {
  byId('form').addEventListener('focusin', (event) => {
    if (event.target.name) lastField = event.target.name;
  });
  byId('recoveryRestore').addEventListener('click', () => {
    fieldBeforeRestore = lastField;
  });
  for (const id of ['recoveryRestore', 'recoveryDiscard', 'recoveryUndo', 'recoveryClose']) {
    byId(id).addEventListener('click', () => {
      byId('recoveryBar').hidden = true;
    });
  }
}

window.offerRecovery = offerRecovery;

return { wireRecoveryBar, takeFieldBeforeRestore };
})();
