// The process's own setup, applied in a child as the program applies it at its start: a write to
// a peer that has gone then fails with EPIPE, which the writer handles, instead of ending the
// process.
#include "app/ProcessSetup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWriteFailedAsItShould = 0;
constexpr int kWriteDidNotFail = 3;

const char kByte = 1;

// The two ends of a stream socket, the second already closed as by a peer that quit.
int socketWithoutPeer()
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return -1;
    ::close(ends[1]);
    return ends[0];
}

int pipeWithoutReader()
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return -1;
    ::close(ends[0]);
    return ends[1];
}

// Each writer gives the status the child ends with once its write returned.
int writeTo(int descriptor)
{
    return ::write(descriptor, &kByte, 1) < 0 && errno == EPIPE ? kWriteFailedAsItShould
                                                                : kWriteDidNotFail;
}

int sendTo(int descriptor)
{
    return ::send(descriptor, &kByte, 1, 0) < 0 && errno == EPIPE ? kWriteFailedAsItShould
                                                                  : kWriteDidNotFail;
}

// A child that starts as a program does, SIGPIPE at its default (whatever the test's own parent
// left it at), applies the setup and writes.
[[noreturn]] void setUpThenWrite(const std::function<int()>& peer, int (*write)(int))
{
    std::signal(SIGPIPE, SIG_DFL);
    quillon::app::setUpProcess();
    const int descriptor = peer();
    std::_Exit(descriptor < 0 ? kWriteDidNotFail : write(descriptor));
}

TEST(ProcessSetup, AWriteToAPeerThatHasGoneFailsWithoutEndingTheProcess)
{
    struct Case
    {
        const char* name;
        std::function<int()> peer;
        int (*write)(int);
    };
    const Case cases[] = {
        {"a write to a socket whose peer closed", socketWithoutPeer, writeTo},
        {"a send on that socket", socketWithoutPeer, sendTo},
        {"a write to a pipe whose reader closed", pipeWithoutReader, writeTo},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(setUpThenWrite(each.peer, each.write),
                    ::testing::ExitedWithCode(kWriteFailedAsItShould), "");
    }
}

} // namespace
