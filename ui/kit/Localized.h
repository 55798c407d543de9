#pragma once

#include <QtCore/QString>

// Looks up a user-visible text by its English text as key, with the translator's comment. Until the
// localization manager is in place every lookup answers the key itself, so views can already be written
// against the final call.
QString localized(const QString& englishKey, const char* comment = nullptr);
