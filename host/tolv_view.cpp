#include "host/tolv_view.h"

#include <utility>

#include "host/command_link.h"
#include "host/host_texts.h"
#include "host/message_format.h"
#include "host/page_contract.h"
#include "host/page_location.h"
#include "storage/paths.h"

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
    : m_engine(engine),
      m_ui(ui),
      m_options(std::move(options)),
      m_session(*this, ui),
      m_document(m_session, m_queue, m_options.recoveryFolder),
      m_recovery(m_session, m_document),
      m_defaults(m_session),
      m_records(m_session, m_document, m_recovery, m_defaults),
      m_printing(m_session, m_document, engine) {
    m_engine.SetEventSink(this);
}

CTolvView::~CTolvView() = default;

void CTolvView::OnInitialUpdate() {
    PostTask([this] { LoadFormPage(); });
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
    m_session.formShown = false;
    m_hostLoadPending = true;
    m_engine.Navigate(url);
    return true;
}

bool CTolvView::RunScript(const std::string& script) {
    return m_engine.RunScript(script);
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

void CTolvView::PostCommand(const Command& command) {
    m_queue.SubmitCommand(command.word, [this, command] { RunNow(command); });
}

void CTolvView::PostTask(CommandQueue::Operation operation) {
    m_queue.Submit(std::move(operation));
}

void CTolvView::RequestClose(std::function<void()> destroy) {
    m_queue.Close([this, destroy = std::move(destroy)] {
        m_records.KeepUnsavedWork();
        WaitForRecoveryCopy();
        m_recovery.CloseBar();  // what was discarded goes for good with the window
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
    // Decided from state alone, inside the engine's callback. Only the host loads the
    // form page: every other navigation is refused, the page's own address included (a
    // dropped copy of its address would load an empty form under the record's name).
    // Command links and dropped records run once the event loop hands them back
    // (OnNavigationRefused). In-page links only move within the form.
    if (CommandWordOf(url)) {
        return true;
    }
    const std::string& form = FormPageUrl();
    if (form.empty()) {
        return true;
    }
    if (m_hostLoadPending && WithoutFragment(url) == form) {
        return false;
    }
    const bool inPageLink = m_session.formShown && url.size() > form.size() &&
                            url.compare(0, form.size(), form) == 0 && url[form.size()] == '#';
    return !inPageLink;
}

std::string CTolvView::DroppedRecordPath(const std::string& url) const {
    const std::string path = PathFromFileUrl(url);
    const bool record = EndsWithIgnoringCase(path, ".tolv") || EndsWithIgnoringCase(path, ".json");
    return record ? path : std::string();
}

void CTolvView::RunPageCommand(const Command& command) {
    // Asked when the command's turn comes: the page consumes what its click or script
    // recorded, so a link that only arrived as a drop finds nothing there.
    if (page::TakeHostCommand(m_session.bridge, command.word)) {
        RunNow(command);
    }
}

void CTolvView::OnNavigationRefused(const std::string& url) {
    // Only the form page may command the host; the command runs now when the view is
    // idle, else after the operation that is running.
    if (!m_session.formShown) {
        return;
    }
    if (auto word = CommandWordOf(url)) {
        if (const Command* command = CommandForWord(*word)) {
            m_queue.SubmitCommand(command->word, [this, command] { RunPageCommand(*command); });
        }
        return;
    }
    // A dropped record file is opened as File > Open opens a chosen file.
    const std::string path = DroppedRecordPath(url);
    if (!path.empty()) {
        m_queue.SubmitCommand("open:" + path, [this, path] { OpenRecordFile(path); });
    }
}

void CTolvView::OnDocumentComplete(const std::string& url) {
    if (!IsFormPageUrl(url)) {
        return;
    }
    // The first load has nothing to lose yet, however it came.
    const bool startedHere = std::exchange(m_hostLoadPending, false) || !m_firstLoadDone;
    if (!startedHere && !m_reloadingAfterCrash) {
        // A load the host did not start, if one still gets through, left an empty form:
        // handled as a crash is, except that the page is already back.
        if (m_queue.IsClosed()) {
            return;
        }
        FormLost();
    }
    auto completed = [this, url, afterLoss = !startedHere || m_reloadingAfterCrash,
                      details = std::exchange(m_lossDetails, std::string())] {
        m_session.formShown = true;
        // Every completed load gets the saved defaults, silently.
        ApplySurgeonDefaults(false);
        if (afterLoss) {
            std::string message = texts::kPageReloaded;
            if (m_recovery.HasOffers()) {
                message += texts::kPageReloadedWithCopy;
            }
            m_ui.ShowWarning(message + details);
        }
        if (!m_pendingOpenPath.empty()) {
            OpenRecordFile(std::exchange(m_pendingOpenPath, std::string()));
        }
        if (!m_firstLoadDone) {
            m_firstLoadDone = true;
            // Keys typed as soon as the form shows land in its first field.
            m_ui.FocusForm();
            m_recovery.OfferOrphans();
        }
        m_recovery.OfferNext();
        if (m_documentCompleteListener) {
            m_documentCompleteListener(url);
        }
    };
    if (m_reloadingAfterCrash) {
        // Commands held while the page was gone run after it is back and has said so.
        m_reloadingAfterCrash = false;
        m_queue.Resume(completed);
    } else {
        PostTask(completed);
    }
}

void CTolvView::FormLost() {
    m_session.formShown = false;
    m_recovery.PageGone();
    // The page is gone: its last copy is all there is of its unsaved work, offered once
    // the form is back. The record is opened again from disk, so the form stays bound to
    // it; until then it is unbound, or a Save would write the empty form over the file.
    bool lostWork = false;
    m_recovery.SetAside(&lostWork);
    std::string details;
    if (m_document.IsBound()) {
        m_pendingOpenPath = m_document.Path();
        details +=
            FormatMessageText(texts::kPageReloadedRecordReopened, {FileNameOf(m_document.Path())});
    }
    if (lostWork) {
        details += texts::kPageReloadedTypingLost;
    }
    m_lossDetails = details;
    m_document.Unbind();
    m_document.UpdateTitle();
}

void CTolvView::OnPageProcessEnded() {
    if (m_reloadingAfterCrash || m_queue.IsClosed()) {
        return;
    }
    FormLost();
    // The page was there a moment ago: load it again, which starts a new page process.
    // Commands wait until it is back.
    const std::string url = FormPageUrl();
    if (url.empty()) {
        return;
    }
    m_reloadingAfterCrash = true;
    m_queue.Hold();
    m_hostLoadPending = true;
    m_engine.Navigate(url);
}

}  // namespace praxora
