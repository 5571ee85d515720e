/*
 * Keeps the program's one platform in a static created on first use. Install destroys the previous
 * one, so references from Sys() must not outlive it.
 */
#include "platform/platform.h"

#include <cstdlib>
#include <cstdio>

namespace platform {

namespace {
std::unique_ptr<Platform> &Installed()
{
    static std::unique_ptr<Platform> installed;
    return installed;
}
} // namespace

Platform &Sys()
{
    if (!Installed()) {
        std::fputs("velk: the platform was used before start-up installed it\n", stderr);
        std::abort();
    }
    return *Installed();
}

void Install(std::unique_ptr<Platform> platform)
{
    Installed() = std::move(platform);
}

} // namespace platform
