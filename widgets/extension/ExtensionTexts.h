#pragma once

#include "widgets/shared/WidgetTexts.h"

#include <QtCore/QString>

// The extension's resource texts (intent, parameter and option titles, entity type names, widget names and
// descriptions) resolved from its string tables, as the platform resolves them for its editor and gallery: the key
// itself for a text that is no resource.
QString extensionText(const WidgetTranslator& translator, const QString& key);
