/*
 * Renders the widget playground in a light and a dark window over fakes and a scratch folder, and
 * saves both as PNG files. The bridge state, scheduler and defaults are set up once and shared by
 * the two windows, while the window and its view are made anew for each scheme. Within an
 * iteration the scheme is forced first, then scheduled work and events run, and only then is the
 * window checked and grabbed.
 */
#include "tools/shots/WidgetPlaygroundShots.h"

#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeWidgetBridge.h"
#include "tests/fakes/FakeWidgetCenter.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/widgets/WidgetPlaygroundView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace shots {

platform::Result<QStringList, QString> renderWidgetPlaygroundShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Declared ahead of the defaults and the views, so the folder is removed after they are gone.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    const QDateTime now(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
    platform::ManualScheduler scheduler(now);
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::UserDefaults group(QStringLiteral("group"), scratch.filePath("group.json"));
    FakeWidgetBridge bridge;
    FakeWidgetCenter center;
    FakeFileRevealer revealer;
    widgetbridge::WidgetBridgeState state;
    // The times count back from the scheduler's fixed start, so any ages shown do not depend on
    // the real clock. The reload comes 2 s after the write: 38 s ago against 40 s.
    state.lastSnapshot = widgetmodel::WidgetSnapshot::sample(now.addSecs(-40));
    state.lastWriteDate = now.addSecs(-40);
    state.lastReloadDate = now.addSecs(-38);
    state.reloadsLast24h = 14;
    state.installedWidgetCount = 3;
    state.containerAvailable = true;
    bridge.setState(state);
    // Creates the folder whose path the view's container callback returns below.
    QDir().mkpath(scratch.filePath("container"));

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("playground-%1.png").arg(schemeName(scheme));
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new widgetpages::WidgetPlaygroundView(
            widgetpages::WidgetPlaygroundView::Dependencies{
                defaults, &group, scheduler, bridge, center, revealer,
                [&scratch] { return std::optional<QString>(scratch.filePath("container")); }, 26},
            &window);
        layout->addWidget(view);
        // As the playground's window opens: wide enough for the whole gallery.
        window.resize(view->fittingWidth(), 860);
        window.show();
        // The Appearance control pins the window, as a reviewer choosing Light or Dark would.
        view->change([scheme](widgetpages::PlaygroundState& s) { s.forcedScheme = scheme; });
        // The scheduler is manual, so work due on it waits for this call. Qt's events come second,
        // which lets updates caused by that work reach the window before the grab.
        scheduler.runPending();
        QApplication::processEvents();
        // A failed check returns before `saveShot`, so this scheme's file is neither claimed nor
        // written.
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
