#pragma once

#include <QtCore/QString>

// The user-visible text for an English key, with the translator's comment that
// goes with the key. Passes the English text through until the localization
// manager answers in the chosen language; callers already use the final keys.
inline QString localized(const char* englishKey, const char* comment)
{
    static_cast<void>(comment);
    return QString::fromUtf8(englishKey);
}
