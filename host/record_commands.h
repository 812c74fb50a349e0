#pragma once

#include <optional>
#include <string>

#include "host/file_dialog.h"
#include "host/form_session.h"

namespace praxora {

class RecoveryCopies;
class SurgeonDefaults;

// The patient record commands: New, Open, Save and Save As, and test data, which
// replaces the form as New does. Whatever a command replaces is kept as a recovery copy.
class RecordCommands {
public:
    RecordCommands(FormSession& session, RecoveryCopies& recovery, SurgeonDefaults& defaults)
        : m_session(session), m_recovery(recovery), m_defaults(defaults) {}

    void NewRecord();
    void OpenRecord();
    // Open without the dialog; true when the form shows the file.
    bool OpenRecordFile(const std::string& path);
    void SaveRecord(bool saveAs);
    void FillTestData();

private:
    std::optional<std::string> ChooseRecordFile(FileDialogRequest::Kind kind);

    FormSession& m_session;
    RecoveryCopies& m_recovery;
    SurgeonDefaults& m_defaults;
};

}  // namespace praxora
