#include "TestWorld.h"

#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Parts of `o` that are drawn now.
int drawnParts(const SceneObject& o)
{
    int n = o.activeInHierarchy() && o.getBehaviour<MeshRenderer>() ? 1 : 0;
    for (size_t i = 0; i < o.childCount(); ++i)
        n += drawnParts(o.child(i));
    return n;
}

// The shipped effects that follow a shot show at once and are gone in a moment: a muzzle flash
// that hung on would hide the view, a puff would read as a second wound.
TEST(ShortEffects, ShowAtOnceAndAreGoneInAMoment)
{
    struct Case {
        const char* templateName;
        int partsAtLeast;
        float goneWithin;
    };
    for (const Case c : {Case {"muzzle_flash", 8, 0.1f}, Case {"blood_puff", 3, 0.6f},
             Case {"dust_puff", 3, 0.9f}}) {
        SCOPED_TRACE(c.templateName);
        TestWorld w {LONGSHOT_SCENES_DIR};
        w.loadText(std::string(R"({"objects": [{"template": ")") + c.templateName
            + R"(", "name": "Effect"}]})");
        const SceneObject& effect = *w.scene().findPath("/Effect");
        w.frames(1);
        EXPECT_GE(drawnParts(effect), c.partsAtLeast);
        w.seconds(c.goneWithin);
        EXPECT_EQ(drawnParts(effect), 0);
    }
}

} // namespace
