#pragma once

class Engine;

// Prisoners killed in the game session, across every mission: it belongs to no scene, is never
// reset and survives scene changes. The one that counts is the engine's, SharedInstance(engine);
// two engines count apart.
class PrisonerkillCounter {
public:
    // The counter of the engine's game session, made at its first request.
    static PrisonerkillCounter& SharedInstance(Engine& engine);

    void kill();
    int killCount() const;

private:
    int count = 0;
};
