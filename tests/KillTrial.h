#pragma once

#include <functional>

// A child process that works in numbered steps and reports each one once it is done, killed with
// SIGKILL at a chosen moment: for tests that what a kill -9 interrupts is never left half done.
class KillTrial {
public:
    // Tells the parent that step `step` (1, 2, ...) is done; called in the child.
    using Report = std::function<void(int step)>;

    struct Outcome {
        // The last step the child reported.
        int reported = 0;
        // False when the child ended on its own first (its exit status is in `status`).
        bool killed = false;
        int status = 0;
    };

    // Forks. The child runs `work`, then waits to be killed; it may end itself with _exit(code)
    // to report a failure. The parent reads reports until step `killAfter`, waits `waitMicros`
    // more (the kill usually lands inside the next step), kills the child and reaps it.
    static Outcome run(
        const std::function<void(const Report&)>& work, int killAfter, int waitMicros);
};
