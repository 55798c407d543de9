#pragma once

#include <QtCore/QLocale>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

namespace settings {

// What the anonymous usage data are, why they are collected and where they go: a 340-point-wide column whose height
// follows its texts in the language chosen in the application, whose locale it is given. The service's name in "Where
// it goes" is a link that opens through `openURL`.
class TelemetryInfoPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 340;
    // The analytics service the client reports to, and its site.
    static constexpr const char* kServiceName = "TelemetryDeck";
    static constexpr const char* kServiceUrl = "https://telemetrydeck.com";

    explicit TelemetryInfoPopover(const QLocale& locale = QLocale(), std::function<void(const QUrl&)> openURL = {},
                                  QWidget* parent = nullptr);

    // The popover as a window: an arrowed Qt::Popup placed under `anchor` (its arrow on the anchor's bottom
    // edge, centred), deleted when closed. `onClosed` runs once when the popup goes.
    static QWidget* showBelow(QWidget* anchor, const QLocale& locale, std::function<void(const QUrl&)> openURL,
                              std::function<void()> onClosed);

    // The "Where it goes" body as shown (Markdown with the link).
    static QString whereItGoesBody();
};

} // namespace settings
