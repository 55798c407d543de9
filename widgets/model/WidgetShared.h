#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace widgetmodel {

// The Darwin notice by which a widget's refresh button asks the running application for a fresh snapshot: no
// payload, no reply; posted by the widget extension, observed by the application's widget bridge.
inline constexpr char kWidgetRefreshRequestedNotice[] = "io.tarnwick.ambrel.widget.refreshRequested";

// The deep links a widget opens in the application: "ambrel://widget/" followed by an action word. Part of the
// widget model: the widget side makes them, the application's router reads them.
struct WidgetShared {
    struct URLs {
        enum class Action { open, settings, devices, bluetooth };

        // "open", "settings", "devices", "bluetooth".
        static QString rawValue(Action action);
        // The action whose raw value is exactly raw.
        static std::optional<Action> action(QStringView raw);
        // The action of a URL whose scheme is "ambrel", whose host is "widget" and whose path, with "/"
        // trimmed from both ends, is an action's raw value; none for anything else.
        static std::optional<Action> parse(const QUrl& url);
        // The link a widget opens for action.
        static QUrl url(Action action);

        // The four links, each made once on first use (thread-safe) and immutable afterwards.
        static const QUrl& open();
        static const QUrl& settings();
        static const QUrl& devices();
        static const QUrl& bluetooth();
    };
};

} // namespace widgetmodel
