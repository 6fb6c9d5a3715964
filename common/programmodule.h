#pragma once

#include <filesystem>
#include <system_error>

namespace listra {

// Where a module of the program (a shared library it loads when first needed) is: an installed
// program finds it beside itself under relativeDir (lib/listra), a program in the build tree
// uses the one built with it.
[[nodiscard]] inline std::filesystem::path programModulePath(const char *relativeDir, const char *name,
                                                             const char *buildPath)
{
    std::error_code ignored;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (!exe.empty()) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / relativeDir / name;
        if (std::filesystem::exists(installed, ignored))
            return installed;
    }
    return std::filesystem::path(buildPath);
}

} // namespace listra
