#pragma once

#include "engine/scene/BehaviourClass.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <vector>

class Behaviour;

// Operations of behaviours waiting to run at a time of scaled game time. Calls due at the same
// moment run in the order they were scheduled. A call whose behaviour has been destroyed is
// dropped without running. A call scheduled while due calls run waits for the next frame, even
// with no delay, so a call that reschedules itself cannot stall a frame.
class DelayedCallQueue {
public:
    void schedule(Behaviour& target, const BehaviourClass::Operation& op, double dueTime);
    void runDue(double now);
    size_t pending() const { return heap_.size(); }

private:
    struct Call {
        double due;
        uint64_t order;
        Ref<Behaviour> target;
        const BehaviourClass::Operation* op;
    };
    static bool later(const Call& a, const Call& b);

    std::vector<Call> heap_;
    uint64_t nextOrder_ = 0;
};
