'use strict';

// Dates are typed the way clinicians write them: 03141988, 031488, 3/14/88 or 03/14/1988 (also
// with dashes, dots or spaces, and as 1988-03-14); t or . alone is today. A date field is one
// text field and one Tab stop, with the date read back in words beside it; the record stores
// the date as YYYY-MM-DD, or nothing while it is not a whole date.

const TolvDates = (() => {

const DATE_PLACEHOLDER = 'mm/dd/yyyy';

// A two-digit year up to ten years ahead is this century, the rest the last one: 88 is 1988,
// 26 is 2026, and a licence that expires in 35 is 2035.
function fullYear(twoDigits, now = new Date()) {
  const pivot = (now.getFullYear() + 10) % 100;
  const century = Math.floor((now.getFullYear() + 10) / 100) * 100;
  return twoDigits <= pivot ? century + twoDigits : century - 100 + twoDigits;
}

function daysInMonth(year, month) {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function isoOf(year, month, day) {
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return String(year).padStart(4, '0') + '-' + String(month).padStart(2, '0') + '-' + String(day).padStart(2, '0');
}

// The date a typed text stands for as YYYY-MM-DD, or null when it is not a whole date.
function parseTypedDate(text) {
  const t = String(text).trim();
  let m = /^(\d{2})(\d{2})(\d{4})$/.exec(t) || /^(\d{1,2})[/.\- ](\d{1,2})[/.\- ](\d{4})$/.exec(t);
  if (m) return isoOf(+m[3], +m[1], +m[2]);
  m = /^(\d{2})(\d{2})(\d{2})$/.exec(t) || /^(\d{1,2})[/.\- ](\d{1,2})[/.\- ](\d{2})$/.exec(t);
  if (m) return isoOf(fullYear(+m[3]), +m[1], +m[2]);
  m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t);
  if (m) return isoOf(+m[1], +m[2], +m[3]);
  return null;
}

// Why a text typed so far can never become a date, or null while it still can. Checked on
// every key, so an impossible month or day is named at once.
function impossibleDate(text) {
  const t = String(text).trim();
  if (t === '' || parseTypedDate(t) !== null) return null;
  if (/[^\d/.\- ]/.test(t)) return 'Only digits and / belong in a date (mm/dd/yyyy).';
  let month;
  let day;
  let year;
  const parts = t.split(/[/.\- ]/);
  if (/^\d{4}-/.test(t)) {
    [year, month, day] = parts;
  } else if (parts.length === 1) {
    if (t.length > 8) return 'Too many digits for a date (mm/dd/yyyy).';
    [month, day, year] = [t.slice(0, 2), t.slice(2, 4), t.slice(4)];
  } else {
    if (parts.length > 3 || parts.some((p, i) => p === '' && i < parts.length - 1)) return 'Not a date: type mm/dd/yyyy.';
    [month, day, year] = parts;
    if (month.length > 2 || (day || '').length > 2 || (year || '').length > 4) return 'Not a date: type mm/dd/yyyy.';
  }
  const monthDone = month && (month.length === 2 || parts.length > 1);
  if (monthDone && (+month < 1 || +month > 12)) return 'There is no month ' + month + '.';
  const dayDone = day && (day.length === 2 || parts.length > 2 || /^\d{4}-/.test(t));
  if (dayDone && (+day < 1 || +day > (monthDone ? daysInMonth(2000, +month) : 31))) {
    return monthDone ? 'There is no day ' + day + ' in month ' + +month + '.' : 'There is no day ' + day + '.';
  }
  if (year && year.length === 4 && monthDone && dayDone) {
    return 'There is no ' + month.padStart(2, '0') + '/' + day.padStart(2, '0') + '/' + year + '.';
  }
  return null;
}

// True for a real calendar date written YYYY-MM-DD.
function isIsoDate(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return false;
  const d = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3]));
  return d.getUTCFullYear() === +m[1] && d.getUTCMonth() === +m[2] - 1 && d.getUTCDate() === +m[3];
}

