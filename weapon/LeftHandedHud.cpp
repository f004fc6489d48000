/*
 * Flips the HUD's direct children once, at start, when the stored setting asks for it.
 */
#include "weapon/LeftHandedHud.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiRect.h"

void LeftHandedHud::reflect(ClassBuilder<LeftHandedHud>&) { }

void LeftHandedHud::mirror(UiRect& rect)
{
    // Kept because the next line overwrites it. Anchors 0.1 to 0.3 become 0.7 to 0.9, so min stays
    // below max.
    const float anchorMin = rect.anchorMin.x;
    rect.anchorMin.x = 1.0f - rect.anchorMax.x;
    rect.anchorMax.x = 1.0f - anchorMin;
    // Offsets 20 to 120 become -120 to -20.
    const float offsetMin = rect.offsetMin.x;
    rect.offsetMin.x = -rect.offsetMax.x;
    rect.offsetMax.x = -offsetMin;
}

void LeftHandedHud::onStarted()
{
    if (!SaveKeys::readLeftHanded(engine().store()))
        return;
    for (size_t i = 0; i < object().childCount(); ++i)
        if (UiRect* rect = object().child(i).getBehaviour<UiRect>())
            mirror(*rect);
}
