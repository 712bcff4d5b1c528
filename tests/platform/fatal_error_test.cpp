// The fatal error report, in a child process: the box names the failure, dismissing it ends
// the process with exit code -1, and the exit routine does not run.
#include "platform/fatal_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/memory.h"
#include "platform/process.h"
#include "tests/support/low_memory.h"
#include "tests/support/qt_app.h"

namespace qrlogo {
namespace {

std::filesystem::path RoutineMarker() {
    return std::filesystem::temp_directory_path() /
           ("qrlogo-exit-routine-" + std::to_string(getpid()));
}

const std::filesystem::path& Marker() {
    static const std::filesystem::path marker = RoutineMarker();
    return marker;
}

void MarkExitRoutine() { std::fclose(std::fopen(Marker().c_str(), "w")); }

// Dismisses the error box once it is up, after saying on stderr what it showed.
void DismissTheBoxWhenShown() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box said: %s\n", box->text().toStdString().c_str());
            box->accept();
        }
    });
    poll->start(20);
}

void FailFatally(void (*failure)()) {
    test::StartPlatformOnce();
    RouteOutOfMemoryToFatalReport();
    platform::RegisterExitRoutine(MarkExitRoutine);
    DismissTheBoxWhenShown();
    failure();
}

TEST(ReportFatalErrorDeathTest, ShowsTheFailureAndEndsWithMinusOne) {
    const std::string marker = Marker();
    EXPECT_EXIT(FailFatally([] { ReportFatalError("the window could not be created"); }),
                ::testing::ExitedWithCode(255), "box said: .*the window could not be created");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the exit routine ran";
}

TEST(ReportFatalErrorDeathTest, AnAllocationTheHeapCannotSupplyIsFatal) {
    EXPECT_EXIT(FailFatally([] { AllocateMemory(static_cast<std::size_t>(1) << 62); }),
                ::testing::ExitedWithCode(255), "box said: .*4611686018427387904 bytes");
}

// 400 MB under an address-space limit of 150 MB more than the process has.
void AllocateBeyondTheLimit() {
    std::vector<std::uint8_t> block(std::size_t{400} << 20);
    block.back() = 1;
}

// Memory that runs out outside the picture decoders ends the program through the report, as
// the heap's failures in AllocateMemory do, not with an abort (exit code 134).
TEST(ReportFatalErrorDeathTest, MemoryThatRunsOutWhereNothingExpectsItIsFatal) {
    if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "a sanitizer's shadow needs the space";
    // In a handler on the GUI thread: the failure leaves the event loop, as in the program.
    EXPECT_EXIT(FailFatally([] {
                    RouteOutOfMemoryToFatalReport();
                    if (!test::LimitAddressSpace(150u << 20)) std::_Exit(2);
                    QTimer::singleShot(0, AllocateBeyondTheLimit);
                    []() noexcept { platform::WaitProcessingEvents(5000); }();
                }),
                ::testing::ExitedWithCode(255), "box said: .*out of memory");
    // On a thread of its own, where no box can be shown: the line on stderr is the report.
    EXPECT_EXIT(FailFatally([] {
                    RouteOutOfMemoryToFatalReport();
                    if (!test::LimitAddressSpace(150u << 20)) std::_Exit(2);
                    std::thread(AllocateBeyondTheLimit).join();
                }),
                ::testing::ExitedWithCode(255), "run-time error\\): out of memory");
}

}  // namespace
}  // namespace qrlogo
