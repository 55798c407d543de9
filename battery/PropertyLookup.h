#pragma once

#include "platform/Value.h"

#include <QtCore/QStringView>

namespace battery {

// The value under key in a registry or power-source dictionary, or a null Value when it is absent. key is a UTF-16
// literal (u"Voltage"), so the lookup neither converts nor allocates: the battery reads make dozens on every poll.
const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, QStringView key);

} // namespace battery
