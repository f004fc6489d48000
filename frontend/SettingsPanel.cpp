/*
 * Loads the stored settings into the panel's members once at the start, then keeps the store in
 * step as the player changes them. Buttons work through ops: each toggle flips its member, stores
 * it and calls updateSprites to redraw the buttons. Sliders are polled instead: onFrame compares
 * each one with the value last shown and stores a converted setting only when it has moved. Two
 * pairs of static functions convert between slider positions and stored values, and each pair must
 * stay inverse or a setting would shift between being stored and being shown again.
 */
#include "frontend/SettingsPanel.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {
// A stored value other than 1 (an old or damaged store) counts as off; a toggle from it turns on.
int toggled(int setting)
{
    return setting == 1 ? 0 : 1;
}

// The cap after `cap` in the stored caps' order, round to the first after the last.
int nextCap(int cap)
{
    // A cap that is not in the list is treated like the last one and leads to the first. The end
    // test comes before at + 1, which must not be formed from the end itself.
    const auto& caps = SaveKeys::kFrameRateCaps;
    const auto* at = std::find(std::begin(caps), std::end(caps), cap);
    return at == std::end(caps) || at + 1 == std::end(caps) ? caps[0] : *(at + 1);
}

std::string frameRateLabel(int cap)
{
    // Zero stands for no cap, so it gets a word instead of a number; 60 gives "60 FPS".
    if (cap == 0)
        return "UNCAPPED";
    std::string label = std::to_string(cap);
    label += " FPS";
    return label;
}
} // namespace

void SettingsPanel::reflect(ClassBuilder<SettingsPanel>& c)
{
    c.field("soundsButton", &SettingsPanel::soundsButton)
        .field("fxButton", &SettingsPanel::fxButton)
        .field("lookSlider", &SettingsPanel::lookSlider)
        .field("scopedLookSlider", &SettingsPanel::scopedLookSlider)
        .field("invertLookButton", &SettingsPanel::invertLookButton)
        .field("renderScaleSlider", &SettingsPanel::renderScaleSlider)
        .field("fullScreenButton", &SettingsPanel::fullScreenButton)
        .field("frameRateButton", &SettingsPanel::frameRateButton)
        .field("leftHandedButton", &SettingsPanel::leftHandedButton)
        .field("soundOFFSprite", &SettingsPanel::soundOFFSprite)
        .field("soundONSprite", &SettingsPanel::soundONSprite)
        .field("fxOFFSprite", &SettingsPanel::fxOFFSprite)
        .field("fxONSprite", &SettingsPanel::fxONSprite)
        .field("MainMenu", &SettingsPanel::MainMenu)
        .field("sound", &SettingsPanel::sound);
    c.op("updateSprites", &SettingsPanel::updateSprites)
        .op("fxONOFF", &SettingsPanel::fxONOFF)
        .op("soundONOFF", &SettingsPanel::soundONOFF)
        .op("invertLookONOFF", &SettingsPanel::invertLookONOFF)
        .op("fullScreenONOFF", &SettingsPanel::fullScreenONOFF)
        .op("nextFrameRateCap", &SettingsPanel::nextFrameRateCap)
        .op("leftHandedONOFF", &SettingsPanel::leftHandedONOFF)
        .op("closeSettings", &SettingsPanel::closeSettings);
}

void SettingsPanel::onStarted()
{
    // The members must be filled before updateSprites, which draws from them and not from the
    // store.
    isfxON = SaveKeys::read(engine().store(), SaveKeys::kFx);
    isSoundON = SaveKeys::read(engine().store(), SaveKeys::kSound);
    isInvertLook = SaveKeys::read(engine().store(), SaveKeys::kInvertLook);
    isFullScreen = SaveKeys::read(engine().store(), SaveKeys::kFullScreen);
    frameRateCap = SaveKeys::readFrameRateCap(engine().store());
    isLeftHanded = SaveKeys::read(engine().store(), SaveKeys::kLeftHanded);
    updateSprites();
    const KeyValueStore& store = engine().store();
    // Placing the sliders also sets the shown values. Until then these are 0, and onFrame would
    // take a slider resting anywhere else for a move and overwrite the stored setting.
    show(lookSlider.get(), sliderPositionOf(SaveKeys::readLookSensitivity(store)), shownLook_);
    show(scopedLookSlider.get(), sliderPositionOf(SaveKeys::readScopedLookSensitivity(store)),
        shownScopedLook_);
    show(renderScaleSlider.get(), sliderPositionOfRenderScale(SaveKeys::readRenderScale(store)),
        shownRenderScale_);
}

void SettingsPanel::onFrame()
{
    // Both look sliders share one conversion and differ only in the key they write; the render
    // scale has its own.
    storeMoved(lookSlider.get(), shownLook_, SaveKeys::kLookSensitivity, lookSensitivityAt);
    storeMoved(scopedLookSlider.get(), shownScopedLook_, SaveKeys::kScopedLookSensitivity,
        lookSensitivityAt);
    storeMoved(renderScaleSlider.get(), shownRenderScale_, SaveKeys::kRenderScale, renderScaleAt);
}

