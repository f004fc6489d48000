#include "FuzzTarget.h"

namespace {

struct Target {
    GameClasses classes;
    TemplateFolder folder {LONGSHOT_SCENES_DIR, scratchFolder("template")};
};

} // namespace

// A template file among the shipped templates: refused with a reason or built and run a frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made at the first input; its folder goes at the process's end.
    static Target target;
    return verdict(target.folder.load({data, size}, target.classes.registry));
}
