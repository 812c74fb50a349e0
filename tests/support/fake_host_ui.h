#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_ui.h"

namespace praxora::testing {

// Records every message, dialog and title instead of showing them; file choosers are
// answered from a queue (an empty queue answers as a cancel).
class FakeHostUi : public IHostUi {
public:
    std::vector<std::string> errors;
    std::vector<std::string> titles;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::optional<FileDialogChoice>> fileAnswers;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    bool answerYes = false;
    std::vector<std::string> replaceQuestions;
    bool answerReplace = false;
    std::vector<std::string> changedFileQuestions;
    ChangedFileChoice changedFileAnswer = ChangedFileChoice::Cancel;
    // Failures that offered Save As are recorded among the errors too.
    int saveAsOffers = 0;
    bool answerSaveAs = false;
    // Tasks asked to run later, with their delay; RunLaterTasks runs them.
    std::vector<std::pair<int, std::function<void()>>> laterTasks;
    int aboutBoxes = 0;
    int helpShown = 0;
    int closeRequests = 0;
    std::vector<std::string> previews;
    // Runs while the preview is "open", with its print action.
    std::function<void(const std::string& pdfPath, const std::function<void()>& print)>
        whilePreviewOpen;

    void ShowError(const std::string& message) override { errors.push_back(message); }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void ShowWarning(const std::string& message) override { warnings.push_back(message); }
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return answerYes;
    }
    bool AskToReplace(const std::string& question) override {
        replaceQuestions.push_back(question);
        return answerReplace;
    }
    ChangedFileChoice AskAboutChangedFile(const std::string& question) override {
        changedFileQuestions.push_back(question);
        return changedFileAnswer;
    }
    bool OfferSaveAs(const std::string& message) override {
        errors.push_back(message);
        ++saveAsOffers;
        return answerSaveAs;
    }
    void CallLater(int delayMs, std::function<void()> task) override {
        laterTasks.emplace_back(delayMs, std::move(task));
    }
    // Runs the tasks asked for so far (as the event loop would, once their time came).
    void RunLaterTasks() {
        auto tasks = std::move(laterTasks);
        laterTasks.clear();
        for (auto& task : tasks) {
            task.second();
        }
    }

    std::optional<FileDialogChoice> ChooseFile(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    void ShowAboutBox() override { ++aboutBoxes; }
    void ShowHelp() override { ++helpShown; }

    // The busy notices asked for; busyCancel is the current one's Cancel, while shown.
    std::vector<std::string> busyMessages;
    std::function<void()> busyCancel;
    bool busyShown = false;
    void ShowBusy(const std::string& message, std::function<void()> cancel) override {
        busyMessages.push_back(message);
        busyCancel = std::move(cancel);
        busyShown = true;
    }
    void HideBusy() override {
        busyCancel = nullptr;
        busyShown = false;
    }

    // The preview's answer when its PDF cannot be shown.
    bool previewFails = false;

    std::vector<std::string> previewTitles;
    int focusRequests = 0;
    void FocusForm() override { ++focusRequests; }

    bool ShowPrintPreview(const std::string& pdfPath, const std::string& title,
                          const std::function<void()>& print) override {
        previews.push_back(pdfPath);
        previewTitles.push_back(title);
        if (previewFails) {
            return false;
        }
        if (whilePreviewOpen) {
            whilePreviewOpen(pdfPath, print);
        }
        return true;
    }

    void RequestClose() override { ++closeRequests; }
};

}  // namespace praxora::testing