void SettingsPanel::show(UiSlider* slider, float position, float& shown)
{
    if (!slider)
        return;
    slider->setValue(position);
    // Read back instead of copying position: should the slider hold a slightly different value,
    // the difference is not mistaken for a move in storeMoved.
    shown = slider->value();
}

void SettingsPanel::storeMoved(
    UiSlider* slider, float& shown, SaveKeys::FloatKey key, float (*valueAt)(float))
{
    // Exact float comparison is enough here, because shown is a copy of what this same slider
    // returned earlier. A resting slider therefore causes no writes.
    if (!slider || slider->value() == shown)
        return;
    shown = slider->value();
    SaveKeys::write(engine().store(), key, valueAt(shown));
}

// Logarithmic, so equal slider steps multiply the sensitivity by equal factors. With a range of
// 0.25 to 4, a sensitivity of 1 gives log(4) / log(16) = 0.5, the middle. The lowest value must be
// above zero and below the highest, or the division and logarithms break down.
float SettingsPanel::sliderPositionOf(float lookSensitivity)
{
    const auto [low, high] = SaveKeys::kLookSensitivityRange;
    const float v = std::clamp(lookSensitivity, low, high);
    return std::log(v / low) / std::log(high / low);
}

// The inverse of sliderPositionOf: with a range of 0.25 to 4, position 0.5 gives 0.25 × 16^0.5 =
// 1. Clamping the position keeps the result within the range.
float SettingsPanel::lookSensitivityAt(float sliderPosition)
{
    const auto [low, high] = SaveKeys::kLookSensitivityRange;
    return low * std::pow(high / low, std::clamp(sliderPosition, 0.0f, 1.0f));
}

// Linear, unlike the look sliders: with a range of 0.5 to 1, a scale of 0.75 sits at 0.25 / 0.5 =
// 0.5. An out-of-range scale is shown at the nearer end.
float SettingsPanel::sliderPositionOfRenderScale(float renderScale)
{
    const auto [low, high] = SaveKeys::kRenderScaleRange;
    return (std::clamp(renderScale, low, high) - low) / (high - low);
}

float SettingsPanel::renderScaleAt(float sliderPosition)
{
    const auto [low, high] = SaveKeys::kRenderScaleRange;
    return low + (high - low) * std::clamp(sliderPosition, 0.0f, 1.0f);
}

// Draws from the members alone, so each op changes its member first and calls this last. A missing
// button is skipped, and a value other than 1 is drawn as off.
void SettingsPanel::updateSprites()
{
    if (fxButton)
        fxButton->picture = isfxON == 1 ? fxONSprite : fxOFFSprite;
    if (soundsButton)
        soundsButton->picture = isSoundON == 1 ? soundONSprite : soundOFFSprite;
    if (invertLookButton)
        invertLookButton->label = isInvertLook == 1 ? "INVERTED" : "NORMAL";
    if (fullScreenButton)
        fullScreenButton->label = isFullScreen == 1 ? "FULL SCREEN" : "WINDOW";
    if (frameRateButton)
        frameRateButton->label = frameRateLabel(frameRateCap);
    if (leftHandedButton)
        leftHandedButton->label = isLeftHanded == 1 ? "LEFT" : "RIGHT";
}

void SettingsPanel::fxONOFF()
{
    isfxON = toggled(isfxON);
    if (sound)
        sound->setActive(isfxON == 1);
    SaveKeys::write(engine().store(), SaveKeys::kFx, isfxON);
    updateSprites();
}

void SettingsPanel::soundONOFF()
{
    isSoundON = toggled(isSoundON);
    // Without MainMenu or its emitter there is nothing to play or pause, but the choice is still
    // flipped and stored.
    if (AudioEmitter* music = MainMenu ? MainMenu->getBehaviour<AudioEmitter>() : nullptr) {
        if (isSoundON == 1)
            music->play();
        else
            music->pause();
    }
    SaveKeys::write(engine().store(), SaveKeys::kSound, isSoundON);
    updateSprites();
}

void SettingsPanel::invertLookONOFF()
{
    isInvertLook = toggled(isInvertLook);
    SaveKeys::write(engine().store(), SaveKeys::kInvertLook, isInvertLook);
    updateSprites();
}

void SettingsPanel::fullScreenONOFF()
{
    isFullScreen = toggled(isFullScreen);
    SaveKeys::write(engine().store(), SaveKeys::kFullScreen, isFullScreen);
    updateSprites();
}

void SettingsPanel::nextFrameRateCap()
{
    // A stored cap outside the list is replaced by the first one at this press.
    frameRateCap = nextCap(frameRateCap);
    SaveKeys::write(engine().store(), SaveKeys::kFrameRateCap, frameRateCap);
    updateSprites();
}

void SettingsPanel::leftHandedONOFF()
{
    isLeftHanded = toggled(isLeftHanded);
    SaveKeys::write(engine().store(), SaveKeys::kLeftHanded, isLeftHanded);
    updateSprites();
}

void SettingsPanel::closeSettings()
{
    object().setActive(false);
}
