#pragma once

#include "platform/Setting.h"

namespace report {

// The share card's switch: whether the user would share the report anonymously. Only the card writes it and only
// the report window reads it; nothing sends or stores the report, whatever it holds. Off until set.
inline constexpr platform::SettingKey<bool> kShareOptIn{"ambrelWrappedShareOptIn", false,
                                                        platform::settingread::macBool};

} // namespace report
