// Runs a piece of a test in a child process, for what the test process must not do to itself:
// give up its privileges, limit the size of the files it writes, or end by a signal.
#pragma once

#include "platform/failure.h"

#include <functional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What the body ended with: the text of the platform::TFailure it threw, or "no failure".
inline std::string FailureTextInChild(const std::function<void()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "cannot create a pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string outcome = "no failure";
        try {
            body();
        } catch (const platform::TFailure& failure) {
            outcome = failure.what();
        } catch (const std::exception& other) {
            outcome = std::string("unexpected exception: ") + other.what();
        }
        [[maybe_unused]] auto written = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, count);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome;
}

// Makes permission bits apply to this process: as root they stop nobody.
inline void BecomeUnprivileged()
{
    if (::geteuid() != 0)
        return;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        ::_exit(3);
}

// Gives the signal its default action and lets it through, as a program started from a
// terminal has it. A shell starts its background jobs (`scripts/test &`) with SIGINT and SIGQUIT
// ignored, a program keeps ignoring what it was started ignoring, and a child that was to end
// by the signal would go on instead.
inline void DefaultSignal(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// Files this process writes stop growing at this size, as on a full disk.
inline void LimitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{ bytes, bytes };
    ::setrlimit(RLIMIT_FSIZE, &limit);
}
