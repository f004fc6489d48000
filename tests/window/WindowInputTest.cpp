/*
 * Feeds hand-made SDL events through a real window and checks what arrives in Input. A test pushes
 * events onto SDL's queue, lets pollEvents drain them into an Input and then asks for the keys,
 * pad, mouse or touches; beginFrame separates one frame's presses and releases from the next. One
 * test goes further and lets a scene's button react to the engine's own Input, and the last
 * switches the window to full screen and back. The window has to be opened and its first events
 * drained before a test pushes its own.
 */
#include "TestWorld.h"

#include "engine/Window.h"
#include "engine/input/Input.h"
#include "engine/input/Pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The window may be null, so tests assert on it first and print `error`. The log is declared
// before the window and therefore outlives it.
struct OpenWindow {
    Log log;
    std::string error;
    std::unique_ptr<Window> window;

    OpenWindow()
    {
        log.setEcho(false);
        Window::Settings settings;
        settings.width = 640;
        settings.height = 360;
        window = Window::open(settings, log, error);
        // What the window system says about a new window (shown, exposed, focus) is not ours to
        // check; it goes before the test's own events.
        Input scratch;
        // About 50 ms of polling into an Input that is thrown away, which gives late start-up
        // events time to arrive.
        if (window)
            for (int i = 0; i < 5; ++i) {
                window->pollEvents(scratch);
                SDL_Delay(10);
            }
    }
};

// SDL copies the event into its queue, so the local may go out of scope. A result of 1 means it
// was queued; 0 would mean that an event filter dropped it.
void push(SDL_Event e)
{
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Only the scancode names the key; the key symbol stays zero. A window that looked at the symbol
// instead would fail the tests.
SDL_Event keyEvent(SDL_Scancode code, bool down, bool repeat = false)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    return e;
}

// `which` tells the mouse the event comes from. SDL_TOUCH_MOUSEID there marks a click that SDL
// made up from a touch.
SDL_Event buttonEvent(Uint8 button, bool down, int x, int y, Uint32 which = 0)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL sends the position and the movement as separate numbers, so they need not agree with an
// earlier event.
SDL_Event motionEvent(int x, int y, int dx, int dy)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e {};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(WindowInput, KeysReachInputByScancode)
{
    OpenWindow w;
    ASSERT_TRUE(w.window) << w.error;
    struct Case {
        SDL_Scancode code;
        Key key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_B, Key::B},
        {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_X, Key::X},
        {SDL_SCANCODE_C, Key::C},
        {SDL_SCANCODE_V, Key::V},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_EQUALS, Key::Plus},
        {SDL_SCANCODE_KP_PLUS, Key::Plus},
        {SDL_SCANCODE_MINUS, Key::Minus},
        {SDL_SCANCODE_KP_MINUS, Key::Minus},
        {SDL_SCANCODE_G, Key::G},
        {SDL_SCANCODE_Y, Key::Y},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_0, Key::Digit0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        // A new Input for each key, so nothing held in an earlier case can make this one pass.
        Input input;
        push(keyEvent(c.code, true));
        ASSERT_TRUE(w.window->pollEvents(input));
        EXPECT_TRUE(input.keyDown(c.key));
        EXPECT_TRUE(input.keyHeld(c.key));
        // Starts a new frame, so the release is seen on its own and the key counts as held up to
        // then.
        input.beginFrame();
        push(keyEvent(c.code, false));
        ASSERT_TRUE(w.window->pollEvents(input));
        EXPECT_TRUE(input.keyUp(c.key));
        EXPECT_FALSE(input.keyHeld(c.key));
    }
    // A key the player holds down repeats; the repeats are not presses.
    Input input;
    // No first press was sent, so if the repeat counted as one, keyDown would be true here.
    push(keyEvent(SDL_SCANCODE_A, true, true));
    ASSERT_TRUE(w.window->pollEvents(input));
    EXPECT_FALSE(input.keyDown(Key::A));
}

