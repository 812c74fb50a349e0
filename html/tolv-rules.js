'use strict';

// Advisory hints shown beside the form. They are reminders for the civil surgeon, never checks
// that block saving or printing, and the current instructions for civil surgeons always take
// precedence over them. When those instructions change, update this table only: the code in
// tolv-hints.js evaluates the rules generically.
//
// Every rule has:
//   id       stable name (tests and the page refer to rules by it)
//   kind     'test'        a test due for the applicant's age on the examination date
//            'vaccine'     a vaccine that applies for the age on the examination date
//            'rows'        vaccine rows that do not apply and still have no entry
//            'consistency' two parts of the form disagree
//            'required'    fields that must be filled in
//   section  the form section whose hint box shows the hint
//   source   where the rule comes from and the date of that source. A value that could not be
//            confirmed against the instructions in force says so in its hint text ("check the
//            current instructions") instead of guessing.
// and, by kind:
//   ages     [[from, until], ...] age ranges on the examination date, from inclusive and until
//            exclusive; an age is '6w', '12m' or '18y'; until may be null (no upper limit)
//   skipVaccinationOnly  the rule is off in a vaccination-record-only case
//   done(v)  for tests: true when the form already records it (v reads a field)
//   also(c)  for tests and vaccines: extra condition on the context (born after, season...)
//   otherwise  for vaccines with also: why the vaccine does not apply when only also fails
//   otherwiseWaiver  for vaccines with also: the blanket waiver for that case (else "Not age
//            appropriate")
//   waiver   for rows rules: the blanket waiver whose rows the rule names
//   check(c) for consistency rules: a message when the rule fires, else null
//   fields   for required rules: the field names that must not be empty
//   when(c)  for required rules: the fields are required only while this holds
//   text     the advisory message, or a function of the context (of the row names, for rows
//            rules) that gives it
//
// Sources (CDC = Centers for Disease Control and Prevention, TI = Technical Instructions for
// Civil Surgeons; ACIP = the Advisory Committee on Immunization Practices). Checked 2026-12.

