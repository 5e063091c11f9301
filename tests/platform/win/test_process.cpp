/*
 * Runs real child programs through the two process runners and checks what the returned
 * ProcessResult says about starting, exit code, crash and success.
 */
#include "platform/win/Process.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nb::win;

TEST(Process, WaitsAndReturnsTheExitCode) {
    struct Case { QStringList args; int exitCode; };
    const Case cases[] = {{{"-c", "exit 0"}, 0}, {{"-c", "exit 3"}, 3}};
    for (const Case& c : cases) {
        const ProcessResult r = runProcessAndWait("/bin/sh", c.args);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
    // The shell kills itself, $$ being its own process id, so it ends by a signal and not by an
    // exit code.
    const ProcessResult killed = runProcessAndWait("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_TRUE(killed.crashed);
    EXPECT_FALSE(killed.ok());
    const ProcessResult missing = runProcessAndWait("/no/such/program");
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.errorText.isEmpty());
    // Left alone, sleep 5 would end with code 0, so a false ok() shows the wait was cut short.
    const ProcessResult slow = runProcessAndWait("/bin/sleep", {"5"}, {}, 200);
    EXPECT_FALSE(slow.ok());
}

TEST(Process, UserInterfaceEventsRunWhileWaiting) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const ProcessResult r = runProcessProcessingEvents("/bin/sh", {"-c", "sleep 0.4; exit 7"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 7);
    // A 20 ms timer could fire about 20 times in 0.4 s; 5 tolerates a slow machine, while a
    // blocking wait would give 0.
    EXPECT_GE(ticks, 5);
    const ProcessResult missing = runProcessProcessingEvents("/no/such/program");
    EXPECT_FALSE(missing.started);
}
