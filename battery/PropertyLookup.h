#pragma once

#include "platform/Value.h"

namespace battery {

// The value under key in a registry or power-source dictionary, or a null Value when it is absent. key is an ASCII
// literal; the lookup allocates nothing, as the battery reads make dozens of them on every poll.
const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, const char* key);

} // namespace battery
