/*
 * Chooses between an asset look and a symbol look by whether a custom asset is present; a present
 * but empty name still counts as an asset.
 */
#include "ui/kit/SettingsContainerRules.h"

namespace kit {

SettingsIconLook cardHeaderIconLook(const std::optional<QString>& customAsset)
{
    if (customAsset) return {true, 16, 0, FontWeight::regular, 20};
    return {false, 0, 16, FontWeight::semibold, 20};
}

SettingsIconLook rowIconLook(const std::optional<QString>& customAsset, double iconSize)
{
    if (customAsset) return {true, 14, 0, FontWeight::regular, 24};
    return {false, 0, iconSize, FontWeight::medium, 24};
}

} // namespace kit
