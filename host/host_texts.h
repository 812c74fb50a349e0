#pragma once

#include "host/platform_texts.h"

// Texts of the form host that the user sees or that the page receives.
namespace praxora::texts {

inline constexpr const char* kAppTitle = "Praxora";
inline constexpr const char* kFrameTitle = "Tolv Patient Files";
inline constexpr const char* kTitleSeparator = " - ";
inline constexpr const char* kPreviewTitle = "Print Preview";
inline constexpr const char* kReadOnlyTitleMark = " (read-only)";

inline constexpr const char* kPageRelativePath = "html/tolv.html";

// The first %s receives the full path that was tested, the second the program file's name.
inline constexpr const char* kMissingPageFormat =
    "The Tolv HTML interface could not be found:%n%n%s%n%nRebuild the project so the html folder "
    "is copied beside %s.";

inline constexpr const char* kCommandLinkScheme = "tolv:";

// Record commands.
inline constexpr const char* kOpenRecordFailed = "Could not open the selected patient record.";
inline constexpr const char* kCollectRecordFailed =
    "Could not collect the patient information from the form.";
inline constexpr const char* kSaveRecordFailed = "Could not save the patient record.";
inline constexpr const char* kNotARecord =
    "It is not a patient record that this version of Praxora can read.";
// Begins the exchange buffer's text when the page refused a record: the rest says why, and
// follows kNotARecord in the message.
inline constexpr const char* kRefusalMark = "refused:";
inline constexpr const char* kNoDataFolder =
    "There is no folder for Praxora's data: the user account has no home folder.";
// The %s receives the record file's name.
inline constexpr const char* kRecordChangedOnDisk =
    "%s was changed by another program or workstation since it was opened or saved here.";
inline constexpr const char* kRecordLinkedElsewhere =
    "%s was replaced by a link to another file since it was opened or saved here. "
    "Overwrite would write this form into that file:";
inline constexpr const char* kRecordMissingOnDisk =
    "%s was deleted, moved or renamed since it was opened or saved here.";
inline constexpr const char* kChangedFileChoices =
    "Overwrite it with this form, save this form under another name, reload the file as it "
    "is now (this form's changes are kept as a recovery copy), or cancel?";
// After a failed save, whatever the cause: the form is kept and may go elsewhere.
inline constexpr const char* kSaveElsewhereOffer = "Save this form under another name?";
// A save that Open could not read back; the %s receives the size limit.
inline constexpr const char* kRecordTooLargeToSave =
    "The form's record would be larger than the %s a record may have, so it could not be "
    "opened again. Shorten the longest texts in the form.";
// Told after Open: the %s receives the record file's name.
inline constexpr const char* kOpenedReadOnly = "%s is open read-only: a Save cannot replace it.";
inline constexpr const char* kReadOnlySaveAs = "Use Save As to keep changes in another file.";
// Asked before a save replaces a file that exists; the %s receive the file's name, then
// whose record it holds.
inline constexpr const char* kReplaceFileQuestion = "%s already exists.";
inline constexpr const char* kReplacedFileHolds = "It holds the record of %s.";
inline constexpr const char* kReplaceFileChoices = "Replace it with this form?";
inline constexpr const char* kSaveDefaultsFailed = "Could not save the Civil Surgeon defaults.";
inline constexpr const char* kReplaceDefaultsWithBlank =
    "The civil surgeon section of the form is empty.\n\nReplace the saved clinic defaults with "
    "empty ones?";

// Recovery of unsaved forms.
inline constexpr const char* kPageReloaded = "The form stopped working and had to be reloaded.";
inline constexpr const char* kPageReloadedWithCopy =
    "\n\nIts unsaved changes, as last kept, are offered at the top of the form: choose "
    "Restore to bring them back.";
inline constexpr const char* kRestoreFailed = "Could not restore the unsaved form.";
// Why a kept copy cannot be restored; the bar offers Discard for it. The %s receives its
// size.
inline constexpr const char* kCopyForeign =
    "It is a link or belongs to another user, so Praxora does not read it.";
inline constexpr const char* kCopyTooLarge = "It is %s, larger than a record may be.";
inline constexpr const char* kCopyDamaged = "It is damaged.";
inline constexpr const char* kCopyUnreadable = "It cannot be read.";
// The %s receives the full path of the file the copy was bound to.
inline constexpr const char* kRestoreBindQuestion =
    "This unsaved form was kept for the file:\n\n%s\n\nKeep it bound to that file, so that "
    "Save writes it there? (No restores it as a new record that Save asks a name for.)";
// The %s receives the record file's name.
inline constexpr const char* kPageReloadedRecordReopened =
    "\n\n%s is opened again as it was last saved.";
// The form's last changes had no copy yet.
inline constexpr const char* kPageReloadedTypingLost =
    "\n\nWhat was typed in the last seconds before this may be lost.";
// Shown in the page while unsaved work has no recovery copy, until one is written again.
inline constexpr const char* kUnprotectedWork = "Unsaved changes are not being protected.";
inline constexpr const char* kRecoveryCopyNotWritten =
    "The recovery copy could not be written (the disk may be full or read-only). Praxora "
    "keeps trying; save the record to be safe.";
// Asked at Open; the %s receive the record file's name, who, where and since when.
inline constexpr const char* kRecordOpenElsewhere =
    "%s is open in Praxora by %s on %s since %s. Changes saved in one place can replace "
    "those saved in the other.\n\nOpen it anyway?";
inline constexpr const char* kRecordOpenByUnknown =
    "%s seems to be open in another Praxora window or on another workstation (its lock "
    "file cannot be read). Changes saved in one place can replace those saved in the "
    "other.\n\nOpen it anyway?";

// File dialogs: description and pattern pairs, each part ended by "|", the whole by "||".
inline constexpr const char* kOpenRecordFilter =
    "Tolv Patient Record (*.tolv;*.json)|*.tolv;*.json|All Files (*.*)|*.*||";
inline constexpr const char* kSaveRecordFilter =
    "Tolv Patient Record (*.tolv)|*.tolv|JSON Files (*.json)|*.json||";
inline constexpr const char* kRecordExtension = "tolv";
// A new record's file is named after its patient; this only when the form names nobody.
inline constexpr const char* kUnnamedRecordStem = "Tolv-Patient";

// Printing.
inline constexpr const char* kPreviewFailed = "Could not prepare the print preview.";
inline constexpr const char* kPrintFailed = "Could not prepare the pages to print.";
// The busy bar while printing runs.
inline constexpr const char* kPreparingPreview = "Preparing the print preview...";
inline constexpr const char* kPreparingPrint = "Preparing the pages to print...";
inline constexpr const char* kSendingPrint = "Sending the pages to the printer...";
// The print job's and the printed file's name for a form without a record file.
inline constexpr const char* kProposedPrintName = "Tolv-Patient";

}  // namespace praxora::texts
