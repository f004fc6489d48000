/*
 * Forks a child that writes its step numbers into a pipe, while the parent blocks on the other end
 * until the chosen step, sleeps, kills and reaps.
 */
#include "KillTrial.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool readStep(int fd, int& step)
{
    char* at = reinterpret_cast<char*>(&step);
    size_t left = sizeof step;
    while (left > 0) {
        const ssize_t got = read(fd, at, left);
        // A read may deliver part of the int, hence the loop; 0 means the child's end has closed.
        if (got <= 0)
            return false;
        at += got;
        left -= static_cast<size_t>(got);
    }
    return true;
}

[[noreturn]] void runChild(const std::function<void(const KillTrial::Report&)>& work, int reportTo)
{
    work([reportTo](int step) {
        if (write(reportTo, &step, sizeof step) != static_cast<ssize_t>(sizeof step))
            _exit(3);
    });
    // pause() returns after a handled signal, so it is called again.
    for (;;)
        pause();
}

} // namespace

KillTrial::Outcome KillTrial::run(
    const std::function<void(const Report&)>& work, int killAfter, int waitMicros)
{
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0)
        return outcome;
    const pid_t child = fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        close(fds[0]);
        runChild(work, fds[1]);
    }
    // With this copy of the write end open, the parent would wait forever on a child that ended
    // early.
    close(fds[1]);
    for (int step = 0; outcome.reported < killAfter && readStep(fds[0], step);)
        outcome.reported = step;
    usleep(static_cast<useconds_t>(waitMicros));
    // A child that has already ended keeps its pid until waitpid(), and its own exit status is
    // what comes back.
    kill(child, SIGKILL);
    waitpid(child, &outcome.status, 0);
    close(fds[0]);
    outcome.killed = WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGKILL;
    return outcome;
}
