#include "host/tolv_view.h"

#include <utility>

#include "host/command_link.h"
#include "host/host_texts.h"
#include "host/page_contract.h"
#include "host/page_location.h"
#include "storage/paths.h"
#include "storage/recovery_store.h"

namespace praxora {

namespace {

// The address without its fragment or query: a reload or an in-page link is the same page.
std::string WithoutFragment(const std::string& url) {
    return url.substr(0, url.find_first_of("#?"));
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           LowerAscii(text.substr(text.size() - suffix.size())) == suffix;
}

}  // namespace

CTolvView::CTolvView(IFormEngine& engine, IHostUi& ui, Options options)
    : m_engine(engine), m_ui(ui), m_options(std::move(options)) {
    m_engine.SetEventSink(this);
}

CTolvView::~CTolvView() = default;

void CTolvView::OnInitialUpdate() {
    ExecuteCommand([this] { LoadFormPage(); });
}

const std::string& CTolvView::FormPageUrl() {
    if (!m_formPageUrl) {
        const std::string pagePath =
            PagePathForExecutable(m_options.executablePath.value_or(GetExecutablePath()));
        m_formPageUrl = pagePath.empty() ? std::string() : FileUrlFromPath(pagePath);
    }
    return *m_formPageUrl;
}

bool CTolvView::IsFormPageUrl(const std::string& url) {
    const std::string form = FormPageUrl();
    return !form.empty() && WithoutFragment(url) == form;
}

bool CTolvView::LoadFormPage() {
    const std::string executablePath = m_options.executablePath.value_or(GetExecutablePath());
    const std::string pagePath = PagePathForExecutable(executablePath);
    if (pagePath.empty()) {
        return false;
    }
    if (!PathExists(pagePath)) {
        m_ui.ShowError(MissingPageMessage(pagePath, executablePath));
        return false;
    }
    const std::string url = FileUrlFromPath(pagePath);
    if (url.empty()) {
        return false;
    }
    m_formShown = false;
    m_engine.Navigate(url);
    return true;
}

bool CTolvView::RunScript(const std::string& script) {
    return m_engine.RunScript(script);
}

ElementLookupStatus CTolvView::GetNativeBufferElement(BufferElementInfo* element) {
    if (element == nullptr) {
        return ElementLookupStatus::NoPlace;
    }
    *element = BufferElementInfo{};
    return m_engine.LookupBufferElement(*element);
}

bool CTolvView::SetNativeBuffer(const std::string& text) {
    return m_engine.WriteBuffer(text) == BufferAccess::Done;
}

bool CTolvView::GetNativeBuffer(std::string& text) {
    text.clear();
    if (m_engine.ReadBuffer(text) == BufferAccess::Done) {
        return true;
    }
    text.clear();
    return false;
}

void CTolvView::Execute(Command command) {
    const std::string key =
        std::to_string(static_cast<int>(command.operation)) + (command.argument ? "+" : "");
    m_queue.SubmitCommand(key, [this, command] { Run(command); });
}

void CTolvView::Run(Command command) {
    switch (command.operation) {
        case Operation::NewRecord:
            NewRecord();
            break;
        case Operation::OpenRecord:
            OpenRecord();
            break;
        case Operation::SaveRecord:
            SaveRecord(command.argument);
            break;
        case Operation::PrintPreview:
            PrintPreview();
            break;
        case Operation::Print:
            Print();
            break;
        case Operation::SaveSurgeonDefaults:
            SaveSurgeonDefaults();
            break;
        case Operation::ApplySurgeonDefaults:
            ApplySurgeonDefaults(command.argument);
            break;
        case Operation::FillTestData:
            FillTestData();
            break;
        case Operation::ShowAboutBox:
            m_ui.ShowAboutBox();
            break;
        case Operation::CloseWindow:
            // Posted: the window closes after the command link or menu event returned.
            m_ui.RequestClose();
            break;
        case Operation::FormChanged:
            NoteFormChanged();
            break;
        case Operation::RestoreRecovery:
            RestoreRecoveryCopy();
            break;
        case Operation::DiscardRecovery:
            DiscardRecoveryCopy();
            break;
    }
}

void CTolvView::HandleAppCommand(const std::string& word) {
    if (const auto command = CommandForWord(word)) {
        Run(*command);
    }
}

void CTolvView::FillTestData() {
    // Test data never lands in a patient's file: the form is unbound first, as New does,
    // and what it held is kept as a recovery copy.
    WriteRecoveryCopy();
    m_strCurrentPath.clear();
    m_recordIdentity = FileIdentity{};
    UpdateTitle();
    page::FillTestData(*this);
    SetCopyAside();
    OfferNextRecoveryCopy();
}

void CTolvView::ExecuteCommand(CommandQueue::Operation operation) {
    m_queue.Submit(std::move(operation));
}

void CTolvView::RequestClose(std::function<void()> destroy) {
    m_queue.Close([this, destroy = std::move(destroy)] {
        WriteRecoveryCopy();
        WaitForRecoveryCopy();
        destroy();
    });
}

void CTolvView::OpenRecordOnceLoaded(const std::string& path) {
    m_pendingOpenPath = path;
}

void CTolvView::SetDocumentCompleteListener(std::function<void(const std::string&)> listener) {
    m_documentCompleteListener = std::move(listener);
}

bool CTolvView::OnBeforeNavigate(const std::string& url) {
    if (auto word = CommandWordOf(url)) {
        // Cancel first. Only the form page may command the host; the command runs now
        // when the view is idle, else after the operation that is running.
        if (m_formShown) {
            if (const auto command = CommandForWord(*word)) {
                Execute(*command);
            }
        }
        return true;
    }
    if (IsFormPageUrl(url)) {
        return false;
    }
    // The view never leaves the form page. A record file dropped on the window arrives
    // as a navigation to its address: it is opened as File > Open opens a chosen file.
    const std::string path = PathFromFileUrl(url);
    if (!path.empty() && m_formShown &&
        (EndsWithIgnoringCase(path, ".tolv") || EndsWithIgnoringCase(path, ".json"))) {
        m_queue.SubmitCommand("open:" + path, [this, path] { OpenRecordFile(path); });
    }
    return true;
}

void CTolvView::OnDocumentComplete(const std::string& url) {
    if (!IsFormPageUrl(url)) {
        return;
    }
    auto completed = [this, url, afterCrash = m_reloadingAfterCrash] {
        m_formShown = true;
        // Every completed load gets the saved defaults, silently.
        ApplySurgeonDefaults(false);
        if (afterCrash) {
            m_ui.ShowWarning(m_offered.empty() ? texts::kPageReloaded
                                               : std::string(texts::kPageReloaded) +
                                                     texts::kPageReloadedWithCopy);
        }
        if (!m_pendingOpenPath.empty()) {
            OpenRecordFile(std::exchange(m_pendingOpenPath, std::string()));
        }
        if (!m_firstLoadDone) {
            m_firstLoadDone = true;
            OfferOrphanedCopies();
        }
        OfferNextRecoveryCopy();
        if (m_documentCompleteListener) {
            m_documentCompleteListener(url);
        }
    };
    if (m_reloadingAfterCrash) {
        // Commands held while the page was gone run after it is back and has said so.
        m_reloadingAfterCrash = false;
        m_queue.Resume(completed);
    } else {
        ExecuteCommand(completed);
    }
}

void CTolvView::OnPageProcessEnded() {
    if (m_reloadingAfterCrash || m_queue.IsClosed()) {
        return;
    }
    m_formShown = false;
    m_offerShown = false;
    m_reloadingAfterCrash = true;
    // The reloaded form starts empty: it must not stay bound to the record's file, or a
    // Save would write the empty form over it. Unsaved work is in its copy, offered
    // once the form is back; a record without changes is simply opened again.
    if (m_unsavedChanges) {
        SetCopyAside();  // the page is gone: its last copy is all there is
    } else if (!m_strCurrentPath.empty()) {
        m_pendingOpenPath = m_strCurrentPath;
    }
    m_strCurrentPath.clear();
    m_recordIdentity = FileIdentity{};
    UpdateTitle();
    m_queue.Hold();
    // The page was there a moment ago: load it again, which starts a new page process.
    const std::string url = FormPageUrl();
    if (url.empty()) {
        m_reloadingAfterCrash = false;
        m_queue.Resume();
        return;
    }
    m_engine.Navigate(url);
}

}  // namespace praxora
