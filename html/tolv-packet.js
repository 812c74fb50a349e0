'use strict';

// Print packet. The engines we run on print no page margin boxes, so the packet is made of
// explicit Letter-sized sheets, each with its own header and footer, filled by measuring.
// preparePrintPacket, closePrintPacket and patientName are global, as the host calls them.

const TolvPacket = (() => {

const { VACCINES, DOSES_PER_VACCINE, WAIVER_REASONS, byId, element, fields, fieldValue, labelTextOf, readField } = TolvFields;
const { displayDate } = TolvDates;
const { COVID_ROW } = TolvRules;

function displayValue(field) {
  const value = readField(field);
  if (field.kind === 'date') return displayDate(value);
  if (field.kind === 'select') {
    const option = field.controls[0].selectedOptions[0];
    return option && option.value !== '' ? option.textContent.trim() : '';
  }
  return value;
}

function applicantHeader() {
  const v = (name) => fieldValue(name).trim();
  const given = [v('applicant.givenName'), v('applicant.middleName')].filter(Boolean).join(' ');
  const name = [v('applicant.familyName'), given].filter(Boolean).join(', ');
  return { name: name || '(no name given)', aNumber: v('applicant.aNumber') };
}

function makeCell(label, valueNode, span) {
  const cell = element('div', 'pcell span' + span);
  cell.appendChild(element('div', 'pk', label));
  const value = element('div', 'pv');
  if (typeof valueNode === 'string') value.textContent = valueNode;
  else value.appendChild(valueNode);
  cell.appendChild(value);
  return cell;
}

function boxes(items) {
  const span = element('span', 'boxes');
  for (const [text, on] of items) {
    span.appendChild(element('span', 'box' + (on ? ' on' : ''), (on ? '\u2612 ' : '\u2610 ') + text));
  }
  return span;
}

// Turns a form container into print items: headings, cells (with a span of 1 to 3 columns)
// and long texts that may need splitting across sheets.
function printItems(container, items) {
  const { byName } = fields();
  // A date of signature, and a statement the signer makes, are printed in the signer's block,
  // not a second time among the cells.
  const certifications = Array.from(container.closest('fieldset.section').querySelectorAll('.certification'));
  const signedOn = new Set(certifications.flatMap((c) => [c.dataset.dateField, c.dataset.signerField]));
  const stated = new Set(certifications.map((c) => c.dataset.statementField).filter(Boolean));
  for (const child of container.children) {
    if (child.classList.contains('screen-only') || child.classList.contains('hints')) continue;
    if (child.matches('label.field') && signedOn.has(child.querySelector('[name]').name)) continue;
    if (child.tagName === 'LEGEND') continue;
    if (child.matches('fieldset.group')) {
      items.push({ type: 'heading', text: child.querySelector('legend').textContent.trim() });
      printItems(child, items);
      items.push({ type: 'groupEnd' });
    } else if (child.matches('fieldset.choice, fieldset.checklist')) {
      if (stated.has(child.querySelector('[name]').name)) continue;
      const legend = child.querySelector('legend').textContent.trim();
      const options = Array.from(child.querySelectorAll('input'))
        .filter((c) => c.checked || !c.closest('label.earlier'))
        .map((c) => [c.closest('label').textContent.trim(), c.checked]);
      // A checklist takes the whole row; a choice as much as its options need.
      const length = options.reduce((sum, [text]) => sum + text.length, 0);
      const span = child.matches('.checklist') || length >= 70 ? 3 : length < 30 ? 1 : 2;
      items.push({ type: 'cell', label: legend, node: () => boxes(options), span });
    } else if (child.matches('label.check')) {
      const input = child.querySelector('input');
      const text = labelTextOf(child);
      items.push({ type: 'cell', label: '', node: () => boxes([[text, input.checked]]), span: text.length > 60 ? 3 : 2 });
    } else if (child.matches('label.field')) {
      const control = child.querySelector('[name]');
      const field = byName.get(control.name);
      const label = labelTextOf(child);
      if (control.tagName === 'TEXTAREA') {
        items.push({ type: 'text', label, text: readField(field) });
      } else {
        const span = child.classList.contains('full') ? 3 : child.classList.contains('wide') ? 2 : 1;
        items.push({ type: 'cell', label, node: () => displayValue(field), span });
      }
    } else if (child.matches('.certification')) {
      items.push({ type: 'signature', holder: child });
    } else if (child.id === 'vaccineRows') {
      items.push({ type: 'vaccines' });
    } else {
      printItems(child, items);
    }
  }
  return items;
}

class Pager {
  constructor(packet, header) {
    this.packet = packet;
    this.header = header;
    this.sheets = [];
    this.body = null;
    this.continuation = null;
    this.continuationCount = 0;
    this.sectionShown = false;
  }

  newSheet() {
    const sheet = element('section', 'sheet');
    const header = element('header', 'sheet-header');
    const aNumber = element('span', 'sheet-anumber', 'A-Number: ' + this.header.aNumber);
    // An absent A-Number is a box to write it in by hand.
    if (!this.header.aNumber) aNumber.appendChild(element('span', 'empty-box'));
    header.append(element('span', 'sheet-name', 'Applicant: ' + this.header.name), aNumber);
    const body = element('div', 'sheet-body');
    const footer = element('footer', 'sheet-footer');
    footer.append(element('span', 'sheet-edition', 'Form Tolv Edition ' + FORM_EDITION),
      element('span', 'sheet-page'));
    sheet.append(header, body, footer);
    this.packet.appendChild(sheet);
    this.sheets.push(sheet);
    this.body = body;
    // A section that already has content on an earlier sheet goes on under its title marked
    // as continued; one whose title moves along with its first row needs no second title.
    this.continuedHere = this.continuation !== null && this.sectionShown;
    if (this.continuedHere) for (const node of this.continuation()) body.appendChild(node);
  }

  overflows() {
    return this.body.scrollHeight > this.body.clientHeight + 1;
  }

  // Places nodes on the current sheet, or on a new one when they do not fit. Returns false
  // when they do not fit even on an empty sheet (they stay placed; the caller may split them).
  place(nodes) {
    if (!this.body) this.newSheet();
    const fresh = this.isFresh();
    for (const node of nodes) this.body.appendChild(node);
    if (!this.overflows()) {
      this.sectionShown = true;
      return true;
    }
    if (fresh) {
      this.sectionShown = true;
      return false;
    }
    for (const node of nodes) node.remove();
    this.newSheet();
    for (const node of nodes) this.body.appendChild(node);
    this.sectionShown = true;
    return !this.overflows();
  }

  // Places each group of nodes as place() would, one after the other, with fewer layouts: the
  // run of groups that fits on the current sheet is found by halving, not group by group.
  placeEach(groups) {
    let i = 0;
    while (i < groups.length) {
      if (!this.body) this.newSheet();
      const count = this.fittingCount(groups.slice(i));
      if (count > 0) {
        this.sectionShown = true;
        i += count;
      }
      if (i < groups.length) this.place(groups[i++]);
    }
  }

  // Appends the longest run of the groups that still fits on the sheet and returns its length.
  // Adding nodes at the end only makes a sheet fuller, so fitting is the same for every shorter
  // run.
  fittingCount(groups) {
    let shown = 0;
    const show = (count) => {
      for (; shown > count; shown--) for (const node of groups[shown - 1]) node.remove();
      for (; shown < count; shown++) for (const node of groups[shown]) this.body.appendChild(node);
    };
    show(groups.length);
    if (!this.overflows()) return shown;
    let low = 0;
    let high = groups.length;
    while (high - low > 1) {
      const mid = (low + high) >> 1;
      show(mid);
      if (this.overflows()) high = mid;
      else low = mid;
    }
    show(low);
    return low;
  }

  // True while the sheet holds nothing but what it repeats of a section begun earlier.
  isFresh() {
    const count = this.body.childElementCount;
    return count === 0 || (this.continuedHere && count === this.continuationCount);
  }

  // What a new sheet repeats while a section runs on (its title, a table head); the section's
  // own title is placed with its first row.
  startSection(make) {
    this.sectionShown = false;
    this.setContinuation(make);
  }

  setContinuation(make) {
    this.continuation = make;
    this.continuationCount = make ? make().length : 0;
  }

  // Places a part (a section) whole on one sheet where it can be: when it runs over onto the
  // next sheet, it is taken back and placed again from the top of a new one. A part that is
  // longer than a sheet even so goes back where it began, unless it must start a sheet.
  keepTogether(place, always) {
    if (!this.body) this.newSheet();
    const sheetIndex = this.sheets.length - 1;
    const before = this.body.childElementCount;
    const fresh = this.isFresh();
    place();
    const spread = this.sheets.length - 1 - sheetIndex;
    // Over three sheets or more it is longer than one in any case.
    if (spread === 0 || fresh || (spread > 1 && !always)) return;
    this.takeBack(sheetIndex, before);
    this.newSheet();
    place();
    if (always || this.sheets.length - 1 === sheetIndex + 1) return;
    this.takeBack(sheetIndex, before);
    place();
  }

  // Removes everything placed after the first `before` nodes of sheet sheetIndex.
  takeBack(sheetIndex, before) {
    for (const sheet of this.sheets.splice(sheetIndex + 1)) sheet.remove();
    this.body = this.sheets[sheetIndex].querySelector('.sheet-body');
    while (this.body.childElementCount > before) this.body.lastElementChild.remove();
    this.continuation = null;
  }

  // A long text goes on as many sheets as it needs, split at spaces or line ends. It starts in
  // the room left on the current sheet when a few lines fit there, rather than leave it empty.
  // Each sheet lays out a little more text than it holds once and reads where its lines fall, so
  // the time grows with the length of the text, not with its square.
  placeText(label, text, lead) {
    let start = 0;
    let first = true;
    let probe = 4096;
    if (!this.body) this.newSheet();
    for (;;) {
      const cell = makeCell(first ? label : label + ' (continued)', '', 3);
      const row = element('div', 'prow');
      row.appendChild(cell);
      const value = cell.querySelector('.pv');
      value.classList.add('ptext');
      const nodes = first && lead ? lead.concat(row) : [row];
      const fresh = this.isFresh();
      for (const node of nodes) this.body.appendChild(node);
      const rest = text.length - start;
      let length = Math.min(rest, probe);
      value.textContent = text.slice(start, start + length);
      while (!this.overflows()) {
        if (length === rest) {
          this.sectionShown = true;
          return;
        }
        length = Math.min(rest, length * 2);
        value.textContent = text.slice(start, start + length);
      }
      const fitting = fittingLength(this.body, value, length);
      const lineHeight = parseFloat(getComputedStyle(value).fontSize) * 1.3;
      if (!fresh && fitting.height < 3 * lineHeight) {
        for (const node of nodes) node.remove();
        this.newSheet();
        continue;
      }
      const head = text.slice(start, start + fitting.length);
      const space = Math.max(head.lastIndexOf(' '), head.lastIndexOf('\n'));
      let cut = Math.max(space >= fitting.length / 2 ? space + 1 : fitting.length, 1);
      value.textContent = text.slice(start, start + cut);
      // Where the engine rounds differently than the line positions said, shorten by halving.
      if (this.overflows() && cut > 1) {
        let low = 0;
        let high = cut;
        while (high - low > 1) {
          const mid = Math.floor((low + high) / 2);
          value.textContent = text.slice(start, start + mid);
          if (this.overflows()) high = mid;
          else low = mid;
        }
        cut = Math.max(low, 1);
        value.textContent = text.slice(start, start + cut);
      }
      probe = Math.max(2048, Math.ceil(cut * 1.25));
      start += cut;
      this.sectionShown = true;
      first = false;
      if (start >= text.length) return;
      this.newSheet();
    }
  }

  finish() {
    const total = this.sheets.length;
    this.sheets.forEach((sheet, index) => {
      sheet.querySelector('.sheet-page').textContent = 'Page ' + (index + 1) + ' of ' + total;
      sheet.setAttribute('aria-label', 'Page ' + (index + 1) + ' of ' + total);
    });
  }
}

// Cells in rows of three columns; the last cell of a row takes what the row has left, so that
// every row is whole and the cells of a group line up.
function packCells(cells) {
  const rows = [];
  let row = null;
  let used = 0;
  const fill = () => {
    if (row && used < 3) row.lastElementChild.className = 'pcell span' + (3 - used + +row.lastElementChild.dataset.span);
  };
  for (const cell of cells) {
    if (!row || used + cell.span > 3) {
      fill();
      row = element('div', 'prow');
      rows.push(row);
      used = 0;
    }
    const made = makeCell(cell.label, cell.node(), cell.span);
    made.dataset.span = String(cell.span);
    row.appendChild(made);
    used += cell.span;
  }
  fill();
  return rows;
}

// How many characters of the laid-out text in value fit on the sheet of body: read from the
// positions of its lines, without laying the text out again for each guess.
function fittingLength(body, value, length) {
  const text = value.firstChild;
  const bodyTop = body.getBoundingClientRect().top;
  const below = value.closest('.prow').getBoundingClientRect().bottom - value.getBoundingClientRect().bottom;
  // As overflows() measures: the row's bottom and the body's padding within its height.
  const limit = bodyTop + body.clientHeight + 1 - parseFloat(getComputedStyle(body).paddingBottom) - below;
  const range = document.createRange();
  const bottomOf = (end) => {
    range.setStart(text, 0);
    range.setEnd(text, end);
    return range.getBoundingClientRect().bottom;
  };
  let low = 0;
  let high = length;
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (bottomOf(mid) <= limit) low = mid;
    else high = mid;
  }
  return { length: low, height: low ? bottomOf(low) - value.getBoundingClientRect().top : 0 };
}

function vaccineHeaderRow() {
  const row = element('div', 'vrow vhead');
  const heads = ['Vaccine'];
  for (let dose = 1; dose <= DOSES_PER_VACCINE; dose++) heads.push('Dose ' + dose);
  heads.push('Completed', 'Blanket waiver or evidence', 'Religious or moral objection');
  for (const text of heads) row.appendChild(element('div', 'vcell', text));
  return row;
}

function vaccineRow(vaccine) {
  const v = (name) => fieldValue('vaccination.' + vaccine.key + '.' + name);
  const row = element('div', 'vrow');
  row.appendChild(element('div', 'vcell vname', vaccine.name));
  for (let dose = 1; dose <= DOSES_PER_VACCINE; dose++) {
    const source = v('dose' + dose + '.source');
    const code = { record: 'R', given: 'G', lab: 'L' }[source] || '';
    const type = vaccine.doseTypes ? chosenText('vaccination.' + vaccine.key + '.dose' + dose + '.type') : '';
    row.appendChild(element('div', 'vcell', [displayDate(v('dose' + dose + '.date')), code, type].filter(Boolean).join(' ')));
  }
  row.appendChild(element('div', 'vcell', v('completed') ? '\u2612 Yes' : '\u2610'));
  // An objection is no blanket waiver, so it has a column of its own, as on the form.
  const objection = v('waiver') === 'beliefs';
  const waiver = WAIVER_REASONS.find(([value]) => value === v('waiver'));
  const notes = waiver && waiver[0] && !objection ? [waiver[1]] : [];
  const immune = (vaccine.extras || []).filter(([name]) => v(name) === true).map(([, text]) => text);
  row.appendChild(element('div', 'vcell', notes.concat(immune).join('; ')));
  row.appendChild(element('div', 'vcell vobjection', objection ? 'Yes; individual waiver to be requested' : ''));
  return row;
}

// The form's row for a vaccine no longer required, printed as the civil surgeon marks it.
function retiredVaccineRow() {
  const row = element('div', 'vrow');
  row.append(element('div', 'vcell vname', COVID_ROW.name), element('div', 'vcell vretired', COVID_ROW.printed));
  return row;
}

// A signer's block: the certification, a ruled line to sign on, the printed name and the date.
function signatureBlock(holder) {
  const v = (name) => fieldValue(name).trim();
  const name = holder.dataset.nameFields.split(' ').map(v).filter(Boolean).join(' ');
  const block = element('div', 'psign');
  block.dataset.signer = holder.dataset.signer;
  block.appendChild(element('p', 'psign-title', holder.querySelector('.cert-title').textContent.trim()));
  if (holder.dataset.statementField) {
    // The statements the signer chooses from, the chosen one ticked, above the signature line.
    const field = fields().byName.get(holder.dataset.statementField);
    const statements = element('div', 'psign-statements');
    for (const control of field.controls) {
      statements.appendChild(element('p', 'psign-statement' + (control.checked ? ' on' : ''),
        (control.checked ? '\u2612 ' : '\u2610 ') + control.closest('label').textContent.trim()));
    }
    block.appendChild(statements);
  }
  block.appendChild(element('p', 'psign-text', holder.querySelector('.cert-text').textContent.trim()));
  const lines = element('div', 'psign-lines');
  const line = (label, value, className) => {
    const cell = element('div', 'psign-cell ' + className);
    cell.append(element('div', 'psign-value', value), element('div', 'psign-label', label));
    return cell;
  };
  lines.append(line('Signature of the ' + holder.dataset.signer.toLowerCase(), '', 'psign-signature'),
    line('Printed name', name, 'psign-name'),
    line('Date of signature (mm/dd/yyyy)', displayDate(v(holder.dataset.dateField)), 'psign-date'));
  block.appendChild(lines);
  if (holder.dataset.signerField) {
    // Who signed, where a parent or legal guardian may sign for the applicant.
    const signer = chosenText(holder.dataset.signerField);
    if (signer) block.appendChild(element('p', 'psign-by', 'Signed by: ' + signer));
  }
  return block;
}

// The chosen option's text of a select field, '' when none is chosen.
function chosenText(name) {
  return displayValue(fields().byName.get(name));
}

function sectionTitle(text, continued) {
  return element('h2', 'psection', continued ? text + ' (continued)' : text);
}

function buildPacket(packet) {
  const pager = new Pager(packet, applicantHeader());
  pager.newSheet();
  pager.place([element('h1', 'ptitle', 'Report of Immigration Medical Examination and Vaccination Record')]);
  const placeSection = (section) => {
    const title = section.querySelector('legend').textContent.trim();
    const items = printItems(section, []);
    let lead = [sectionTitle(title, false)];
    pager.startSection(() => [sectionTitle(title, true)]);
    const flushLead = () => {
      if (lead) pager.place(lead);
      lead = null;
    };
    // Rows and blocks wait here and are placed together, up to a long text or the vaccination
    // table, which place themselves.
    const pending = [];
    const withLead = (nodes) => {
      const group = (lead || []).concat(nodes);
      lead = null;
      return group;
    };
    const placePending = () => {
      if (pending.length) pager.placeEach(pending.splice(0));
    };
    for (let i = 0; i < items.length;) {
      const item = items[i];
      if (item.type === 'heading') {
        // A group heading stays with the first row of its group.
        const cells = [];
        let j = i + 1;
        while (j < items.length && items[j].type === 'cell') cells.push(items[j++]);
        const rows = packCells(cells);
        const head = element('h3', 'pgroup', item.text);
        pending.push(withLead([head].concat(rows.slice(0, 1))), ...rows.slice(1).map((row) => [row]));
        i = j;
      } else if (item.type === 'cell') {
        const cells = [];
        let j = i;
        while (j < items.length && items[j].type === 'cell') cells.push(items[j++]);
        const rows = packCells(cells);
        // Cells that follow a group are set apart from it, so they do not read as its part.
        if (i > 0 && items[i - 1].type === 'groupEnd') rows[0].classList.add('after-group');
        pending.push(withLead([rows[0]]), ...rows.slice(1).map((row) => [row]));
        i = j;
      } else if (item.type === 'text') {
        placePending();
        pager.placeText(item.label, item.text, lead);
        lead = null;
        i++;
      } else if (item.type === 'signature') {
        // The block is one node, so it moves to the next sheet whole rather than split.
        pending.push(withLead([signatureBlock(item.holder)]));
        i++;
      } else if (item.type === 'vaccines') {
        placePending();
        pager.setContinuation(() => [sectionTitle(title, true), vaccineHeaderRow()]);
        pager.placeEach([withLead([vaccineHeaderRow(), vaccineRow(VACCINES[0])])]
          .concat(VACCINES.slice(1).map((vaccine) => [vaccineRow(vaccine)]), [[retiredVaccineRow()]],
            [[element('p', 'pnote', 'Source of each dose: R = vaccination record, G = given by the civil surgeon, '
              + 'L = laboratory evidence of immunity.')]]));
        i++;
      } else {
        i++;
      }
    }
    placePending();
    flushLead();
    pager.startSection(null);
  };
  for (const section of byId('form').querySelectorAll(':scope > fieldset.section')) {
    pager.keepTogether(() => placeSection(section), section.hasAttribute('data-keep-together'));
  }
  pager.finish();
  return pager.sheets.length;
}

// Lays the form out as the print packet and shows it; returns the number of sheets. Calling it
// again rebuilds the packet from the current values.
let editorScrollY = 0;
let focusBeforePacket = null;

function preparePrintPacket() {
  const packet = byId('printPacket');
  packet.textContent = '';
  if (!document.body.classList.contains('packet-mode')) {
    editorScrollY = window.scrollY;
    const active = document.activeElement;
    focusBeforePacket = active && active !== document.body && !byId('packetView').contains(active) ? active : null;
  }
  document.body.classList.add('packet-mode', 'has-packet');
  // The printed file takes its title from the page's.
  const header = applicantHeader();
  if (!document.body.dataset.title) document.body.dataset.title = document.title;
  document.title = 'Form Tolv, ' + header.name + (header.aNumber ? ' (' + header.aNumber + ')' : '');
  const count = buildPacket(packet);
  TolvMissing.showMissingWithPacket();
  window.scrollTo(0, 0);
  // Keyboard users land on the way back, since the field they were in is now hidden.
  TolvFields.focusWithoutScrolling(byId('packetBack'));
  return count;
}

// Back to the editing view, with focus where it was before the packet (the field, or the
// toolbar command that asked for it). The packet stays printable until the form changes, in
// case the engine still renders pages after its print event.
function closePrintPacket() {
  if (!document.body.classList.contains('packet-mode')) return;
  document.body.classList.remove('packet-mode');
  document.title = document.body.dataset.title || document.title;
  TolvMissing.hideMissingWithPacket();
  window.scrollTo(0, editorScrollY);
  if (document.activeElement === byId('packetBack') || document.activeElement === document.body) {
    const target = focusBeforePacket && focusBeforePacket.isConnected ? focusBeforePacket : byId('form').querySelector('[name]');
    TolvFields.focusWithoutScrolling(target);
  }
  focusBeforePacket = null;
}

function discardPrintPacket() {
  closePrintPacket();
  document.body.classList.remove('has-packet');
  byId('printPacket').textContent = '';
}

// The patient's names, family name first, that the host names a printed file after when
// the form has no file of its own; empty when none is given.
function patientName() {
  const v = (name) => fieldValue(name).trim();
  return [v('applicant.familyName'), v('applicant.givenName'), v('applicant.middleName')].filter(Boolean).join(' ');
}

Object.assign(window, { preparePrintPacket, closePrintPacket, patientName });

return { discardPrintPacket };
})();
