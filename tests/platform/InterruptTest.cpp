// SIGTERM, SIGINT and SIGHUP remove the registered files and end the process
// by the same signal; inside a guard they wait for its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Interrupt.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a child process and returns its wait status.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(Interrupt, SignalRemovesRegisteredFilesAndEndsBySignal) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        zt::TempDir dir;
        const fs::path registered = dir / "registered";
        const fs::path released = dir / "released";
        const fs::path other = dir / "other";
        for (const auto& p : {registered, released, other}) zt::WriteFile(p, "x");
        const int status = InChild([&] {
            InstallInterruptCleanup();
            RemoveOnInterrupt(registered.string());
            RemoveOnInterrupt(released.string());
            KeepOnInterrupt(released.string());
            raise(sig);
            _exit(3);  // not reached
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
        EXPECT_FALSE(fs::exists(registered)) << sig;
        EXPECT_TRUE(fs::exists(released)) << sig;
        EXPECT_TRUE(fs::exists(other)) << sig;
    }
}

// Inside a guard the signal is only noted: the guarded step goes on whole
// (here it writes a file after the signal), and the end of the outermost
// guard removes the registered files and ends the process.
TEST(Interrupt, GuardHoldsTheSignalUntilItsEnd) {
    zt::TempDir dir;
    const fs::path registered = dir / "registered";
    const fs::path marks = dir / "marks";
    zt::WriteFile(registered, "x");
    const int status = InChild([&] {
        InstallInterruptCleanup();
        RemoveOnInterrupt(registered.string());
        {
            InterruptGuard outer;
            {
                InterruptGuard inner;
                raise(SIGTERM);
                zt::WriteFile(marks, fs::exists(registered) && InterruptPending() ? "pending" : "lost");
            }
            // The inner guard's end is not the outermost one.
            zt::WriteFile(marks, zt::ReadFile(marks) + " outer");
        }
        zt::WriteFile(marks, zt::ReadFile(marks) + " after");  // not reached
        _exit(3);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(zt::ReadFile(marks), "pending outer");
    EXPECT_FALSE(fs::exists(registered));
}

}  // namespace
