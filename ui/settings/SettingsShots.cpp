/*
 * Renders the settings pages to PNG files in a folder, each page in light and in dark, plus one
 * picture of the sidebar alone with appleSilicon off. Each shot builds a new window around a
 * SettingsWindowView, lets it lay out, grows it to the height of the page's content and grabs it.
 * The shots share one set of local defaults, notifications and scheduler, with the defaults kept
 * in a temporary folder. It needs a running QApplication, since it shows widgets and processes
 * events.
 */
#include "ui/settings/SettingsShots.h"

#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

namespace {

constexpr int kWindowWidth = 900;
// The starting height; a shot grows beyond it for a long page but does not shrink for a short one.
constexpr int kMinimumHeight = 650;

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

QString settingsShotSlug(SettingsPage page)
{
    QString slug = rawValue(page).toLower();
    // A whole run of other characters becomes one hyphen, so "iPhone & iPad" gives "iphone-ipad".
    // Lower-casing has to come first, or capitals would be replaced as well.
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return slug;
}

// On success the result lists 23 paths in the order written: 11 pages in two schemes, then the
// sidebar. The first picture that cannot be saved ends the run with its name as the failure; those
// already written stay in the folder.
platform::Result<QStringList, QString> renderSettingsShots(const QString& dir, SettingsWindowView::PageFactory pages)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Declared before the defaults so that it is destroyed after them; the folder is deleted with
    // it.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    // The iPhone & iPad page is this library's own to show; with no phone attached it shows how to connect one.
    SettingsWindowView::PageFactory factory = [&](SettingsPage page, QWidget* parent) -> QWidget* {
        // The caller's factory is asked first, and its widget wins. It may be empty or return
        // null, and then every page but iosDevices gets a null widget.
        QWidget* widget = pages ? pages(page, parent) : nullptr;
        if (!widget && page == SettingsPage::iosDevices)
            widget = new IOSDeviceView(IOSDevicePageState{}, IOSDeviceView::Environment{scheduler, defaults, {}, true},
                                       parent);
        return widget;
    };

    QStringList written;
    auto shoot = [&](SettingsPage page, ColorScheme scheme, bool appleSilicon, const QString& name,
                     bool sidebarOnly) -> bool {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        SettingsWindowView::Environment environment{notifications, defaults};
        environment.initialPage = page;
        environment.appleSilicon = appleSilicon;
        // A child of the stack-allocated window, so it is deleted at the end of each shot, while
        // the defaults and notifications it was given still exist.
        auto* view = new SettingsWindowView(std::move(environment), factory, &window);
        view->setGeometry(0, 0, kWindowWidth, kMinimumHeight);
        window.resize(view->size());
        window.show();
        // Delivers the pending show and layout events, so that the sizes measured next are the
        // real ones.
        QApplication::processEvents();
        // As tall as the page, so the shot needs no scrolling: grown by what the page lacks, once laid out.
        if (QWidget* content = view->findChild<QScrollArea*>(QStringLiteral("settingsPageScroll"))->widget()) {
            const int needed =
                content->hasHeightForWidth() ? content->heightForWidth(content->width()) : content->sizeHint().height();
            // The content's parent is the scroll area's viewport, so this compares with the
            // visible height: content needing 900 in a viewport of 600 takes the view from 650 to
            // 950.
            const int missing = needed - content->parentWidget()->height();
            if (missing > 0) {
                view->resize(kWindowWidth, view->height() + missing);
                window.resize(view->size());
                QApplication::processEvents();
            }
        }
        const QString path = QDir(dir).filePath(name);
        const QPixmap shot = sidebarOnly ? view->sidebar()->grab() : window.grab();
        if (!shot.save(path, "PNG")) return false;
        written << path;
        return true;
    };

    for (const SettingsPage page : allSettingsPages())
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name = QStringLiteral("settings-%1-%2.png").arg(settingsShotSlug(page), schemeName(scheme));
            if (!shoot(page, scheme, true, name, false)) return Rendered::failure(name);
        }
    const QString intel = QStringLiteral("settings-sidebar-intel-dark.png");
    if (!shoot(SettingsPage::general, ColorScheme::dark, false, intel, true)) return Rendered::failure(intel);
    return Rendered::success(written);
}
