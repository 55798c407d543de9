#pragma once

#include "widgets/views/WidgetTexts.h"

#include <QtCore/QString>

namespace widgetviews {

// The resource texts a widget extension declares (intent, parameter and option titles, entity type names, widget
// names and descriptions) resolved from the widgets' string tables, as the platform resolves them for its editor and
// gallery: the key itself for a text that is no resource. The host resolves them; the extension only names the keys.
QString widgetResourceText(const WidgetTranslator& translator, const QString& key);

} // namespace widgetviews
