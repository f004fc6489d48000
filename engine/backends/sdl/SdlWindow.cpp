/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's event queue into calls on
 * Input. Window::open starts video, then makes the window and the context, undoing the earlier
 * steps if one fails, and hands the result to an SdlWindow that owns it until its destructor. On
 * each pollEvents the queue is drained through handle, which translates SDL's codes with the
 * lookup functions, scales positions to drawable pixels and says whether the window stays open.
 * Codes without an engine counterpart become nullopt and are dropped.
 */
#include "engine/Window.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

// SDL numbers the digit row 1 to 9, then 0.
std::optional<Key> digitOf(SDL_Scancode code)
{
    // Relies on Digit1 to Digit9 being consecutive in Key: SDL_SCANCODE_3 is 2 past SDL_SCANCODE_1
    // and so gives Digit1 + 2.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0)
        return Key::Digit0;
    return std::nullopt;
}

// Scancodes name places on the keyboard, not printed letters: Key::W is the key where a US layout
// has W, even if its cap says Z. Movement keys thus keep their shape on other layouts.
std::optional<Key> keyOf(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_B:
        return Key::B;
    case SDL_SCANCODE_C:
        return Key::C;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_E:
        return Key::E;
    case SDL_SCANCODE_F:
        return Key::F;
    case SDL_SCANCODE_N:
        return Key::N;
    case SDL_SCANCODE_Q:
        return Key::Q;
    case SDL_SCANCODE_R:
        return Key::R;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_V:
        return Key::V;
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_X:
        return Key::X;
    case SDL_SCANCODE_Z:
        return Key::Z;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    // "=" is the unshifted "+" on most layouts.
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS:
        return Key::Plus;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
        return Key::Minus;
    case SDL_SCANCODE_F11:
        return Key::F11;
    case SDL_SCANCODE_G:
        return Key::G;
    case SDL_SCANCODE_H:
        return Key::H;
    case SDL_SCANCODE_I:
        return Key::I;
    case SDL_SCANCODE_J:
        return Key::J;
    case SDL_SCANCODE_K:
        return Key::K;
    case SDL_SCANCODE_L:
        return Key::L;
    case SDL_SCANCODE_M:
        return Key::M;
    case SDL_SCANCODE_O:
        return Key::O;
    case SDL_SCANCODE_P:
        return Key::P;
    case SDL_SCANCODE_T:
        return Key::T;
    case SDL_SCANCODE_U:
        return Key::U;
    case SDL_SCANCODE_Y:
        return Key::Y;
    // What is not listed above may still be a digit; if not, digitOf gives nullopt and the key is
    // ignored.
    default:
        return digitOf(code);
    }
}

// Buttons outside this list, such as the directional pad and the stick clicks, give nullopt and do
// not reach Input.
std::optional<PadButton> padButtonOf(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    default:
        return std::nullopt;
    }
}

// The left stick's axes fall to the default, so their motion is not passed on.
std::optional<PadAxis> padAxisOf(Uint8 sdlAxis)
{
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return PadAxis::RightTrigger;
    default:
        return std::nullopt;
    }
}

// The engine counts from 0 as left, middle, right, while SDL counts from 1. Side buttons give
// nullopt.
std::optional<int> buttonOf(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_MIDDLE:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    default:
        return std::nullopt;
    }
}

