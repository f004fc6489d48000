#include "FuzzTarget.h"

// argv as NUL-separated words: options within their ranges, or a refusal with a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return verdict(parseCommandLine({data, size}));
}
