#pragma once

class Bullet;

// Hears of every bullet as it leaves the muzzle. The bullet does not know who listens: it asks
// its scene for the listeners on active objects, so a listener needs no registration, and one
// on an inactive object hears nothing.
class BulletListener {
public:
    // Once per bullet, as it starts: its start point, aim and muzzle velocity are set.
    virtual void bulletFired(Bullet& bullet) = 0;

protected:
    // Listeners are behaviours, owned and destroyed by their objects, never through this base.
    ~BulletListener() = default;
};
