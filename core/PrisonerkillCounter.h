#pragma once

#include <memory>

// Prisoners killed since the application started, across every mission: it belongs to no
// scene and is never reset.
class PrisonerkillCounter {
public:
    static std::unique_ptr<PrisonerkillCounter> prisonerkillCounterShredInstance;

    static PrisonerkillCounter& SharedInstance();

    // Both work on the shared instance, whichever instance they are called on.
    void kill();
    int killCount() const;

private:
    int count = 0;
};
