// What a signal that ends the process removes first: the names an unfinished output has in its
// folder (its temporary file, and the name its commit claims where the file system can neither
// rename without replacing nor link).
//
// A process writes one output at a time, as every program of Kelpo's does: the names kept here
// are those of the output written last, and a second output begun before the first is committed
// or discarded would leave the first one's names unknown to the handler.
#pragma once

#include <csignal>
#include <string>

namespace platform {

// The output's temporary file, or the name its commit claims, in the folder held open as
// `folder`: removed by an ending signal from now on, until forgotten.
void RememberUnfinishedTemporary(int folder, const std::string& name);
void ForgetUnfinishedTemporary();
void RememberUnfinishedClaim(int folder, const std::string& name);
void ForgetUnfinishedClaim();

// Holds back the ending signals for the few steps in which a name exists that the handler does
// not know of yet, or no longer, so that no moment is left in which one would leave it behind.
// Only single steps are held, never a loop: a signal that came meanwhile ends the process as soon
// as the step is done.
class TInterruptsHeld
{
public:
    TInterruptsHeld();
    ~TInterruptsHeld();
    TInterruptsHeld(const TInterruptsHeld&) = delete;
    TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

private:
    sigset_t Previous;
};

// Holds back the ending signals while an output is put in place and its name synced, so that a
// signal cannot split the commit: one that came before the output was in place ends the process
// as soon as the hold ends, with nothing changed; one that came after does as the program chose
// (TInterruptDuringCommit): it ends the process then too, or it is taken off and ends the process
// only when the next output is begun (EndIfInterruptedDuringCommit).
class TCommitHeld
{
public:
    TCommitHeld();
    ~TCommitHeld();
    TCommitHeld(const TCommitHeld&) = delete;
    TCommitHeld& operator=(const TCommitHeld&) = delete;

    void OutputInPlace() noexcept { InPlace = true; }

private:
    sigset_t Previous;
    bool InPlace = false;
};

// Ends the process by the signal a commit held back, if one came; otherwise returns.
void EndIfInterruptedDuringCommit();

} // namespace platform
