#include "platform/linux/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace platform {

namespace {

bool namesACacheFolder(FcConfig* config)
{
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (!folders) return false;
    const bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

bool loadWithoutTheTemplates()
{
    // fontconfig's own first load also parses every template in its folder of available configurations, only to
    // be able to list them; the configuration in force is the same without them and loads in about two thirds of
    // the time. One that fails to load, or names no cache folder (fontconfig would add one), goes fontconfig's
    // own way, which reports it and falls back.
    FcConfig* own = FcConfigCreate();
    if (!own) return false;
    const bool loaded = FcConfigParseAndLoad(own, nullptr, FcTrue) && namesACacheFolder(own) &&
                        FcConfigBuildFonts(own) && FcConfigSetCurrent(own);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(own);
    return loaded;
}

} // namespace

void loadSystemFontConfiguration()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!loadWithoutTheTemplates()) static_cast<void>(FcInit());
    });
}

} // namespace platform
