#include "frontend/UIController.h"

#include "engine/scene/SceneObject.h"

#include <optional>

void UIController::reflect(ClassBuilder<UIController>& c)
{
    c.field("Panels", &UIController::Panels);
    c.op("showPanelandHideAllOther", &UIController::showPanelandHideAllOther)
        .op("showPanel", &UIController::showPanel)
        .op("hidePanel", &UIController::hidePanel)
        .op("showPanelandHide", &UIController::showPanelandHide);
}

// decide(name) says whether the child of that name is shown or hidden, or nullopt to leave it.
template <class Decide>
void UIController::forEachPanel(Decide decide)
{
    if (!Panels)
        return;
    SceneObject& container = *Panels;
    // By index, counted afresh: a panel's hooks may add or remove children as it changes.
    for (size_t i = 0; i < container.childCount(); ++i) {
        SceneObject& panel = container.child(i);
        if (const std::optional<bool> active = decide(panel.name()))
            panel.setActive(*active);
    }
}

void UIController::showPanelandHideAllOther(const std::string& name)
{
    forEachPanel([&](const std::string& panel) { return std::optional<bool>(panel == name); });
}

void UIController::showPanel(const std::string& name)
{
    forEachPanel([&](const std::string& panel) {
        return panel == name ? std::optional<bool>(true) : std::nullopt;
    });
}

void UIController::hidePanel(const std::string& name)
{
    forEachPanel([&](const std::string& panel) {
        return panel == name ? std::optional<bool>(false) : std::nullopt;
    });
}

void UIController::showPanelandHide(const std::string& nameShow, const std::string& nameHide)
{
    forEachPanel([&](const std::string& panel) -> std::optional<bool> {
        // A child named by both is shown.
        if (panel == nameShow)
            return true;
        if (panel == nameHide)
            return false;
        return std::nullopt;
    });
}
