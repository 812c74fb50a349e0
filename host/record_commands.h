#pragma once

#include <optional>
#include <string>

#include "host/file_dialog.h"
#include "host/form_session.h"

namespace praxora {

class RecordDocument;
class RecoveryCopies;
class SurgeonDefaults;

// The patient record commands: New, Open, Save and Save As, and test data, which
// replaces the form as New does. They act on the record document; whatever a command
// replaces is kept as a recovery copy and offered.
class RecordCommands {
public:
    RecordCommands(FormSession& session, RecordDocument& document, RecoveryCopies& recovery,
                   SurgeonDefaults& defaults)
        : m_session(session), m_document(document), m_recovery(recovery), m_defaults(defaults) {}

    void NewRecord();
    void OpenRecord();
    // Open without the dialog; true when the form shows the file.
    bool OpenRecordFile(const std::string& path);
    void SaveRecord(bool saveAs);
    void FillTestData();
    // Brings the form's recovery copy up to date before the form is replaced or the
    // window closes; a form holding only the clinic defaults is not kept.
    void KeepUnsavedWork();

private:
    // Where the dialog starts and what it proposes; a Save's proposal comes from the
    // record text about to be saved.
    FileDialogRequest DialogRequest(FileDialogRequest::Kind kind,
                                    const std::string& recordText) const;
    std::optional<std::string> ChooseRecordFile(FileDialogRequest request);
    // The file a Save writes: chosen in the dialog, and asked about when it exists.
    std::optional<std::string> ChooseSaveTarget(const std::string& recordText);

    FormSession& m_session;
    RecordDocument& m_document;
    RecoveryCopies& m_recovery;
    SurgeonDefaults& m_defaults;
};

}  // namespace praxora
