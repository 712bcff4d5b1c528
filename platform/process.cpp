#include "platform/process.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fetch_url_body.h"
#include "platform/start_folder.h"
#include "platform/toolkit_translation.h"

namespace qrlogo::platform {
namespace {

// Made once and deleted only by EndProcess: deleting it from a static destructor would run
// after the toolkit's own statics are gone.
QApplication* s_application = nullptr;
void (*s_exitRoutine)() = nullptr;
bool s_deliverySuspended = false;
bool s_quitRequested = false;
int s_quitCode = 0;
QEventLoop* s_mainLoop = nullptr;

// The toolkit's messages while it starts, held back: without a display it warns and then
// aborts, and the program ends with one line and exit code -1 instead. Once it has started
// they go on as usual.
struct StartMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
std::mutex s_startMessagesLock;
std::vector<StartMessage> s_startMessages;
QtMessageHandler s_usualMessageHandler = nullptr;

// Written without allocating: the failure may be that memory ran out.
void WriteFatalErrorLine(std::string_view description) {
    std::fprintf(stderr, "qrlogo: 运行时错误 (run-time error): %.*s\n",
                 static_cast<int>(description.size()), description.data());
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(s_startMessagesLock);
        s_startMessages.push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The first thing the toolkit said names the cause, such as the display it could not
    // connect to.
    std::string cause = "no display can be reached";
    {
        const std::lock_guard lock(s_startMessagesLock);
        if (!s_startMessages.empty()) {
            cause += " (" +
                     s_startMessages.front().text.section(u'\n', 0, 0).trimmed().toStdString() +
                     ")";
        }
    }
    cause = "the main window cannot be created: " + cause;
    WriteFatalErrorLine(cause);
    EndProcessAfterFatalError();
}

void PassOnStartMessages() {
    qInstallMessageHandler(s_usualMessageHandler);
    const std::lock_guard lock(s_startMessagesLock);
    for (const StartMessage& m : s_startMessages) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        s_usualMessageHandler(m.type, context, m.text);
    }
    s_startMessages.clear();
}

// The program takes no arguments: the toolkit gets its name alone, so that none of the
// toolkit's own options (-qwindowtitle, -display, -platform ...) can act.
void StartToolkit() {
    static int argc = 1;
    static char name[] = "qrlogo";
    static char* argv[] = {name, nullptr};
    s_usualMessageHandler = qInstallMessageHandler(HoldStartMessage);
    s_application = new QApplication(argc, argv);
    PassOnStartMessages();
}

}  // namespace

void StartPlatform() {
    EnterStartFolder(StartFolderChoicesOfThisProcess());
    if (!QApplication::instance()) {
        StartToolkit();
        InstallToolkitTranslation(QLocale::system());
    }
    // The class of the window's WM_CLASS and the Wayland app id: desktops match the window
    // to the desktop entry qrlogo.desktop (its StartupWMClass) by them.
    QApplication::setApplicationName(QStringLiteral("qrlogo"));
    QApplication::setDesktopFileName(QStringLiteral("qrlogo"));
    // The program decides when the loop ends: closing the window asks for the quit, and a
    // handler waiting inside the second of its capture finishes its wait first.
    QApplication::setQuitOnLastWindowClosed(false);
}

void RegisterExitRoutine(void (*routine)()) { s_exitRoutine = routine; }
void DropExitRoutine() { s_exitRoutine = nullptr; }

void SuspendEventDelivery() { s_deliverySuspended = true; }
void ResumeEventDelivery() { s_deliverySuspended = false; }
bool IsEventDeliverySuspended() { return s_deliverySuspended; }

void RunMessageLoop() {
    if (s_quitRequested) return;
    QEventLoop loop;
    s_mainLoop = &loop;
    loop.exec();
    s_mainLoop = nullptr;
}

void RequestQuit(int code) {
    s_quitRequested = true;
    s_quitCode = code;
    // Ends the main loop only, and only once the event being handled has returned to it:
    // a nested wait inside that event keeps running to its end.
    if (s_mainLoop != nullptr) s_mainLoop->exit(code);
}

bool IsQuitRequested() { return s_quitRequested; }

void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void WaitProcessingEvents(int milliseconds) {
    if (milliseconds <= 0) return;
    const std::uint32_t start = TickCount();
    const auto limit = static_cast<std::uint32_t>(milliseconds);
    // The wake-up timer ends each blocking wait for events at the moment the time is up.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    for (;;) {
        ProcessPendingEvents();
        const std::uint32_t elapsed = TickCount() - start;  // modulo 2^32: wrap-round is harmless
        if (elapsed > limit) return;
        wake.start(static_cast<int>(limit - elapsed + 1));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void ShowFatalErrorBox(std::string_view description) {
    WriteFatalErrorLine(description);
    // A box needs the toolkit and its GUI thread; elsewhere the line on stderr is the report.
    if (!QApplication::instance() || QThread::currentThread() != QApplication::instance()->thread())
        return;
    const std::string message = "运行时错误 (run-time error): " + std::string(description);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("qrlogo"),
                    QString::fromStdString(message), QMessageBox::Ok);
    box.exec();
}

[[noreturn]] void EndProcessAfterFatalError() {
    std::fflush(nullptr);
    std::_Exit(-1);
}

int EndProcess(int code) {
    SuspendEventDelivery();
    if (auto routine = s_exitRoutine) {
        s_exitRoutine = nullptr;
        routine();
    }
    CloseHttpClient();
    delete s_application;
    s_application = nullptr;
    return s_quitRequested ? s_quitCode : code;
}

}  // namespace qrlogo::platform
