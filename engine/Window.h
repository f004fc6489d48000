#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

class Input;
class Log;

// The desktop front end: a window with an OpenGL 3.3 core context, and the events of the
// keyboard, mouse and fingers. One at a time; made and used on the main thread.
class Window {
public:
    struct Settings {
        std::string title = "Longshot";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        // Capture the mouse for relative look (off for tests and screenshots).
        bool captureMouse = false;
    };

    // What open() spent, in milliseconds: on the window, then on its OpenGL context.
    struct OpenTimes {
        double window = 0.0;
        double context = 0.0;
    };

    // Null with `error` set when there is no display or no suitable OpenGL.
    static std::unique_ptr<Window> open(const Settings& settings, Log& log, std::string& error);
    virtual ~Window() = default;

    virtual OpenTimes openTimes() const = 0;

    // Feeds the events since the last call into `input`. False once the player closed the
    // window. F11 toggles full screen here.
    virtual bool pollEvents(Input& input) = 0;
    // Drawable size in pixels.
    virtual glm::ivec2 size() const = 0;
    // Shows the frame drawn since the last call.
    virtual void present() = 0;
    // Whether the window fills the screen, and making it do so or not.
    virtual bool fullscreen() const = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
};
