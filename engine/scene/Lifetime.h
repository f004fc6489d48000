#pragma once

#include <memory>

// The liveness flag behind every handle to a scene object or behaviour. Its owner ends it when
// it is destroyed (or marked for destruction); handles share the flag and then test as empty,
// however long they are kept.
class Lifetime {
public:
    Lifetime()
        : alive_(std::make_shared<bool>(true))
    { }
    // A copy is a new thing with a life of its own, not another name for the original.
    Lifetime(const Lifetime&)
        : Lifetime()
    { }
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() { end(); }

    void end() { *alive_ = false; }
    bool alive() const { return *alive_; }
    std::shared_ptr<const bool> token() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};
