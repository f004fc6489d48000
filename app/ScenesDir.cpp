/*
 * Works out which folder the scene files are read from. A folder given by the caller wins;
 * otherwise find tries the candidates in order, and its error text is built from that same list.
 */
#include "app/ScenesDir.h"

#include "app/BuildInfo.h"

#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> ScenesDir::candidates() const
{
    std::vector<std::string> dirs;
    // An unknown binary path leaves out the installed folder. The normal form folds away ".." by
    // text alone: /opt/bin with ../share becomes /opt/share.
    if (!executable.empty())
        dirs.push_back((executable.parent_path() / installedRelative).lexically_normal().string());
    if (!sourceTree.empty())
        dirs.push_back(sourceTree);
    return dirs;
}

std::string ScenesDir::find(const std::string& chosen, std::string& error) const
{
    // Returned without a look at the disk, so a mistyped folder is not noticed here.
    if (!chosen.empty())
        return chosen;
    const std::vector<std::string> dirs = candidates();
    for (const std::string& dir : dirs) {
        std::error_code ec;
        // With the error code, a folder that cannot be examined is passed over instead of
        // throwing.
        if (fs::is_directory(dir, ec))
            return dir;
    }
    error = "no folder of scene files found; looked in";
    for (size_t i = 0; i < dirs.size(); ++i) {
        error += i == 0 ? " " : " and ";
        error += dirs[i];
    }
    if (dirs.empty())
        error += " nothing (the binary's own path cannot be read)";
    error += "; give one with --scenes-dir DIR";
    return {};
}

ScenesDir ScenesDir::ofThisBinary()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self.clear();
    return {self, std::string(BuildInfo::installedScenesDir()), LONGSHOT_SCENES_DIR};
}
