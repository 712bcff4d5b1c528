#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/fetch_url_body.h"

class QApplication;
class QEventLoop;

namespace qrlogo::platform {

// The program's one platform object, which ProgramMain owns and passes to what needs it: the
// toolkit's application, the main loop and its quit state, event delivery, the exit routine
// and the HTTP client.
class Platform {
public:
    Platform();
    // Releases the toolkit if EndProcess has not; a later fatal report no longer reaches it.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Enters the start folder (platform/start_folder.h) and starts the toolkit, which gets no
    // arguments of the process. A toolkit that finds no display ends the process with one
    // line on stderr and exit code -1.
    void Start();

    // At most one routine, called once at the normal end by EndProcess.
    void RegisterExitRoutine(void (*routine)());
    void DropExitRoutine();

    // Events are not delivered to the program's handlers while delivery is suspended.
    void SuspendEventDelivery();
    void ResumeEventDelivery();
    bool IsEventDeliverySuspended() const;

    // Handles the GUI thread's events until the quit request.
    void RunMessageLoop();
    // Asks the message loop to end with `code` once the handler now running has returned; a
    // waiting handler (WaitProcessingEvents) keeps waiting to its end first.
    void RequestQuit(int code);
    bool IsQuitRequested() const;

    HttpClient& Http() { return m_http; }

    // The normal end: suspends event delivery, calls the exit routine once, closes the HTTP
    // client, releases the toolkit and returns the exit code for main() to return.
    int EndProcess(int code);

private:
    // Made once and deleted only by EndProcess or the destructor: deleting it from a static
    // destructor would run after the toolkit's own statics are gone.
    std::unique_ptr<QApplication> m_application;
    void (*m_exitRoutine)() = nullptr;
    bool m_deliverySuspended = false;
    bool m_quitRequested = false;
    int m_quitCode = 0;
    QEventLoop* m_mainLoop = nullptr;
    HttpClient m_http;
};

// Handles every event that is waiting now, as the message loop does; a quit request stays
// for the message loop.
void ProcessPendingEvents();
// Handles events for more than `milliseconds` (nothing for 0 or less). Blocks on the event
// queue while nothing is waiting instead of spinning; handlers may nest inside it.
void WaitProcessingEvents(int milliseconds);
// Milliseconds from a fixed point, wrapping round at 2^32.
std::uint32_t TickCount();

// A modal box with no owner and one OK button, saying that a run-time error occurred and
// naming the failure. Returns when the box is dismissed.
void ShowFatalErrorBox(std::string_view description);
// Ends the process with exit code -1 at once; the exit routine does not run.
[[noreturn]] void EndProcessAfterFatalError();

// Called as a platform object is destroyed (platform/fatal_error.cpp).
void ForgetPlatformOfFatalReport(const Platform& platform);

}  // namespace qrlogo::platform