function displayDate(iso) {
  return isIsoDate(iso) ? iso.slice(5, 7) + '/' + iso.slice(8, 10) + '/' + iso.slice(0, 4) : iso;
}

// English month names whatever the desktop's language, as the rest of the form is English.
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function dateInWords(iso) {
  return isIsoDate(iso) ? MONTHS[+iso.slice(5, 7) - 1] + ' ' + +iso.slice(8, 10) + ', ' + iso.slice(0, 4) : '';
}

function todayIso(now = new Date()) {
  return isoOf(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

// What the words beside a date field say for this text: the date it stands for, and where a
// card may have put the day first (dots or dashes, day and month both 12 or less) the other
// reading too.
function dateWords(text) {
  const iso = parseTypedDate(text);
  if (!iso) return '';
  const m = /^(\d{1,2})([.-])(\d{1,2})\2(\d{2}|\d{4})$/.exec(String(text).trim());
  if (!m || +m[1] > 12 || +m[3] > 12 || +m[1] === +m[3]) return dateInWords(iso);
  const dayFirst = iso.slice(0, 4) + '-' + iso.slice(8, 10) + '-' + iso.slice(5, 7);
  return dateInWords(iso) + '. Written day first it would be ' + dateInWords(dayFirst) + ': then type '
    + displayDate(dayFirst) + '.';
}

// Makes a text input a date field: the hint of the format while empty and a place to say what
// is wrong with it, which its input points to.
function makeDateInput(input) {
  input.dataset.date = '';
  input.placeholder = DATE_PLACEHOLDER;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.maxLength = 10;
  const problem = document.createElement('span');
  problem.className = 'date-problem';
  problem.id = 'problem-' + input.name;
  problem.setAttribute('aria-live', 'polite');
  const words = document.createElement('span');
  words.className = 'date-words';
  words.id = 'words-' + input.name;
  input.setAttribute('aria-describedby', problem.id + ' ' + words.id);
  input.insertAdjacentElement('afterend', words);
  input.insertAdjacentElement('afterend', problem);
}

function showDateWords(input, text) {
  const words = document.getElementById('words-' + input.name);
  if (words && words.textContent !== text) words.textContent = text;
}

function showDateProblem(input, message) {
  const problem = document.getElementById('problem-' + input.name);
  if (message) input.setAttribute('aria-invalid', 'true');
  else input.removeAttribute('aria-invalid');
  if (problem && problem.textContent !== (message || '')) problem.textContent = message || '';
}

// While typing: an impossible date is named at once, a date still being typed is left alone.
function dateTyped(input) {
  if (/^[tT.]$/.test(input.value.trim())) input.value = displayDate(todayIso());
  showDateProblem(input, impossibleDate(input.value));
  showDateWords(input, dateWords(input.value));
}

// On leaving the field: a whole date is shown as mm/dd/yyyy, anything else is named.
function dateLeft(input) {
  const iso = parseTypedDate(input.value);
  if (iso) {
    // Words of the text as typed, before it is rewritten: the other reading of a day-first
    // date stays in view.
    if (input.value !== displayDate(iso)) showDateWords(input, dateWords(input.value));
    input.value = displayDate(iso);
    showDateProblem(input, null);
  } else if (input.value.trim() === '') {
    input.value = '';
    showDateProblem(input, null);
  } else {
    showDateProblem(input, impossibleDate(input.value) || 'Not a whole date: type mm/dd/yyyy.');
  }
}

function readDate(input) {
  return parseTypedDate(input.value) || '';
}

function writeDate(input, iso) {
  const text = displayDate(iso);
  if (input.value !== text) input.value = text;
  if (input.hasAttribute('aria-invalid')) showDateProblem(input, null);
  showDateWords(input, dateInWords(iso));
}

return {
  parseTypedDate, impossibleDate, isIsoDate, displayDate, dateInWords, dateWords, makeDateInput, dateTyped, dateLeft,
  readDate, writeDate, showDateProblem, showDateWords,
};
})();