// Owns the window, the context, the opened controllers and one count of SDL's video subsystem, all
// taken over from Window::open. Copying is deleted because two owners would release them twice.
class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window, SDL_GLContext context, OpenTimes times)
        : window_(window)
        , context_(context)
        , times_(times)
    { }
    ~SdlWindow() override
    {
        // The order matters: controllers are closed while their subsystem still runs, the context
        // goes before its window, and video, which both depend on, goes last.
        for (SDL_GameController* pad : pads_)
            SDL_GameControllerClose(pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool pollEvents(Input& input) override
    {
        bool open = true;
        SDL_Event e;
        // handle stands before the && so that it runs even once open is false. The queue is always
        // emptied, and a later event cannot undo a close.
        while (SDL_PollEvent(&e))
            open = handle(e, input) && open;
        return open;
    }

    glm::ivec2 size() const override
    {
        int w = 0, h = 0;
        // Asked afresh on each call, so a resize needs no event handling here.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }

    void present() override { SDL_GL_SwapWindow(window_); }
    OpenTimes openTimes() const override { return times_; }

    void setFullscreen(bool fullscreen) override
    {
        // The desktop variant keeps the display's current mode and stretches the window over it; 0
        // returns to a normal window.
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    bool fullscreen() const override
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test
        // recognises the mode setFullscreen sets.
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }

private:
    // Window points to drawable pixels: the screen the engine lays out is the drawable, and on
    // a high-density display the two differ.
    glm::vec2 pixels(float x, float y) const
    {
        // A window of 800 by 600 points with a drawable of 1600 by 1200 has ratio 2, so (100, 50)
        // becomes (200, 100). A zero size falls back to 1 instead of dividing by zero. As this is
        // a pure scale with no offset, it serves relative motion too.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const glm::ivec2 drawable = size();
        const glm::vec2 ratio
            = w > 0 && h > 0 ? glm::vec2(drawable) / glm::vec2(w, h) : glm::vec2(1.0f);
        return glm::vec2(x, y) * ratio;
    }

    // SDL gives finger positions as fractions of the window, so they are multiplied by the
    // drawable size directly: (0.5, 0.25) on 1600 by 1200 is (800, 300). Passing them through
    // pixels() as well would scale twice.
    glm::vec2 fingerPixels(const SDL_TouchFingerEvent& f) const
    {
        return glm::vec2(f.x, f.y) * glm::vec2(size());
    }

    // False when the event closes the window.
    bool handle(const SDL_Event& e, Input& input)
    {
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            return windowEvent(e.window, input);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            keyEvent(e.key, input);
            return true;
        case SDL_MOUSEMOTION:
            // Relative motion is passed beside the position because a captured mouse goes on
            // moving when its position can go no further.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.mouseMoved(
                    pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                    pixels(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseButton(e.button, input);
            return true;
        case SDL_MOUSEWHEEL:
            // With a flipped direction SDL reports the wheel with its sign reversed; negating it
            // gives the same sign on all systems.
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                input.wheel(static_cast<float>(
                    e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(e.tfinger, input);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            padAdded(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            padRemoved(e.cdevice.which, input);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Which controller sent it is not passed on, so several controllers act as one.
            if (const std::optional<PadButton> button = padButtonOf(e.cbutton.button))
                input.padButton(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // Triggers run from 0 to 32767 and so give 0 to 1. A stick's lowest value, -32768,
            // comes out a hair below -1.
            if (const std::optional<PadAxis> axis = padAxisOf(e.caxis.axis))
                input.padAxis(*axis, static_cast<float>(e.caxis.value) / 32767.0f);
            return true;
        default:
            return true;
        }
    }

    static bool windowEvent(const SDL_WindowEvent& w, Input& input)
    {
        if (w.event == SDL_WINDOWEVENT_FOCUS_LOST)
            // Keys let go while another window has the focus would stay held for ever.
            input.releaseAll();
        // A close request ends the loop just as SDL_QUIT does; other window events leave the
        // window open.
        return w.event != SDL_WINDOWEVENT_CLOSE;
    }

    void keyEvent(const SDL_KeyboardEvent& k, Input& input)
    {
        const std::optional<Key> key = keyOf(k.keysym.scancode);
        // Repeats are dropped so that a held key counts as one press; otherwise holding the
        // full-screen key would switch back and forth.
        if (k.repeat || !key)
            return;
        const bool down = k.type == SDL_KEYDOWN;
        input.keyEvent(*key, down);
        // Input hears of the key first, so the game sees this press as well. The switch acts on
        // the press alone, since acting on the release too would undo it.
        if (down && input.bindings().binds("fullScreen", *key))
            setFullscreen(!fullscreen());
    }

    void mouseButton(const SDL_MouseButtonEvent& b, Input& input)
    {
        // A touch also arrives as a finger; its mouse copy would press twice.
        const std::optional<int> button = buttonOf(b.button);
        if (b.which == SDL_TOUCH_MOUSEID || !button)
            return;
        input.mouseButton(*button, b.type == SDL_MOUSEBUTTONDOWN,
            pixels(static_cast<float>(b.x), static_cast<float>(b.y)));
    }

    void finger(const SDL_TouchFingerEvent& f, Input& input)
    {
        // Fingers SDL makes up from the mouse are the mouse, seen already.
        if (f.touchId == SDL_MOUSE_TOUCHID)
            return;
        const long id = static_cast<long>(f.fingerId);
        const glm::vec2 at = fingerPixels(f);
        // handle sends just the three finger event types here, so the last branch is SDL_FINGERUP.
        if (f.type == SDL_FINGERDOWN)
            input.fingerDown(id, at);
        else if (f.type == SDL_FINGERMOTION)
            input.fingerMoved(id, at);
        else
            input.fingerUp(id, at);
    }

    // Controllers plugged in at the start arrive as added too.
    void padAdded(int deviceIndex)
    {
        // A controller must be opened before SDL reports its buttons and axes. One that fails to
        // open is passed over and never enters pads_.
        if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex))
            pads_.push_back(pad);
    }

    // By the instance id, not the device index it was added with.
    void padRemoved(SDL_JoystickID id, Input& input)
    {
        const auto gone = std::find_if(pads_.begin(), pads_.end(), [id](SDL_GameController* pad) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
        });
        // A controller that could not be opened is not in the list, and its removal concerns
        // nobody.
        if (gone == pads_.end())
            return;
        // Closed before the erase, which drops the last pointer to it.
        SDL_GameControllerClose(*gone);
        pads_.erase(gone);
        // Input is told even when other controllers remain, as it does not know them apart.
        input.padRemoved();
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    // Measured once in Window::open and not changed afterwards.
    OpenTimes times_;
    // The opened controllers, each closed either by padRemoved or by the destructor.
    std::vector<SDL_GameController*> pads_;
};

// Must run before SDL_CreateWindow, because SDL uses these attributes to choose the window's pixel
// format as well as to make the context. The depth size is a minimum, not an exact demand.
void setGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// Adaptive sync where the driver has it, plain vsync otherwise; without either (Xvfb) the
// game paces its own frames.
void trySwapInterval(Log& log)
{
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0)
        return;
    // SDL may have no text for the refusal; the colon is then left out.
    const std::string why = SDL_GetError();
    log.write("no vsync" + (why.empty() ? std::string() : ": " + why));
}

// Reads SDL's latest error, so it must be called right after the failure and before any cleanup
// whose own SDL calls could replace the text.
std::string sdlError(const char* what)
{
    return std::string(what) + ": " + SDL_GetError();
}

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so a span cannot come out negative.
// Fractions of a millisecond are kept.
double millisecondsSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

} // namespace

// Returns null with error filled when video, the window or the context fails. Vsync, mouse capture
// and controllers are extras whose failure is logged while the window still opens.
std::unique_ptr<Window> Window::open(const Settings& settings, Log& log, std::string& error)
{
    // Taken before SDL starts, so times.window includes starting video as well as making the
    // window.
    const Clock::time_point begin = Clock::now();
    // Mouse and touch are read apart; neither is to be made up from the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdlError("no video");
        return nullptr;
    }
    setGlAttributes();
    // SDL_WINDOW_ALLOW_HIGHDPI lets the drawable have more pixels than the window has points,
    // which is why SdlWindow scales mouse positions.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window) {
        error = sdlError("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    OpenTimes times;
    times.window = millisecondsSince(begin);
    const Clock::time_point contextBegin = Clock::now();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The context can exist and still fail to become current, so the cleanup checks whether there
    // is one to delete.
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        error = sdlError("no OpenGL 3.3 core context");
        if (context)
            SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    trySwapInterval(log);
    if (settings.captureMouse && SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
        log.write(sdlError("mouse not captured"));
    // Covers vsync and mouse capture along with the context; starting the controllers is in
    // neither time.
    times.context = millisecondsSince(contextBegin);
    // A game without a controller plays on: a failure here is only logged.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log.write(sdlError("no game controllers"));
    // From here the SdlWindow's destructor releases the window, the context and the subsystems.
    return std::make_unique<SdlWindow>(window, context, times);
}
