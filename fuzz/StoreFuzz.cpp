#include "FuzzTarget.h"

#include <system_error>

namespace {

struct DataDir {
    std::filesystem::path path = scratchFolder("store");

    ~DataDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// Bytes as the save store's file: opened in place, or moved aside whole and started fresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const DataDir dataDir;
    return verdict(openStoreFile({data, size}, dataDir.path));
}
