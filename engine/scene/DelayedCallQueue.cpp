/*
 * Keeps waiting calls in a heap, earliest in front, and runs those that are due.
 */
#include "engine/scene/DelayedCallQueue.h"

#include "engine/scene/Behaviour.h"

#include <algorithm>

// Standard heaps keep the greatest in front, so "later" serves as less-than. Of two calls due at
// 5.0, order 3 runs before order 4.
bool DelayedCallQueue::later(const Call& a, const Call& b)
{
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

// The operation must take no arguments: runDue() passes null for them.
void DelayedCallQueue::schedule(
    Behaviour& target, const BehaviourClass::Operation& op, double dueTime)
{
    heap_.push_back({dueTime, nextOrder_++, Ref<Behaviour>(&target), &op});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCallQueue::runDue(double now)
{
    // Take the due calls out first: the operations may schedule more.
    std::vector<Call> running;
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        running.push_back(std::move(heap_.back()));
        heap_.pop_back();
    }
    for (Call& call : running)
        if (Behaviour* b = call.target.get())
            call.op->invoke(*b, nullptr);
}
