/*
 * Builds the deep links a widget opens and reads them back into actions. url appends an action's
 * text to a fixed prefix; parse checks scheme and host, trims the path and lets action search
 * kActions for the same text. An action therefore needs an entry in both kActions and rawValue to
 * survive the round trip.
 */
#include "widgets/model/WidgetShared.h"

#include <array>

namespace widgetmodel {

namespace {

constexpr std::array kActions{WidgetShared::URLs::Action::open, WidgetShared::URLs::Action::settings,
                              WidgetShared::URLs::Action::devices, WidgetShared::URLs::Action::bluetooth};

} // namespace

QString WidgetShared::URLs::rawValue(Action action)
{
    switch (action) {
    case Action::open:
        return QStringLiteral("open");
    case Action::settings:
        return QStringLiteral("settings");
    case Action::devices:
        return QStringLiteral("devices");
    case Action::bluetooth:
        return QStringLiteral("bluetooth");
    }
    return {};
}

std::optional<WidgetShared::URLs::Action> WidgetShared::URLs::action(QStringView raw)
{
    for (const Action candidate : kActions)
        if (raw == rawValue(candidate)) return candidate;
    return std::nullopt;
}

std::optional<WidgetShared::URLs::Action> WidgetShared::URLs::parse(const QUrl& url)
{
    // QUrl keeps scheme and host in lower case, so a link that spells them in capitals passes too;
    // the action word stays case-sensitive.
    if (!url.isValid() || url.scheme() != QStringLiteral("ambrel") || url.host() != QStringLiteral("widget"))
        return std::nullopt;
    // The view must look into a string that lives to the end: url.path() returns a temporary.
    const QString fullPath = url.path();
    QStringView path = fullPath;
    while (path.startsWith(u'/'))
        path = path.mid(1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return action(path);
}

QUrl WidgetShared::URLs::url(Action action)
{
    return QUrl(QStringLiteral("ambrel://widget/") + rawValue(action));
}

// Function-local constants: C++ initialises each once, safely when two threads reach it together.
const QUrl& WidgetShared::URLs::open()
{
    static const QUrl link = url(Action::open);
    return link;
}

const QUrl& WidgetShared::URLs::settings()
{
    static const QUrl link = url(Action::settings);
    return link;
}

const QUrl& WidgetShared::URLs::devices()
{
    static const QUrl link = url(Action::devices);
    return link;
}

const QUrl& WidgetShared::URLs::bluetooth()
{
    static const QUrl link = url(Action::bluetooth);
    return link;
}

} // namespace widgetmodel
