#pragma once

#include "characters/CharacterSteps.h"
#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <span>
#include <string>
#include <vector>

// What the crowd models share: a state code played from the class's own table, a turn to a
// random side when they bump into something, and a run in panic at any shot. Each class gives
// its table, its name and its own codes, and may set its model up and let it fall its own way.
class Bystander : public Behaviour {
public:
    // The codes every crowd model numbers alike; each class numbers talking and walking itself.
    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_RUNPANIK = 5;
    static constexpr int STATE_DIE = 6;

    int state = STATE_IDLE;
    int speed = 5;
    // The looks to dress a "people"-tagged model with: the engine's materials are plain colours.
    std::vector<Color> matArray;
    // The side it turns to when it bumps into something: 0 or 1.
    int direction = 0;
    // Seconds since `direction` was last drawn.
    float timer = 0.0f;

    void changeState(int _state);
    void OnBulletFire();
    void OnDie();

protected:
    // `acts` is the class's state table: what each of its codes plays and how it moves.
    explicit Bystander(std::span<const CharacterSteps::StateAct> acts)
        : acts_(acts)
    { }

    // Registers the fields and operations every crowd model has as Derived's own; each class's
    // reflect calls it first and adds its own operations after.
    template <class Derived>
    static void reflectCommon(ClassBuilder<Derived>& c);

    // On its first frame, once it listens for shots: most models are dressed from matArray.
    virtual void setUpModel();
    // Once it is dead: most models play their fall backward.
    virtual void fall();

    void onStarted() override;
    void onFrame() override;
    void onContact(const Contact& contact) override;

private:
    void changeStateText(const std::string& code);

    std::span<const CharacterSteps::StateAct> acts_;
};

template <class Derived>
void Bystander::reflectCommon(ClassBuilder<Derived>& c)
{
    // The members are Bystander's: naming their type lets each stand as a member of Derived.
    c.template field<int>("state", &Bystander::state)
        .template field<int>("speed", &Bystander::speed)
        .template field<std::vector<Color>>("matArray", &Bystander::matArray)
        .template field<int>("direction", &Bystander::direction)
        .template field<float>("timer", &Bystander::timer);
    c.op("changeState", &Bystander::changeStateText)
        .op("OnBulletFire", &Bystander::OnBulletFire)
        .op("OnDie", &Bystander::OnDie);
}
