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
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/start_folder.h"
#include "platform/toolkit_translation.h"

namespace qrlogo::platform {
namespace {

// The toolkit's messages while it starts, held back: without a display it warns and then
// aborts, and the program ends with one line and exit code -1 instead. Once it has started
// they go on as usual. The toolkit calls its message handler with no context of ours, so
// what the handler needs while the toolkit starts stays here.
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
std::unique_ptr<QApplication> StartToolkit() {
    static int argc = 1;
    static char name[] = "qrlogo";
    static char* argv[] = {name, nullptr};
    s_usualMessageHandler = qInstallMessageHandler(HoldStartMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    PassOnStartMessages();
    return application;
}

}  // namespace

Platform::Platform() = default;

Platform::~Platform() { ForgetPlatformOfFatalReport(*this); }

void Platform::Start() {
    EnterStartFolder(StartFolderChoicesOfThisProcess());
    if (!QApplication::instance()) {
        m_application = StartToolkit();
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

void Platform::RegisterExitRoutine(void (*routine)()) { m_exitRoutine = routine; }
void Platform::DropExitRoutine() { m_exitRoutine = nullptr; }

void Platform::SuspendEventDelivery() { m_deliverySuspended = true; }
void Platform::ResumeEventDelivery() { m_deliverySuspended = false; }
bool Platform::IsEventDeliverySuspended() const { return m_deliverySuspended; }

void Platform::RunMessageLoop() {
    if (m_quitRequested) return;
    QEventLoop loop;
    m_mainLoop = &loop;
    loop.exec();
    m_mainLoop = nullptr;
}

void Platform::RequestQuit(int code) {
    m_quitRequested = true;
    m_quitCode = code;
    // Ends the main loop only, and only once the event being handled has returned to it:
    // a nested wait inside that event keeps running to its end.
    if (m_mainLoop != nullptr) m_mainLoop->exit(code);
}

bool Platform::IsQuitRequested() const { return m_quitRequested; }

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

int Platform::EndProcess(int code) {
    SuspendEventDelivery();
    if (auto routine = m_exitRoutine) {
        m_exitRoutine = nullptr;
        routine();
    }
    m_http.Close();
    m_application.reset();
    return m_quitRequested ? m_quitCode : code;
}

}  // namespace qrlogo::platform
