#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

// A panel switcher: shows and hides the direct children of `Panels` by their names (exact,
// case-sensitive). Every child with a matching name takes part, not only the first.
class UIController : public Behaviour {
public:
    static constexpr const char* kClassName = "UIController";
    static void reflect(ClassBuilder<UIController>& c);

    Ref<SceneObject> Panels;

    void showPanelandHideAllOther(const std::string& name);
    void showPanel(const std::string& name);
    void hidePanel(const std::string& name);
    void showPanelandHide(const std::string& nameShow, const std::string& nameHide);

private:
    template <class Decide>
    void forEachPanel(Decide decide);
};
