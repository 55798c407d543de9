/*
 * Renders the settings window page by page into PNG files, with each shot in a new window that is
 * gone before the next one is made. The entry point loops over pages and color schemes and hands
 * each pair to a local lambda, which builds the view, shows it at a fixed size, grows it to its
 * content, checks its controls, then grabs and saves it. Showing must come before growing, because
 * the growth is measured from a finished layout. The first failure ends the run with its reason.
 */
#include "tools/shots/SettingsShots.h"

#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <algorithm>

using namespace settings;
using namespace kit;
using namespace devicesui;

namespace shots {

// A page not listed here falls to the default and is shot by the loop in renderSettingsShots.
bool hasOwnSettingsShots(SettingsPage page)
{
    switch (page) {
    case SettingsPage::charging: // in each of its states, "settings-charging-off-…" and on
    case SettingsPage::battery:  // over a seeded history, once it has loaded
    case SettingsPage::energy:   // over a seeded store and synthetic apps, once it has loaded
    case SettingsPage::menuBar:  // with devices pinned to the strip
        return true;
    default:
        return false;
    }
}

// Lower-casing comes first because the pattern keeps only a-z and 0-9. A whole run of other
// characters becomes one dash, so the " & " in "iphone & ipad" gives "iphone-ipad", not three
// dashes.
QString settingsShotSlug(SettingsPage page)
{
    QString slug = rawValue(page).toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return slug;
}

void showSettingsWindowForShot(QWidget& window, SettingsWindowView& view)
{
    view.setGeometry(0, 0, kSettingsShotWidth, kSettingsShotMinimumHeight);
    window.resize(view.size());
    window.show();
    // Lets the pending layout and show events run, so sizes read afterwards are real. Other queued
    // events run too, including a caller's timers.
    QApplication::processEvents();
}

void growSettingsWindowToPage(QWidget& window, SettingsWindowView& view)
{
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("settingsPageScroll"));
    QWidget* content = scroll ? scroll->widget() : nullptr;
    if (!content) return;
    // What the page asks for, or what it already takes when its layout has grown it past that.
    const int asked =
        content->hasHeightForWidth() ? content->heightForWidth(content->width()) : content->sizeHint().height();
    // The content's parent is the scroll area's viewport, so this is the height scrolled out of
    // sight: a 900 px page in a 600 px viewport lacks 300, and a 650 px view grows to 950.
    const int missing = std::max(asked, content->height()) - content->parentWidget()->height();
    if (missing <= 0) return;
    view.resize(kSettingsShotWidth, view.height() + missing);
    window.resize(view.size());
    QApplication::processEvents();
}

platform::Result<QStringList, QString> renderSettingsShots(const QString& dir, SettingsWindowView::PageFactory pages,
                                                           std::function<void(ColorScheme)> chooseAppearance,
                                                           bool appleSilicon)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Declared before the defaults stored in it, so the folder is removed only after they are
    // destroyed.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    // The iPhone & iPad page is this library's own to show; with no phone attached it shows how to connect one.
    SettingsWindowView::PageFactory factory = [&](SettingsPage page, QWidget* parent) -> QWidget* {
        // The caller's page wins; the built-in view is only a fallback for the iOS page, and other
        // pages may stay null.
        QWidget* widget = pages ? pages(page, parent) : nullptr;
        if (!widget && page == SettingsPage::iosDevices)
            widget = new IOSDeviceView(IOSDevicePageState{},
                                       IOSDeviceView::Environment{scheduler, defaults, {}, appleSilicon}, parent);
        return widget;
    };

    QStringList written;
    // The reason a shot failed, or empty once it is saved.
    auto shoot = [&](SettingsPage page, ColorScheme scheme, bool silicon, const QString& name,
                     bool sidebarOnly) -> QString {
        if (chooseAppearance) chooseAppearance(scheme);
        // Owns the view as its parent, so every return below, early or not, destroys both.
        QWidget window;
        setWindowColorScheme(&window, scheme);
        SettingsWindowView::Environment environment{notifications, defaults};
        environment.initialPage = page;
        environment.appleSilicon = silicon;
        auto* view = new SettingsWindowView(std::move(environment), factory, &window);
        showSettingsWindowForShot(window, *view);
        growSettingsWindowToPage(window, *view);
        if (auto clean = checkNoStockControls(window, name); !clean) return clean.error();
        const QPixmap shot = sidebarOnly ? view->sidebar()->grab() : window.grab();
        const auto saved = saveShot(shot, QDir(dir).filePath(name));
        if (!saved) return saved.error();
        written << saved.value();
        return {};
    };

    for (const SettingsPage page : allSettingsPages())
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            if (hasOwnSettingsShots(page)) continue;
            const QString name = QStringLiteral("settings-%1-%2.png").arg(settingsShotSlug(page), schemeName(scheme));
            // Files saved before a failure stay on disk, but their paths are not returned.
            if (const QString failed = shoot(page, scheme, appleSilicon, name, false); !failed.isEmpty())
                return Rendered::failure(failed);
        }
    const QString intel = QStringLiteral("settings-sidebar-intel-dark.png");
    // Passes false for silicon whatever `appleSilicon` says, and grabs the sidebar alone.
    if (const QString failed = shoot(SettingsPage::general, ColorScheme::dark, false, intel, true); !failed.isEmpty())
        return Rendered::failure(failed);
    return Rendered::success(written);
}

} // namespace shots
