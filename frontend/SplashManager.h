#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <cstddef>
#include <string>

// The splash scene: marks the coming menu visit as the first one, starts the advertising
// service and asks for the menu once the splash has been up long enough.
class SplashManager : public Behaviour {
public:
    static constexpr const char* kClassName = "SplashManager";
    static void reflect(ClassBuilder<SplashManager>& c);

    static constexpr float kSplashSeconds = 5.0f;
    static constexpr int kMenuScene = 1;
    static constexpr size_t kGameIdDigits = 7;

    float timer = 0.0f;
    bool isLoaded = false;
    // The advertising service's game identifier, set per build: seven digits.
    std::string gameId;

    static bool isGameId(const std::string& id);

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void initialiseAdverts(const std::string& id, bool testMode);
};
