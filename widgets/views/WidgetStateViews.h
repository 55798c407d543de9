#pragma once

#include "widgets/model/WidgetPresence.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetTheme.h"

#include <optional>

namespace widgetviews {

// The messages a widget shows instead of batteries, and the footer with the age of its data. Texts arrive
// translated: callers spell every key at the call, so the string tables' test sees them.

// A centred symbol, a title and an optional subtitle (at most three lines), filling the space offered.
struct WidgetMessageView {
    QString symbolName;
    QString title;
    std::optional<QString> subtitle;
    WidgetRenderContext context;
    QColor tint;

    Node body(const WidgetEnvironment& env) const;
};

// The message for a Bluetooth state of the snapshot: symbol, title, subtitle and tint by status.
struct WidgetBluetoothNudgeView {
    widgetmodel::WidgetBluetoothStatus status = widgetmodel::WidgetBluetoothStatus::authorized;
    WidgetRenderContext context;

    // Its message, the rows of the nudge table.
    WidgetMessageView message(const WidgetEnvironment& env) const;
    Node body(const WidgetEnvironment& env) const;
};

// The logo, "Ambrel isn't running" and "Click to open Ambrel", in place of a widget's content.
struct WidgetNotRunningView {
    WidgetRenderContext context;

    Node body(const WidgetEnvironment& env) const;
};

// One line with the age of the snapshot: nothing while fresh, "Updated … ago" while aging (orange once stale),
// "Ambrel isn't running" in orange when the app has quit. The age is worded at paint time against the
// context's now, in the widget's language.
struct WidgetFreshnessLabel {
    const widgetmodel::WidgetSnapshot& snapshot;
    WidgetRenderContext context;
    double size = 9.5;

    // The text shown, empty while fresh.
    QString text(const WidgetEnvironment& env) const;
    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