// A controller's events, as SDL reports them for a plugged-in pad, reach Input by button and
// axis; the axes scaled to -1..1 (the triggers 0..1).
TEST(WindowInput, ControllerButtonsAndAxesReachInput)
{
    OpenWindow w;
    ASSERT_TRUE(w.window) << w.error;
    struct Case {
        Uint8 button;
        PadButton pad;
    };
    const Case buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    };
    for (const Case& c : buttons) {
        SCOPED_TRACE(padButtonName(c.pad));
        Input input;
        SDL_Event e {};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = c.button;
        e.cbutton.state = SDL_PRESSED;
        push(e);
        ASSERT_TRUE(w.window->pollEvents(input));
        EXPECT_TRUE(input.padDown(c.pad));
        EXPECT_TRUE(input.padLastUsed());
        // The same event is turned into its release, keeping the button. No beginFrame comes
        // between, so a release must end the hold even within the frame of the press.
        e.type = SDL_CONTROLLERBUTTONUP;
        e.cbutton.state = SDL_RELEASED;
        push(e);
        ASSERT_TRUE(w.window->pollEvents(input));
        EXPECT_FALSE(input.padHeld(c.pad));
    }

    const auto axis = [](Uint8 which, Sint16 value) {
        SDL_Event e {};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = which;
        e.caxis.value = value;
        return e;
    };
    Input input;
    // A stick pushed fully into the corner would be (1, 1), which is longer than 1. It is expected
    // at unit length, 1 / sqrt(2) = 0.70711 on both axes. SDL's y is negative upwards, so its sign
    // is turned as well.
    push(axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    push(axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768));
    push(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
    ASSERT_TRUE(w.window->pollEvents(input));
    EXPECT_NEAR(input.rightStick().x, 0.70711f, 1e-3f);
    EXPECT_NEAR(input.rightStick().y, 0.70711f, 1e-3f) << "pushed away is up";
    // The trigger is an axis in SDL but also answers as a button here: 30000 of 32767 is about
    // 0.92 of its travel.
    EXPECT_TRUE(input.padHeld(PadButton::RightTrigger));
}

