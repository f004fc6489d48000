#include "FuzzTarget.h"

// Scene text over the shipped scenes folder: refused with a reason or built and run a frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GameClasses classes;
    return verdict(loadSceneText({data, size}, classes.registry, LONGSHOT_SCENES_DIR));
}
