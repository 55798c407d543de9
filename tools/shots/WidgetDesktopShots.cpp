#include "tools/shots/WidgetDesktopShots.h"

#include "platform/Entitlements.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/PluginLoader.h"
#include "widgets/host/WidgetHostRender.h"
#include "widgets/shared/WidgetSnapshotStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace {

using Written = platform::Result<QStringList, QString>;

struct Placing {
    const char* kind;
    WidgetFamily family;
};
// As scripts/run-app-with-widgets places them on a first start.
constexpr Placing kPlacings[] = {{"batteries", WidgetFamily::systemMedium},
                                 {"mac", WidgetFamily::systemSmall},
                                 {"device", WidgetFamily::systemSmall}};

} // namespace

Written renderWidgetDesktopShots(const QString& dir)
{
    platform::QtScheduler scheduler;
    widgethost::HostClock clock(scheduler);
    widgethost::HostCallbacks callbacks{&clock, nullptr};
    const QString plugin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libAmbrelWidgets.so"));
    auto extension = widgethost::LoadedExtension::load(plugin, widgethost::hostInfo({26, 0, 0}, &callbacks));
    if (!extension) return Written::failure(extension.error());
    const widgetext::WidgetBundle& bundle = extension.value()->bundle();

    // The extension reads the app's snapshot itself; without one its timeline shows no data, so the desktop shows
    // the sample, as the Add Widget gallery does.
    const bool appSnapshot =
        WidgetSnapshotStore::load(platform::Paths::fromEnvironment(),
                                  platform::Entitlements::exactly({QString::fromLatin1(platform::Paths::kAppGroup)}))
            .has_value();
    if (!QDir().mkpath(dir)) return Written::failure(QStringLiteral("cannot make %1").arg(dir));
    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        widgethost::HostEnvironment env;
        env.scheme = scheme;
        const QLocale locale(env.locale);
        std::vector<widgethost::WidgetHost::Shown> shown;
        for (const Placing& placing : kPlacings) {
            const QString kind = widgethost::kindFromArgument(QString::fromLatin1(placing.kind));
            const widgetext::WidgetDeclaration* decl = bundle.widget(kind);
            if (!decl) return Written::failure(QStringLiteral("the widget extension has no %1 widget").arg(kind));
            const QJsonObject stored = widgethost::withDefaultEntities(decl->intent(), {}, locale);
            const auto intent = appintents::intentValuesFromJson(decl->intent(), stored, locale);
            widgetext::EntryHandle entry;
            if (appSnapshot) {
                const widgetext::TimelineHandle timeline = decl->timeline(intent, {});
                if (timeline.entries.empty())
                    return Written::failure(QStringLiteral("the %1 widget gave no entry").arg(kind));
                entry = timeline.entries.front();
            } else {
                entry = decl->snapshot(intent, HostContext{true});
            }
            const QString id = QStringLiteral("w%1").arg(shown.size() + 1);
            shown.push_back(
                {{id, kind, placing.family, stored}, entry.draw(widgethost::hostEnvironmentFor(env, placing.family))});
        }
        const QString path =
            QDir(dir).filePath(scheme == ColorScheme::dark ? QStringLiteral("widgets-desktop-dark.png")
                                                           : QStringLiteral("widgets-desktop-light.png"));
        if (!widgethost::DesktopWindow::renderDesktop(shown, env).save(path))
            return Written::failure(QStringLiteral("cannot write %1").arg(path));
        written << path;
    }
    return Written::success(written);
}