TEST(WindowInput, MouseAndFingersReachInput)
{
    OpenWindow w;
    ASSERT_TRUE(w.window) << w.error;
    const glm::vec2 size = w.window->size();
    ASSERT_GT(size.x, 0);
    Input input;
    // Everything is queued first and drained by one poll, so mouse, wheel and finger must not
    // disturb each other within a frame.
    push(motionEvent(100, 50, 5, -3));
    push(buttonEvent(SDL_BUTTON_LEFT, true, 100, 50));
    push(buttonEvent(SDL_BUTTON_RIGHT, true, 100, 50));
    // The mouse copy of a touch: the finger below is the real one.
    push(buttonEvent(SDL_BUTTON_MIDDLE, true, 100, 50, SDL_TOUCH_MOUSEID));
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(wheel);
    push(fingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    ASSERT_TRUE(w.window->pollEvents(input));

    EXPECT_EQ(input.mousePosition(), glm::vec2(100, 50));
    EXPECT_EQ(input.mouseDelta(), glm::vec2(5, -3));
    // Input counts buttons from 0 as left, middle, right, while SDL has left 1, middle 2 and right
    // 3. Button 1 must stay up because its press was the copy of a touch.
    EXPECT_TRUE(input.mouseDown(0) && input.mouseHeld(0));
    EXPECT_TRUE(input.mouseHeld(2));
    EXPECT_FALSE(input.mouseHeld(1));
    EXPECT_EQ(input.wheelSteps(), 2.0f);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].id, 7);
    // Touches are kept in pixels: in a 640x360 window (0.5, 0.25) becomes (320, 90). The window's
    // real size is used in case it differs from the one asked for.
    EXPECT_EQ(input.touches()[0].position, glm::vec2(0.5f, 0.25f) * size);

    input.beginFrame();
    push(fingerEvent(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    ASSERT_TRUE(w.window->pollEvents(input));
    // The finger moved from 0.25 to 0.5 of the height, so by 90 pixels in a window 360 high.
    EXPECT_EQ(input.touches()[0].delta, glm::vec2(0, 0.25f * size.y));
    // The lifted finger stays in the list for the rest of this frame, so that its end can be seen.
    push(fingerEvent(SDL_FINGERUP, 7, 0.5f, 0.5f));
    ASSERT_TRUE(w.window->pollEvents(input));
    EXPECT_EQ(input.touches()[0].phase, Input::Phase::Ended);

    SDL_Event quit {};
    quit.type = SDL_QUIT;
    push(quit);
    // A quit request is what makes pollEvents return false.
    EXPECT_FALSE(w.window->pollEvents(input));
}

TEST(WindowInput, ClickThroughTheWindowRunsASceneButton)
{
    TestWorld world;
    // The anchors put the button over the middle half of the screen both ways: 160 to 480 across
    // and 90 to 270 down at 640x360. Its click calls the probe, which writes "player:ping" to the
    // journal.
    world.loadText(R"({"name": "click", "objects": [
      {"name": "Player", "components": [{"type": "Probe", "label": "player"}]},
      {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        {"name": "Ping", "components": [{"type": "UiRect", "anchorMin": [0.25, 0.25], "anchorMax": [0.75, 0.75]},
          {"type": "UiButton", "onClick": [{"target": "/Player", "call": "Probe.ping"}]}]}
      ]}
    ]})");
    OpenWindow w;
    ASSERT_TRUE(w.window) << w.error;
    // The UI must be laid out for the window's size, or the events' positions would miss the
    // button.
    world.engine->setScreenSize(w.window->size());
    const auto pings
        = [&] { return std::count(world.journal.begin(), world.journal.end(), "player:ping"); };

    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        long pings;
    };
    // (320, 180) is the button's middle and (20, 20) lies outside it. The tap at (0.4, 0.6) lands
    // at (256, 216), inside.
    const Case cases[] = {
        {"a click",
            {buttonEvent(SDL_BUTTON_LEFT, true, 320, 180),
                buttonEvent(SDL_BUTTON_LEFT, false, 320, 180)},
            1},
        {"a click let go outside",
            {buttonEvent(SDL_BUTTON_LEFT, true, 320, 180),
                buttonEvent(SDL_BUTTON_LEFT, false, 20, 20)},
            0},
        {"a tap",
            {fingerEvent(SDL_FINGERDOWN, 3, 0.4f, 0.6f), fingerEvent(SDL_FINGERUP, 3, 0.4f, 0.6f)},
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The journal keeps growing from case to case, so the difference is compared.
        const long before = pings();
        // Press and release arrive in the same poll, so a click shorter than a frame must still
        // count.
        for (const SDL_Event& e : c.events)
            push(e);
        ASSERT_TRUE(w.window->pollEvents(world.engine->input()));
        // Polling just fills the Input; the button reacts when the engine runs a frame.
        world.frames(1);
        EXPECT_EQ(pings() - before, c.pings);
    }
}

// Set from the settings, and back: filled, the window is the screen's size. Its size once given
// back is the window manager's to restore, and the test's display has none.
TEST(WindowDisplay, FullScreenFillsTheScreenAndGivesItBack)
{
    OpenWindow w;
    ASSERT_TRUE(w.window) << w.error;
    EXPECT_FALSE(w.window->fullscreen());
    const glm::ivec2 windowed = w.window->size();
    Input input;
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        w.window->setFullscreen(full);
        // The window system may answer the change late and through events, so it gets about 50 ms
        // of polling before the checks.
        for (int i = 0; i < 5; ++i) {
            w.window->pollEvents(input);
            SDL_Delay(10);
        }
        EXPECT_EQ(w.window->fullscreen(), full);
        if (full) {
            SDL_DisplayMode screen {};
            ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
            EXPECT_EQ(w.window->size(), glm::ivec2(screen.w, screen.h));
            // Shows that the size really changed, which needs a screen that is not itself the size
            // of the window.
            EXPECT_NE(w.window->size(), windowed);
        }
    }
}

} // namespace
