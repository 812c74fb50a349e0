/*
 * Runs posted tasks on the UI thread one by one, in posting order, each through a message sent to
 * a hidden message-only window, and pumps single messages for callers that wait. PostToWindowsLoop
 * creates the window on first use, queues the task and posts messages until each queued task has
 * one in flight. The window procedure runs the oldest task and then posts for any tasks still
 * without a message. Both share one static queue.
 */
#include "host/webview2/core/windows_event_loop.h"

#include <windows.h>

#include <deque>
#include <utility>

namespace praxora::webview2 {

namespace {

constexpr UINT kRunTask = WM_APP + 0x50;
constexpr const wchar_t* kWindowClass = L"PraxoraEventLoopTasks";

// Tasks in the order posted. Each posted message runs the oldest one; a message that
// could not be posted (a full queue) is made up for by the next one that is handled.
struct TaskQueue {
    std::deque<std::function<void()>> tasks;
    // Run messages posted but not yet handled; PostRunMessages never raises it above the number of
    // queued tasks.
    size_t messagesInFlight = 0;
    HWND window = nullptr;
};

TaskQueue& Queue() {
    static TaskQueue queue;
    return queue;
}

void PostRunMessages() {
    TaskQueue& queue = Queue();
    // Stops at the first failed post. For example, with 3 tasks and 1 in flight it posts twice.
    while (queue.messagesInFlight < queue.tasks.size() &&
           PostMessageW(queue.window, kRunTask, 0, 0) != FALSE) {
        ++queue.messagesInFlight;
    }
}

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunTask) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TaskQueue& queue = Queue();
    if (queue.messagesInFlight > 0) {
        --queue.messagesInFlight;
    }
    if (!queue.tasks.empty()) {
        // The task is taken off the queue before it runs, so it can post more tasks or pump nested
        // messages safely.
        auto task = std::move(queue.tasks.front());
        queue.tasks.pop_front();
        task();
    }
    // Posts for any tasks whose message failed earlier.
    PostRunMessages();
    return 0;
}

HWND TaskWindow() {
    TaskQueue& queue = Queue();
    if (queue.window == nullptr) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TaskWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass);
        // A message-only window: never shown, never enumerated, gets posted messages.
        queue.window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       windowClass.hInstance, nullptr);
    }
    return queue.window;
}

}  // namespace

void PumpWindowsLoopOnce(std::chrono::milliseconds maxWait) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == FALSE) {
        // A negative wait becomes zero, and the cap keeps the DWORD below the infinite wait.
        const auto wait = maxWait.count() < 0 ? 0 : maxWait.count();
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    static_cast<DWORD>(wait < 0x7fffffff ? wait : 0x7fffffff),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == FALSE) {
            return;
        }
    }
    if (message.message == WM_QUIT) {
        // The quit request is put back for the outer loop that owns it.
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void PostToWindowsLoop(std::function<void()> task) {
    TaskWindow();
    Queue().tasks.push_back(std::move(task));
    PostRunMessages();
}

}  // namespace praxora::webview2
