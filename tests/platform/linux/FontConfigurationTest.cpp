#include "platform/linux/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::set<std::string> strings(FcStrList* list)
{
    std::set<std::string> all;
    if (!list) return all;
    while (const FcChar8* s = FcStrListNext(list))
        all.insert(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
    return all;
}

// What a font request resolves to in a configuration: the file and every property of the match, rendering
// settings included.
std::string resolved(FcConfig* config, const char* request)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return "(no match)";
    FcChar8* text = FcNameUnparse(match);
    std::string unparsed = text ? reinterpret_cast<const char*>(text) : "";
    FcStrFree(text);
    FcPatternDestroy(match);
    return unparsed;
}

// The configuration files read only to be listed, not in force: fontconfig's own load reads its templates so.
int filesNotInForce(FcConfig* config)
{
    int count = 0;
    FcConfigFileInfoIter iter;
    FcConfigFileInfoIterInit(config, &iter);
    do {
        FcChar8* name = nullptr;
        FcChar8* description = nullptr;
        FcBool enabled = FcTrue;
        if (!FcConfigFileInfoIterGet(config, &iter, &name, &description, &enabled)) continue;
        if (!enabled) ++count;
        FcStrFree(name);
        FcStrFree(description);
    } while (FcConfigFileInfoIterNext(config, &iter));
    return count;
}

int systemFontCount(FcConfig* config)
{
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    return fonts ? fonts->nfont : -1;
}

TEST(FontConfigurationTest, TheConfigurationInForceIsTheOneFontconfigWouldLoad)
{
    platform::loadSystemFontConfiguration();
    FcConfig* loaded = FcConfigGetCurrent();
    ASSERT_NE(loaded, nullptr);
    FcConfig* reference = FcInitLoadConfigAndFonts();
    ASSERT_NE(reference, nullptr);

    EXPECT_EQ(strings(FcConfigGetConfigFiles(loaded)), strings(FcConfigGetConfigFiles(reference)));
    EXPECT_EQ(strings(FcConfigGetFontDirs(loaded)), strings(FcConfigGetFontDirs(reference)));
    EXPECT_EQ(strings(FcConfigGetCacheDirs(loaded)), strings(FcConfigGetCacheDirs(reference)));
    EXPECT_GT(systemFontCount(loaded), 0);
    EXPECT_EQ(systemFontCount(loaded), systemFontCount(reference));
    for (const char* request : {"Inter:pixelsize=13", "Inter:pixelsize=13:weight=200", "sans-serif:pixelsize=11",
                                "monospace:pixelsize=12", "serif:lang=ja", "Noto Color Emoji"})
        EXPECT_EQ(resolved(loaded, request), resolved(reference, request)) << request;
    // Loaded without the templates, which fontconfig's own way reads besides.
    EXPECT_EQ(filesNotInForce(loaded), 0);
    EXPECT_GT(filesNotInForce(reference), 0);
    FcConfigDestroy(reference);

    // Later calls keep the configuration loaded first.
    platform::loadSystemFontConfiguration();
    EXPECT_EQ(FcConfigGetCurrent(), loaded);
}

TEST(FontConfigurationTest, AConfigurationThatDoesNotParseLeavesFontconfigsOwnFallback)
{
    char path[] = "/tmp/ambrel-fontconfig-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char broken[] = "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir><match";
    ASSERT_EQ(write(fd, broken, sizeof broken - 1), static_cast<ssize_t>(sizeof broken - 1));
    close(fd);
    // In a process of its own: the configuration is the process's, and the first load is the only one.
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", path, 1);
            // fontconfig reports the fault on the standard error; the test reads only the outcome.
            std::freopen("/dev/null", "w", stderr);
            platform::loadSystemFontConfiguration();
            FcConfig* current = FcConfigGetCurrent();
            std::exit(current && systemFontCount(current) > 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unlink(path);
}

} // namespace
