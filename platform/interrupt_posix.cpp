#include "platform/interrupt_posix.h"

#include "platform/file.h"

#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

// A name kept where a signal handler may read it: a fixed buffer, and a flag set only once the
// buffer holds the whole name.
struct TUnfinishedName
{
    char Name[NAME_MAX + 1];
    volatile std::sig_atomic_t Known = 0;
};

volatile std::sig_atomic_t UnfinishedFolder = -1;
TUnfinishedName UnfinishedTemporary;
TUnfinishedName UnfinishedClaim;

// The ending signals whose handler is the one installed here: only those may be taken off and
// delivered later, the others stay as the program set them.
sigset_t Handled;
TInterruptDuringCommit DuringCommit = TInterruptDuringCommit::EndsAtNextOutput;
int SignalHeldOverCommit = 0;

void Remember(TUnfinishedName& slot, int folder, const std::string& name)
{
    slot.Known = 0;
    if (name.size() >= sizeof slot.Name)
        return;
    std::memcpy(slot.Name, name.c_str(), name.size() + 1);
    UnfinishedFolder = folder;
    slot.Known = 1;
}

// The signals whose default action ends the process. SIGKILL cannot be caught, and SIGXFSZ is
// ignored so that a write past the file-size limit fails as a write.
sigset_t EndingSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : { SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
             SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS })
        sigaddset(&signals, signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        sigaddset(&signals, signalNumber);
    return signals;
}

extern "C" void RemoveUnfinishedOutputAndEnd(int signalNumber)
{
    for (TUnfinishedName* slot : { &UnfinishedTemporary, &UnfinishedClaim })
        if (slot->Known)
            ::unlinkat(UnfinishedFolder, slot->Name, 0);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

} // namespace

void RememberUnfinishedTemporary(int folder, const std::string& name)
{
    Remember(UnfinishedTemporary, folder, name);
}

void ForgetUnfinishedTemporary() { UnfinishedTemporary.Known = 0; }

void RememberUnfinishedClaim(int folder, const std::string& name)
{
    Remember(UnfinishedClaim, folder, name);
}

void ForgetUnfinishedClaim() { UnfinishedClaim.Known = 0; }

TInterruptsHeld::TInterruptsHeld()
{
    const sigset_t signals = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &Previous);
}

TInterruptsHeld::~TInterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }

TCommitHeld::TCommitHeld()
{
    const sigset_t signals = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &Previous);
}

TCommitHeld::~TCommitHeld()
{
    if (InPlace && DuringCommit == TInterruptDuringCommit::EndsAtNextOutput) {
        const struct timespec now = {};
        for (int signalNumber; (signalNumber = ::sigtimedwait(&Handled, nullptr, &now)) > 0;)
            if (SignalHeldOverCommit == 0)
                SignalHeldOverCommit = signalNumber;
    }
    ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
}

void EndIfInterruptedDuringCommit()
{
    if (SignalHeldOverCommit != 0)
        ::raise(SignalHeldOverCommit);
}

void RemoveUnfinishedOutputOnInterrupt(TInterruptDuringCommit duringCommit)
{
    DuringCommit = duringCommit;
    const sigset_t ending = EndingSignals();
    sigemptyset(&Handled);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (sigismember(&ending, signalNumber) != 1)
            continue;
        struct sigaction previous = {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL
            || (previous.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction cleanup = {};
        cleanup.sa_handler = RemoveUnfinishedOutputAndEnd;
        cleanup.sa_mask = ending;
        if (::sigaction(signalNumber, &cleanup, nullptr) == 0)
            sigaddset(&Handled, signalNumber);
    }
    // A write past the limit then fails with EFBIG and the run cleans up as after any failure.
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
