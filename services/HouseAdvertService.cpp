/*
 * Decides when an advert may come and builds its card as a canvas on top of the current scene. A
 * caller asks ready() and, on a yes, calls show(); both take the card from nextCard(), which
 * depends on the store and nextKind_. show() then records the time, the hold and the following
 * kind, which steer later calls of ready(). ready() changes state too: it uses up the hold, so a
 * call is not a mere question.
 */
#include "services/HouseAdvertService.h"

#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "services/HouseAdvert.h"

#include <algorithm>
#include <cassert>

namespace {

// The card's layout in canvas pixels from the screen's centre: 720 x 480, inside the safe area
// of every screen down to 4:3, as the mission's panels are.
struct Box {
    glm::vec2 min;
    glm::vec2 max;
};
constexpr Box kCard {{-360, -240}, {360, 240}};
constexpr Box kHeading {{-250, -215}, {250, -155}};
// The picture is centred here, its size the card's.
constexpr glm::vec2 kPictureCentre {0, -40};
constexpr Box kLine {{-340, 80}, {340, 140}};
constexpr Box kClose {{265, -225}, {335, -155}};
constexpr Box kSender {{-340, 160}, {340, 210}};
constexpr Color kDim {0.0f, 0.0f, 0.0f, 0.85f};

SceneObject& centred(Scene& scene, const char* name, SceneObject& parent, const Box& box)
{
    SceneObject& o = scene.createObject(name, &parent);
    auto& rect = o.addBehaviour<UiRect>();
    // Both anchors sit at the parent's middle, so the offsets are distances from it and the size
    // is max less min: kClose comes out 70 x 70.
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.offsetMin = box.min;
    rect.offsetMax = box.max;
    return o;
}

void text(SceneObject& o, const std::string& words, const Color& color, int fontSize)
{
    auto& label = o.addBehaviour<UiText>();
    label.text = words;
    label.color = color;
    label.fontSize = fontSize;
}

// Above every canvas of the scene, the pause and result panels and the overlay included.
int topSortOrder(const Scene& scene)
{
    // Starting from the overlay's order keeps the result above it even when the canvases found in
    // the scene are all lower.
    int top = UiCanvas::kOverlaySortOrder;
    for (const UiCanvas* canvas : scene.findAllBehaviours<UiCanvas>())
        top = std::max(top, canvas->sortOrder);
    return top + 1;
}

} // namespace

void HouseAdvertService::initialise(const std::string&, bool)
{
    initialised_ = true;
}

bool HouseAdvertService::ready()
{
    if (!initialised_ || !waitedLongEnough() || !engine_.scene() || !nextCard())
        return false;
    // Tested last, so the hold is spent on a call that would otherwise say yes. After an advert
    // over a failure screen at 100 seconds, calls before 280 leave it in place; the first later
    // one with a card to show clears it and says no, and the next can say yes.
    if (holdNext_) {
        holdNext_ = false;
        return false;
    }
    return true;
}

void HouseAdvertService::show(Screen screen)
{
    const std::optional<AdvertCard> card = nextCard();
    assert(card && engine_.scene() && "show() follows a ready() that said yes");
    // Where NDEBUG removes the assert, this still turns a call without a card or scene into no
    // advert.
    if (!card || !engine_.scene())
        return;
    buildCard(*engine_.scene(), *card);
    lastShownAt_ = engine_.time().unscaledTime();
    holdNext_ = screen == Screen::Failure;
    nextKind_ = AdvertCard::after(card->kind);
}

std::optional<AdvertCard> HouseAdvertService::nextCard() const
{
    return AdvertCard::choose(engine_.store(), nextKind_);
}

bool HouseAdvertService::waitedLongEnough() const
{
    // No time stored means no advert yet, so the first one does not wait.
    return !lastShownAt_ || engine_.time().unscaledTime() - *lastShownAt_ >= kSecondsBetweenAdverts;
}

void HouseAdvertService::buildCard(Scene& scene, const AdvertCard& card)
{
    // Measured before the card's own canvas exists, so the card is compared with the other
    // canvases and not with itself.
    const int sortOrder = topSortOrder(scene);
    SceneObject& root = scene.createObject("HouseAdvert");
    root.addBehaviour<UiCanvas>().sortOrder = sortOrder;
    auto& advert = root.addBehaviour<HouseAdvert>();
    // Must be set before updateCloseButton() below reads it: left at 0, the wait would count from
    // the clock's zero and could already be over.
    advert.shownAt = engine_.time().unscaledTime();

    // The backdrop dims the screen and, a button bound to nothing, takes every touch.
    SceneObject& backdrop = scene.createObject("Backdrop", &root);
    backdrop.addBehaviour<UiImage>().color = kDim;
    backdrop.addBehaviour<UiButton>();

    SceneObject& frame = centred(scene, "Card", root, kCard);
    frame.addBehaviour<UiImage>().picture = ImageAsset {"panel"};
    // A second coat of the translucent panel: the pause panel's words must not show through.
    scene.createObject("Shade", &frame).addBehaviour<UiImage>().picture = ImageAsset {"panel"};
    text(centred(scene, "Heading", frame, kHeading), card.heading, Color::white(), 44);
    // Half the size to each side of the centre: a 200 x 100 picture gets the box from (-100, -90)
    // to (100, 10).
    const Box picture {
        kPictureCentre - card.pictureSize / 2.0f, kPictureCentre + card.pictureSize / 2.0f};
    SceneObject& backing = centred(scene, "Backing", frame, picture);
    backing.addBehaviour<UiImage>().color = card.pictureBacking;
    centred(scene, "Picture", frame, picture).addBehaviour<UiImage>().picture = card.picture;
    text(centred(scene, "Line", frame, kLine), card.line, {1.0f, 0.78f, 0.3f, 1.0f}, 28);
    text(centred(scene, "Sender", frame, kSender), "An advert from Longshot",
        {0.6f, 0.64f, 0.7f, 1.0f}, 20);

    auto& close = centred(scene, "Close", frame, kClose).addBehaviour<UiButton>();
    close.binding = "pause";
    close.onClick.push_back(BoundCall {&advert, advert.behaviourClass().operation("close"), {}});
    advert.closeButton = &close;
    // Needs closeButton and shownAt set. It disables the button and labels it "3" at once, instead
    // of waiting for the card's first frame.
    advert.updateCloseButton();
}