const TolvRules = (() => {

const TI_TB = 'CDC TI, Tuberculosis, in force since 2018-10-01';
const TI_SYPHILIS = 'CDC TI, Syphilis, in force since 2021-09-01';
const TI_GONORRHEA = 'CDC TI, Gonorrhea, in force since 2021-09-01 (effective date not confirmed; ages 18 through 24 '
  + 'confirmed; positive and treated by the civil surgeon is Class B)';
const TI_TB_REPORTING = TI_TB + '; class B2 (latent infection) reported to the local health department since 2018-10-01';
const TI_TB_ADULT_TST = TI_TB + ': from 2 years of age only an IGRA is accepted; a TST does not replace it';
const FORM_XRAY = 'Form Tolv instructions, edition 03/09/23 (the newest whose text was found): the chest X-ray findings '
  + 'that need no referral are only smooth pleural thickening, diaphragmatic tenting, calcified nodules and calcified '
  + 'lymph nodes; every other finding, discrete linear opacity and "other" among them, calls for referral';
const TI_TB_XRAY = TI_TB + '; ' + FORM_XRAY;
const TI_MENTAL = 'CDC TI, Mental Health, with its algorithm for substance-related disorders (date not confirmed)';
const TI_MENTAL_CONTROLLED = TI_MENTAL + ': a use disorder of a controlled substance is Class A';
const TI_HANSENS = 'CDC TI, Hansen\'s disease (date not confirmed): a suspected case is referred for evaluation';
const MMWR_POLIO = 'CDC, MMWR of 2017-01-13: OPV given before 2016-04-01 counts unless given in a campaign; no OPV given '
  + 'on or after 2016-04-01 counts; no polio dose given before 6 weeks of age counts';
const TI_VACCINATION = 'CDC TI, Vaccination, with its table of age-appropriate vaccines (ACIP schedules)';
const TI_POLIO_ADULTS = TI_VACCINATION + '; IPV for unvaccinated or incompletely vaccinated adults in force since 2024-05-01';
const TI_DOSE_AGES = TI_VACCINATION + '; ACIP minimum ages: MMR from 12 months, polio from 6 weeks';
const FORM_INSTRUCTIONS = 'Form Tolv instructions, edition ' + FORM_EDITION;
const POLICY_EVERY_ROW = 'USCIS Policy Manual, Volume 8, Part B, Chapter 9 (every vaccine on the form gets an entry: '
  + 'a dose, evidence of immunity or a blanket waiver such as "Not age appropriate" or "Not flu season")';
const POLICY_WAIVERS = 'USCIS Policy Manual, Volume 9, Part C, Chapter 3 (vaccination waivers: blanket waivers '
  + 'by the civil surgeon; religious or moral objection only by an individual waiver with its own form and fee, and '
  + 'only to vaccination in any form)';

// Results that count as a test done; "Not required for the age" does not.
const resultGiven = (value) => value !== '' && value !== 'notRequired';

// October 1 to March 31 by the month of the examination.
const fluSeason = (c) => c.examMonth >= 10 || c.examMonth <= 3;

// A vaccine whose waiver reason is a religious or moral objection stays not met: that is no
// blanket waiver, the applicant applies for an individual one (source: POLICY_WAIVERS).
const OBJECTION_NOTE = 'Not met: the applicant objects on religious or moral grounds, which is no blanket waiver; '
  + 'an individual waiver will be requested separately.';

// The ages for which a rule of this table applies, so that other rules follow it.
const dueAges = (id) => HINT_RULES.find((rule) => rule.id === id).ages;

// When a recorded dose counts towards its series. minAge: a dose given younger does not count.
// typeProblem(dose): why the dose's type or date keeps it from counting, or null.
const OPV_COUNTED_BEFORE = '2016-04-01';
const DOSE_RULES = {
  polio: {
    minAge: '6w', minAgeText: '6 weeks', source: MMWR_POLIO,
    // A dose given here is IPV. One of unknown type from before the cut-off was IPV or OPV,
    // and either counts; after it only IPV does, so its type has to be recorded.
    typeProblem: (dose) => {
      if (dose.source === 'given' || dose.type === 'ipv') return null;
      if (dose.type === 'bopv') return 'bOPV or mOPV';
      if (dose.type === 'campaign') return 'OPV given in a campaign';
      if (dose.date < OPV_COUNTED_BEFORE) return null;
      return dose.type === '' ? 'type not recorded; from 04/01/2016 only IPV counts' : 'OPV given on or after 04/01/2016';
    },
  },
  mmr: { minAge: '12m', minAgeText: '12 months', source: TI_DOSE_AGES },
};

// The current official form still has a COVID-19 row; until it is updated civil surgeons
// write N/A in it, and the packet prints it that way.
const COVID_ROW = {
  name: 'COVID-19', printed: 'N/A',
  source: 'USCIS notice: the COVID-19 vaccination requirement ended 2025-01-22; until the form is updated, '
    + 'civil surgeons cross the row out or write N/A',
};

const HINT_RULES = [
  // Tests due for the age.
  {
    id: 'test.igra', kind: 'test', section: 'findings', ages: [['2y', null]], skipVaccinationOnly: true,
    source: TI_TB,
    done: (v) => resultGiven(v('findings.tb.igraResult')),
    text: 'Tuberculosis: an IGRA blood test is due for applicants aged 2 years or older.',
  },
  {
    // Not the overseas rule (an X-ray for everyone from 15): a civil surgeon orders it for these
    // reasons only, at any age. An indeterminate IGRA needs neither a repeat nor an X-ray.
    id: 'test.chestXray', kind: 'test', section: 'findings', ages: [['0d', null]], skipVaccinationOnly: true,
    source: TI_TB,
    also: (c) => c.xrayReasons().length > 0,
    done: (v) => ['normal', 'suggestsTb', 'otherAbnormal'].includes(v('findings.tb.cxrResult')),
    text: (c) => 'Tuberculosis: a chest X-ray is due at any age after ' + c.xrayReasons().join(', ') + '.',
  },
  {
    // Under 2 years only with signs or symptoms of tuberculosis or HIV infection.
    id: 'test.tbUnder2', kind: 'test', section: 'findings', ages: [['0d', '2y']], skipVaccinationOnly: true,
    source: TI_TB,
    also: (c) => c.value('findings.tb.symptoms') === 'present' || c.value('findings.tb.hiv') === 'known',
    done: (v) => resultGiven(v('findings.tb.igraResult')) || v('findings.tb.tstMm').trim() !== '',
    text: 'Tuberculosis: a child under 2 years with signs or symptoms of tuberculosis or known HIV infection needs a TST '
      + 'or an IGRA, and a chest X-ray in two views.',
  },
  {
    id: 'test.syphilis', kind: 'test', section: 'findings', ages: [['18y', '45y']], skipVaccinationOnly: true,
    source: TI_SYPHILIS,
    done: (v) => resultGiven(v('findings.syphilis.screenResult')),
    text: 'Syphilis: a screening test is due for applicants aged 18 through 44 years '
      + '(other ages only when there is reason to suspect infection).',
  },
  {
    id: 'test.gonorrhea', kind: 'test', section: 'findings', ages: [['18y', '25y']], skipVaccinationOnly: true,
    source: TI_GONORRHEA,
    done: (v) => resultGiven(v('findings.gonorrhea.result')),
    text: 'Gonorrhea: a nucleic acid amplification test (NAAT) is due for applicants aged 18 through 24 years.',
  },

  // Vaccines that apply for the age. A vaccine counts as recorded once a waiver reason is chosen,
  // a dose was given here, the series is marked completed with its doses, or there is evidence
  // of immunity that the vaccine accepts (see VACCINES in tolv-fields.js).
  { id: 'vaccine.dtp', kind: 'vaccine', section: 'vaccination', vaccine: 'dtp', ages: [['6w', '7y']],
    source: TI_VACCINATION,
    text: 'DTaP or DT vaccine applies from 6 weeks through 6 years of age.' },
  { id: 'vaccine.tdTdap', kind: 'vaccine', section: 'vaccination', vaccine: 'tdTdap', ages: [['7y', null]],
    source: TI_VACCINATION,
    text: 'Td or Tdap vaccine applies from 7 years of age.' },
  { id: 'vaccine.polio', kind: 'vaccine', section: 'vaccination', vaccine: 'polio', ages: [['6w', null]],
    source: TI_POLIO_ADULTS,
    text: 'Polio vaccine applies from 6 weeks of age; adults who are unvaccinated or incompletely '
      + 'vaccinated are due IPV.' },
  { id: 'vaccine.mmr', kind: 'vaccine', section: 'vaccination', vaccine: 'mmr', ages: [['12m', null]],
    source: TI_VACCINATION,
    also: (c) => c.birthYear >= 1957, otherwise: 'born before 1957',
    text: 'Measles, mumps and rubella vaccine applies from 12 months of age for those born in 1957 or later; '
      + 'laboratory evidence counts only with immunity to all three.' },
  { id: 'vaccine.hib', kind: 'vaccine', section: 'vaccination', vaccine: 'hib', ages: [['6w', '5y']],
    source: TI_VACCINATION,
    text: 'Hib vaccine applies from 6 weeks through 4 years of age.' },
  { id: 'vaccine.hepatitisA', kind: 'vaccine', section: 'vaccination', vaccine: 'hepatitisA', ages: [['12m', '19y']],
    source: TI_VACCINATION,
    text: 'Hepatitis A vaccine applies from 12 months through 18 years of age.' },
  { id: 'vaccine.hepatitisB', kind: 'vaccine', section: 'vaccination', vaccine: 'hepatitisB', ages: [['0d', '60y']],
    source: TI_VACCINATION + ' (ACIP universal adult vaccination through 59 years, 2022; ages confirmed, date of the TI '
      + 'table not confirmed)',
    text: 'Hepatitis B vaccine applies from birth through 59 years of age.' },
  { id: 'vaccine.rotavirus', kind: 'vaccine', section: 'vaccination', vaccine: 'rotavirus', ages: [['6w', '8m']],
    source: TI_VACCINATION,
    text: 'Rotavirus vaccine applies from 6 weeks through 7 months of age.' },
  { id: 'vaccine.meningococcal', kind: 'vaccine', section: 'vaccination', vaccine: 'meningococcal', ages: [['11y', '19y']],
    source: TI_VACCINATION,
    text: 'Meningococcal vaccine applies from 11 through 18 years of age.' },
  { id: 'vaccine.varicella', kind: 'vaccine', section: 'vaccination', vaccine: 'varicella', ages: [['12m', null]],
    source: TI_VACCINATION,
    text: 'Varicella vaccine applies from 12 months of age unless there is laboratory evidence of immunity '
      + 'or a documented history of the disease.' },
  { id: 'vaccine.pneumococcal', kind: 'vaccine', section: 'vaccination', vaccine: 'pneumococcal', ages: [['6w', '5y'], ['65y', null]],
    source: TI_VACCINATION + ' (adult age not confirmed: ACIP lowered it in 2024)',
    text: 'Pneumococcal vaccine applies from 6 weeks through 4 years and for older adults (here from 65 years); '
      + 'check the current instructions for the adult age.' },
  { id: 'vaccine.influenza', kind: 'vaccine', section: 'vaccination', vaccine: 'influenza', ages: [['6m', null]],
    source: TI_VACCINATION,
    also: fluSeason, otherwise: 'not flu season', otherwiseWaiver: 'notFluSeason',
    text: 'Influenza vaccine applies from 6 months of age during the flu season (October 1 to March 31).' },

  // A row the age or the season leaves out still needs an entry: the blanket waiver that says
  // why. The page offers to mark all such rows at once; names are the rows still empty.
  { id: 'rows.notAgeAppropriate', kind: 'rows', section: 'vaccination', waiver: 'notAgeAppropriate',
    source: POLICY_EVERY_ROW,
    text: (names) => 'Not due at this age and still empty: ' + names.join(', ') + '. Each is marked "Not age appropriate".' },
  { id: 'rows.notFluSeason', kind: 'rows', section: 'vaccination', waiver: 'notFluSeason',
    source: POLICY_EVERY_ROW + '; ' + TI_VACCINATION,
    text: () => 'Influenza: out of the flu season (October 1 to March 31) the row is marked "Not flu season".' },

  // Section 6 against section 9.
  {
    id: 'consistency.noneButFindings', kind: 'consistency', section: 'summary', source: FORM_INSTRUCTIONS,
    check: (c) => (c.value('summary.classification') === 'none' && (c.classA.length || c.classB.length)
      ? 'The summary says no Class A or B condition, but section 9 records: ' + c.classA.concat(c.classB).join(', ') + '.'
      : null),
  },
  {
    id: 'consistency.classAMissing', kind: 'consistency', section: 'summary', source: FORM_INSTRUCTIONS,
    check: (c) => (c.value('summary.classification') === 'A' && !c.classA.length
      ? 'The summary says Class A, but no finding in section 9 is Class A.' : null),
  },
  {
    id: 'consistency.classBMissing', kind: 'consistency', section: 'summary', source: FORM_INSTRUCTIONS,
    check: (c) => (c.value('summary.classification') === 'B' && !c.classB.length
      ? 'The summary says Class B, but no finding in section 9 is Class B.' : null),
  },
  {
    id: 'consistency.classAUnderB', kind: 'consistency', section: 'summary', source: FORM_INSTRUCTIONS,
    check: (c) => (c.value('summary.classification') === 'B' && c.classA.length
      ? 'Section 9 records a Class A condition (' + c.classA.join(', ') + '); the summary says Class B.' : null),
  },
  {
    id: 'consistency.findingsWithoutSummary', kind: 'consistency', section: 'summary', source: FORM_INSTRUCTIONS,
    check: (c) => (c.value('summary.classification') === '' && (c.classA.length || c.classB.length)
      ? 'Section 9 records a Class A or B condition; choose the classification of the summary.' : null),
  },

  // Findings against their own classification.
  {
    id: 'consistency.tbResultWithoutClass', kind: 'consistency', section: 'findings', source: TI_TB,
    skipVaccinationOnly: true,
    check: (c) => {
      const reasons = [];
      if (c.value('findings.tb.igraResult') === 'positive') reasons.push('a positive IGRA');
      if (c.tstPositive()) reasons.push('a positive TST');
      if (['suggestsTb', 'otherAbnormal'].includes(c.value('findings.tb.cxrResult'))) reasons.push('an abnormal chest X-ray');
      return reasons.length && !['A', 'B'].includes(c.value('findings.tb.class'))
        ? 'Tuberculosis: ' + reasons.join(' and ') + ' with no Class A or B; check the classification.' : null;
    },
  },
  {
    // Only under 2 years does a TST stand in for the IGRA.
    id: 'consistency.tstFromTwoYears', kind: 'consistency', section: 'findings', source: TI_TB_ADULT_TST,
    skipVaccinationOnly: true,
    check: (c) => (c.ageIn([['2y', null]]) && c.value('findings.tb.tstMm').trim() !== ''
      ? 'Tuberculosis: from 2 years of age a TST does not replace the IGRA; its result decides neither the chest X-ray '
        + 'nor the classification.' : null),
  },
  {
    id: 'consistency.tstReadWindow', kind: 'consistency', section: 'findings', source: TI_TB,
    check: (c) => {
      const days = c.daysBetween('findings.tb.tstDate', 'findings.tb.tstReadDate');
      return days !== null && (days < 2 || days > 3)
        ? 'Tuberculosis: a TST is read 48 to 72 hours after it is placed; these dates are ' + days + ' days apart.' : null;
    },
  },
  {
    id: 'consistency.tbClassBDetail', kind: 'consistency', section: 'findings', source: TI_TB,
    check: (c) => {
      // Kept loadable for older records; a missing detail is a required field instead.
      return c.value('findings.tb.classB') === 'B3'
        ? 'Tuberculosis: B3 (contact) is not a class civil surgeons use; choose B1 or B2.' : null;
    },
  },
  {
    // Referred not only for an X-ray that suggests tuberculosis.
    id: 'consistency.tbReferral', kind: 'consistency', section: 'findings', source: TI_TB,
    check: (c) => {
      if (c.value('findings.tb.referralDate') !== '') return null;
      const reasons = c.tbReferralReasons();
      return reasons.length ? 'Tuberculosis: ' + reasons.join(', ') + ' calls for a referral to the health department; '
        + 'enter the date of referral.' : null;
    },
  },
  {
    // The findings ticked against the result chosen.
    id: 'consistency.cxrFindings', kind: 'consistency', section: 'findings', source: TI_TB_XRAY,
    check: (c) => {
      const result = c.value('findings.tb.cxrResult');
      const referral = c.cxrFindings('referral');
      const other = c.cxrFindings('noReferral');
      const earlier = c.cxrFindings('earlier');
      if (earlier.length) return 'Tuberculosis: an earlier X-ray finding is ticked (' + earlier.join('; ') + '); tick the finding it stands for.';
      if (referral.length && result !== 'suggestsTb') {
        return 'Tuberculosis: findings that call for referral are ticked (' + referral.join('; ') + '), but the X-ray result says '
          + (result === '' ? 'nothing' : '"' + c.optionText('findings.tb.cxrResult') + '"') + '.';
      }
      if (result === 'suggestsTb' && !referral.length) {
        return 'Tuberculosis: the X-ray suggests tuberculosis, but no finding that calls for referral is ticked.';
      }
      if (result === 'normal' && other.length) return 'Tuberculosis: the X-ray is normal, but findings are ticked (' + other.join('; ') + ').';
      return null;
    },
  },
  {
    id: 'consistency.tbB2Reported', kind: 'consistency', section: 'findings', source: TI_TB_REPORTING,
    check: (c) => (c.value('findings.tb.classB') === 'B2' && c.value('findings.tb.b2ReportedDate') === ''
      ? 'Tuberculosis: latent infection (class B2) is reported to the local health department; enter the date it was reported.'
      : null),
  },
  {
    id: 'consistency.tstMillimetres', kind: 'consistency', section: 'findings', source: TI_TB,
    check: (c) => (c.value('findings.tb.tstMm').trim() !== '' && !/^\d+(\.\d+)?$/.test(c.value('findings.tb.tstMm').trim())
      ? 'Tuberculosis: the TST induration is a number of millimeters (0 when there is none).' : null),
  },
  {
    id: 'consistency.syphilisUntreated', kind: 'consistency', section: 'findings', source: TI_SYPHILIS,
    check: (c) => {
      const reactive = c.value('findings.syphilis.screenResult') === 'reactive'
        && c.value('findings.syphilis.confirmResult') !== 'nonreactive';
      const unclassified = ['', 'none'].includes(c.value('findings.syphilis.class'));
      const untreated = c.value('findings.syphilis.treatment').trim() === '';
      return reactive && (unclassified || untreated)
        ? 'Syphilis: a reactive test is recorded ' + (unclassified ? 'with no Class A or B' : 'without treatment')
          + '; check the classification and the treatment.' : null;
    },
  },
  {
    id: 'consistency.gonorrheaUntreated', kind: 'consistency', section: 'findings', source: TI_GONORRHEA,
    check: (c) => {
      if (c.value('findings.gonorrhea.result') !== 'positive') return null;
      const unclassified = ['', 'none'].includes(c.value('findings.gonorrhea.class'));
      const untreated = c.value('findings.gonorrhea.treatment').trim() === '';
      return unclassified || untreated
        ? 'Gonorrhea: a positive test is recorded ' + (unclassified ? 'with no Class A or B' : 'without treatment')
          + '; check the classification and the treatment.' : null;
    },
  },
  {
    id: 'consistency.gonorrheaTreatedClassA', kind: 'consistency', section: 'findings', source: TI_GONORRHEA,
    check: (c) => (c.value('findings.gonorrhea.result') === 'positive' && c.value('findings.gonorrhea.class') === 'A'
      && c.value('findings.gonorrhea.treatment').trim() !== ''
      ? 'Gonorrhea: positive and treated by the civil surgeon is Class B, not Class A.' : null),
  },
  {
    id: 'consistency.gonorrheaNotNaat', kind: 'consistency', section: 'findings', source: TI_GONORRHEA,
    check: (c) => (resultGiven(c.value('findings.gonorrhea.result')) && c.value('findings.gonorrhea.testType') === 'other'
      ? 'Gonorrhea: the instructions ask for a nucleic acid amplification test (NAAT).' : null),
  },
  {
    id: 'consistency.notRequiredButDue', kind: 'consistency', section: 'findings', source: TI_TB + '; ' + TI_SYPHILIS,
    skipVaccinationOnly: true,
    check: (c) => {
      const wrong = [];
      if (c.value('findings.tb.igraResult') === 'notRequired' && c.ageIn(dueAges('test.igra'))) wrong.push('the IGRA');
      if (c.value('findings.tb.cxrResult') === 'notRequired' && c.xrayReasons().length) wrong.push('the chest X-ray');
      if (c.value('findings.syphilis.screenResult') === 'notRequired' && c.ageIn(dueAges('test.syphilis'))) wrong.push('the syphilis test');
      if (c.value('findings.gonorrhea.result') === 'notRequired' && c.ageIn(dueAges('test.gonorrhea'))) wrong.push('the gonorrhea test');
      return wrong.length ? '"Not required" is recorded for ' + wrong.join(', ') + ', but it is due for this applicant.' : null;
    },
  },

  {
    // All syphilis tests are ordered at the examination and run on one blood sample; tests done
    // elsewhere or earlier do not count. The gonorrhea NAAT likewise.
    id: 'consistency.syphilisOneSample', kind: 'consistency', section: 'findings', source: TI_SYPHILIS,
    check: (c) => {
      const screen = c.value('findings.syphilis.screenDate');
      const confirm = c.value('findings.syphilis.confirmDate');
      return screen && confirm && screen !== confirm
        ? 'Syphilis: the screening and the confirmatory test run on the same blood sample, so their dates are the same.' : null;
    },
  },
  {
    id: 'consistency.testBeforeExamination', kind: 'consistency', section: 'findings', source: TI_SYPHILIS + '; ' + TI_GONORRHEA,
    check: (c) => {
      const exam = c.value('summary.examDate');
      const early = [['findings.syphilis.screenDate', 'the syphilis screening test'],
        ['findings.syphilis.confirmDate', 'the confirmatory syphilis test'], ['findings.gonorrhea.testDate', 'the gonorrhea test']]
        .filter(([name]) => exam && c.value(name) && c.value(name) < exam).map(([, what]) => what);
      return early.length ? 'Dated before the examination: ' + early.join(', ') + '. Tests done elsewhere or before the '
        + 'examination do not count; they are ordered at the examination.' : null;
    },
  },

  {
    // Alcohol and substances that are not controlled: Class A only with harmful behavior.
    id: 'consistency.substanceNotControlled', kind: 'consistency', section: 'findings', source: TI_MENTAL,
    check: (c) => {
      if (c.value('findings.substance.kind') !== 'notControlled') return null;
      const classA = c.value('findings.substance.class') === 'A';
      const harmful = c.value('findings.substance.harmful') === true;
      if (classA && !harmful) {
        return 'Substance use: alcohol and other substances that are not controlled are Class A only with current harmful '
          + 'behavior, or past harmful behavior likely to recur; otherwise Class B.';
      }
      return harmful && ['', 'none', 'B'].includes(c.value('findings.substance.class'))
        ? 'Substance use: with harmful behavior a disorder of alcohol or another substance that is not controlled is Class A.'
        : null;
    },
  },
  {
    id: 'consistency.substanceControlled', kind: 'consistency', section: 'findings', source: TI_MENTAL_CONTROLLED,
    check: (c) => (c.value('findings.substance.kind') === 'controlled' && c.value('findings.substance.class') !== 'A'
      ? 'Substance use: a use disorder of a controlled substance is Class A.' : null),
  },
  {
    id: 'consistency.hansensReferral', kind: 'consistency', section: 'findings', source: TI_HANSENS,
    check: (c) => (c.hansensCallsForReferral() && !c.referred()
      ? 'Hansen\'s disease: a suspected case is referred to a specialist or the health department (section 8).' : null),
  },
  {
    // Under 14 a birth certificate or an affidavit may identify the applicant, and a parent may sign.
    id: 'consistency.under14Only', kind: 'consistency', section: 'identification', source: FORM_INSTRUCTIONS,
    check: (c) => {
      if (!c.ageIn([['14y', null]])) return null;
      const what = [];
      if (['birthCertificate', 'affidavit'].includes(c.value('identification.type'))) what.push('a birth certificate or an affidavit as identification');
      if (c.value('statement.signer') === 'parent') what.push('a parent signing for the applicant');
      return what.length ? 'Only for applicants under 14: ' + what.join(' and ') + '.' : null;
    },
  },

  // Dates in order: the applicant (with the interpreter and the preparer) signs once the
  // examination and all follow-up are complete; the civil surgeon after the referral's outcome
  // and any treatment.
  {
    id: 'consistency.signedBeforeFollowUp', kind: 'consistency', section: 'statement', source: FORM_INSTRUCTIONS,
    check: (c) => {
      const complete = c.latest(['summary.examDate', 'summary.followUp1Date', 'summary.followUp2Date']);
      const early = [['statement.signatureDate', 'the applicant'], ['interpreter.signatureDate', 'the interpreter'],
        ['preparer.signatureDate', 'the preparer']].filter(([name]) => c.value(name) && c.value(name) < complete)
        .map(([, who]) => who);
      return early.length ? 'Signed before the examination and its follow-up were complete (' + TolvDates.displayDate(complete)
        + '): ' + early.join(', ') + '.' : null;
    },
  },
  {
    id: 'consistency.surgeonSignedEarly', kind: 'consistency', section: 'surgeon', source: FORM_INSTRUCTIONS,
    check: (c) => {
      const last = c.latest(['summary.examDate', 'summary.followUp1Date', 'summary.followUp2Date',
        'referral.outcomeDate', 'referral.evaluator.treatmentDate']);
      const signed = c.value('surgeon.signatureDate');
      return signed && signed < last ? 'The civil surgeon signs after the examination, its follow-up, the referral\'s '
        + 'outcome and any treatment; the latest of them is ' + TolvDates.displayDate(last) + '.' : null;
    },
  },

  {
    id: 'consistency.evaluatorBeforeReferral', kind: 'consistency', section: 'referral', source: FORM_INSTRUCTIONS,
    check: (c) => {
      const referred = c.value('referral.date');
      const early = [['referral.outcomeDate', 'the date of outcome'], ['referral.evaluator.signatureDate', 'the signature']]
        .filter(([name]) => referred && c.value(name) && c.value(name) < referred).map(([, what]) => what);
      return early.length ? 'The health department or specialist evaluates after the referral (' + TolvDates.displayDate(referred)
        + '); dated before it: ' + early.join(' and ') + '.' : null;
    },
  },
  {
    id: 'consistency.licenseExpired', kind: 'consistency', section: 'surgeon', source: FORM_INSTRUCTIONS,
    check: (c) => {
      const expiry = c.value('surgeon.licenseExpiry');
      const signed = c.value('surgeon.signatureDate');
      return expiry && signed && expiry < signed ? 'The medical license expired on ' + TolvDates.displayDate(expiry)
        + ', before the civil surgeon\'s signature.' : null;
    },
  },

  // The vaccination record against itself.
  {
    id: 'consistency.labEvidenceNotAccepted', kind: 'consistency', section: 'vaccination', source: TI_VACCINATION,
    check: (c) => {
      const names = c.labDosesNotAccepted();
      const accepted = TolvFields.VACCINES.filter((v) => v.labEvidence || v.immuneBy === 'all')
        .map((v) => (v.labEvidence ? v.name : v.name + ' (use the box of each disease)'));
      return names.length
        ? 'Laboratory evidence of immunity counts only for ' + accepted.join(', ') + '; it is recorded as a dose of: '
          + names.join(', ') + '.' : null;
    },
  },
  {
    // Outside the season the blanket waiver is "not flu season", not "not age appropriate".
    id: 'consistency.fluWaiverReason', kind: 'consistency', section: 'vaccination', source: TI_VACCINATION,
    check: (c) => (c.value('vaccination.influenza.waiver') === 'notAgeAppropriate'
      && c.ageIn(dueAges('vaccine.influenza')) && !fluSeason(c)
      ? 'Influenza: outside the flu season (October 1 to March 31) the waiver reason is "Not flu season", '
        + 'not "Not age appropriate".' : null),
  },
  {
    id: 'consistency.doseBeforeBirth', kind: 'consistency', section: 'vaccination', source: TI_VACCINATION,
    check: (c) => {
      const names = c.doseProblems('birth');
      return names.length ? 'Dated before the date of birth: ' + names.join(', ') + '.' : null;
    },
  },
  {
    id: 'consistency.doseTooYoung', kind: 'consistency', section: 'vaccination', source: TI_DOSE_AGES + '; ' + MMWR_POLIO,
    check: (c) => {
      const names = c.doseProblems('age');
      return names.length ? 'Given before the minimum age, so not counted: ' + names.join(', ') + '.' : null;
    },
  },
  {
    id: 'consistency.polioType', kind: 'consistency', section: 'vaccination', source: MMWR_POLIO,
    check: (c) => {
      const names = c.doseProblems('type');
      return names.length ? 'Not counted: ' + names.join(', ') + '. Polio doses count as IPV, or as OPV given before '
        + '04/01/2016 outside a campaign.' : null;
    },
  },
  {
    // One dose given here rarely completes a series; the rest waits for its interval.
    id: 'consistency.givenIncomplete', kind: 'consistency', section: 'vaccination', source: TI_VACCINATION,
    check: (c) => {
      const names = TolvFields.VACCINES.filter((v) => c.doses(v.key).some((d) => d.source === 'given')
        && c.value('vaccination.' + v.key + '.completed') !== true
        && c.value('vaccination.' + v.key + '.waiver') !== 'insufficientInterval').map((v) => v.name);
      return names.length ? 'A dose was given here, and the series is not marked completed: ' + names.join(', ')
        + '. Mark "Insufficient time interval" for the doses still to come, or tick Series completed.' : null;
    },
  },
  {
    id: 'consistency.objectionNotAll', kind: 'consistency', section: 'vaccination', source: POLICY_WAIVERS,
    check: (c) => {
      const rows = TolvFields.VACCINES.filter((v) => c.value('vaccination.' + v.key + '.waiver') === 'beliefs');
      const given = TolvFields.VACCINES.filter((v) => c.doses(v.key).some((d) => d.source === 'given')).map((v) => v.name);
      return rows.length && given.length ? 'A religious or moral objection is to vaccination in any form, yet vaccines '
        + 'were given here: ' + given.join(', ') + '.' : null;
    },
  },
  {
    id: 'consistency.completedWithoutDoses', kind: 'consistency', section: 'vaccination', source: TI_VACCINATION,
    check: (c) => {
      const names = c.completedWithoutDoses();
      return names.length ? 'Series marked completed with no dose date: ' + names.join(', ') + '.' : null;
    },
  },

  // Required fields. Those of a whole section are listed once the section has been started.
  { id: 'required.applicant', kind: 'required', section: 'applicant', source: FORM_INSTRUCTIONS,
    fields: ['applicant.familyName', 'applicant.givenName', 'applicant.address.street', 'applicant.address.city',
      'applicant.address.country', 'applicant.sex', 'applicant.dateOfBirth', 'applicant.birthCity',
      'applicant.birthCountry'] },
  { id: 'required.statement', kind: 'required', section: 'statement', source: FORM_INSTRUCTIONS,
    fields: ['statement.language', 'statement.signatureDate'] },
  { id: 'required.statementInterpreter', kind: 'required', section: 'statement', source: FORM_INSTRUCTIONS,
    when: (c) => c.value('statement.language') === 'interpreter',
    fields: ['statement.interpreterLanguage'] },
  { id: 'required.interpreter', kind: 'required', section: 'interpreter', source: FORM_INSTRUCTIONS,
    when: (c) => c.value('statement.language') === 'interpreter',
    fields: ['interpreter.familyName', 'interpreter.givenName', 'interpreter.language', 'interpreter.signatureDate'] },
  // The number only "if applicable": required for documents that always carry one, not for
  // an affidavit, a birth certificate or another identification.
  { id: 'required.identification', kind: 'required', section: 'identification', source: FORM_INSTRUCTIONS,
    fields: ['identification.type'] },
  { id: 'required.identificationNumber', kind: 'required', section: 'identification', source: FORM_INSTRUCTIONS,
    when: (c) => ['passport', 'driversLicense', 'stateId', 'permanentResidentCard', 'employmentAuthorization']
      .includes(c.value('identification.type')),
    fields: ['identification.number'] },
  { id: 'required.identificationOther', kind: 'required', section: 'identification', source: FORM_INSTRUCTIONS,
    when: (c) => c.value('identification.type') === 'otherPhotoId',
    fields: ['identification.typeOther'] },
  { id: 'required.summary', kind: 'required', section: 'summary', skipVaccinationOnly: true, source: FORM_INSTRUCTIONS,
    fields: ['summary.classification', 'summary.examDate'] },
  { id: 'required.surgeon', kind: 'required', section: 'surgeon', source: FORM_INSTRUCTIONS,
    fields: ['surgeon.familyName', 'surgeon.givenName', 'surgeon.practiceName', 'surgeon.address.street',
      'surgeon.address.city', 'surgeon.address.state', 'surgeon.address.zip', 'surgeon.phone',
      'surgeon.licenseNumber', 'surgeon.licenseState', 'surgeon.signatureDate'] },
  { id: 'required.referral', kind: 'required', section: 'referral', source: FORM_INSTRUCTIONS,
    when: (c) => c.referred(),
    fields: ['referral.name', 'referral.date', 'referral.reason'] },
  { id: 'required.findings', kind: 'required', section: 'findings', skipVaccinationOnly: true, source: FORM_INSTRUCTIONS,
    fields: ['findings.tb.class', 'findings.syphilis.class', 'findings.gonorrhea.class',
      'findings.hansens.class', 'findings.mental.class', 'findings.substance.class'] },
  { id: 'required.tbClassB', kind: 'required', section: 'findings', skipVaccinationOnly: true, source: TI_TB,
    when: (c) => c.value('findings.tb.class') === 'B',
    fields: ['findings.tb.classB'] },
  { id: 'required.igraType', kind: 'required', section: 'findings', skipVaccinationOnly: true, source: TI_TB,
    when: (c) => resultGiven(c.value('findings.tb.igraResult')),
    fields: ['findings.tb.igraType'] },
];

// Parts of the form that cannot apply are folded to one line, so that Tab passes them by; what
// they hold is kept and printed as ever, and the user can open them by hand. part: the
// data-collapsible name in the page; applies(c): the part may be needed; why: the folded line.
const COLLAPSING_RULES = [
  // A preparer needs no interpreter section, so English alone folds it.
  { part: 'interpreter', source: FORM_INSTRUCTIONS,
    applies: (c) => c.value('statement.language') !== 'english',
    why: 'Not needed: the applicant reads and understands English (section 2).' },
  { part: 'preparer', source: FORM_INSTRUCTIONS,
    applies: (c) => c.value('statement.language') !== 'english' || c.value('statement.preparer') === true,
    why: 'Not needed: the applicant reads English and named no preparer (section 2).' },
  { part: 'referral', source: TI_TB + '; ' + TI_HANSENS,
    applies: (c) => c.referralReasons().length > 0,
    why: 'Not needed: nothing in section 9 calls for a referral.' },
  { part: 'xrayFindings', source: TI_TB_XRAY,
    applies: (c) => c.xrayTaken(),
    why: 'No chest X-ray taken: its findings open with its date or result.' },
];

return { HINT_RULES, OBJECTION_NOTE, DOSE_RULES, COVID_ROW, COLLAPSING_RULES };
})();
