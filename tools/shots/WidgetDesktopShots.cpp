#include "tools/shots/WidgetDesktopShots.h"
#include "tools/shots/ShotSupport.h"

#include "platform/QtScheduler.h"
#include "tests/fakes/FakeDarwinNotifyCenter.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/EditWidgetPanel.h"
#include "widgets/host/WidgetHost.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

using namespace kit;

namespace shots {

namespace {

using Written = platform::Result<QStringList, QString>;

// Runs the event loop until `done` holds (checked whenever `sender` emits `signal`) or 10 s have passed: the host's
// answers come from its pool through the Qt scheduler.
template <typename Sender, typename Signal>
bool runUntil(Sender* sender, Signal signal, const std::function<bool()>& done)
{
    if (done()) return true;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The modern bundle over the sample desk, in a host of its own: the widgets, their queries and the panel's pickers
// show the sample's Mac and devices, whatever the review's app has come to (a battery at 3 % by the time these are
// made).
class SampleHost {
public:
    SampleHost()
    {
        widgetext::WidgetBundleInputs inputs;
        inputs.os = {26, 0, 0};
        inputs.services.now = [this] { return clock_.now(); };
        inputs.services.load = [this] { return widgetmodel::WidgetSnapshot::sample(clock_.now()); };
        inputs.notices = &notices_;
        inputs.after = [](std::int64_t, std::function<void()>) {};
        bundle_ = widgetext::makeWidgetBundle(std::move(inputs));
        widgethost::WidgetHost::Options options;
        options.stateFolder = state_.path();
        host_ = std::make_unique<widgethost::WidgetHost>(*bundle_, scheduler_, clock_, notices_, options,
                                                         [](const QString&) {});
        host_->start();
    }

    bool isValid() const { return state_.isValid(); }
    widgethost::WidgetHost& host() { return *host_; }

    // Places a widget as the place command does; its id once placed, empty when the host did not.
    QString place(const QStringList& arguments)
    {
        QString id;
        host_->handle({QStringLiteral("place"), arguments},
                      [&id](const QJsonObject& reply) { id = reply.value(QLatin1String("id")).toString(); });
        runUntil(host_.get(), &widgethost::WidgetHost::widgetsChanged, [&] { return !id.isEmpty(); });
        return id;
    }
    // True once every placed widget shows its timeline's entry rather than its placeholder.
    bool timelinesShown()
    {
        return runUntil(host_.get(), &widgethost::WidgetHost::widgetsChanged, [this] {
            bool all = true;
            host_->handle({QStringLiteral("list"), {}}, [&all](const QJsonObject& reply) {
                for (const QJsonValue& w : reply.value(QLatin1String("widgets")).toArray())
                    all = all && w.toObject().value(QLatin1String("hasTimeline")).toBool();
            });
            return all;
        });
    }
    void setScheme(ColorScheme scheme)
    {
        host_->handle({QStringLiteral("env"), {QStringLiteral("colorScheme=") + schemeName(scheme)}},
                      [](const QJsonObject&) {});
    }

private:
    platform::QtScheduler scheduler_;
    widgethost::HostClock clock_{scheduler_};
    FakeDarwinNotifyCenter notices_;
    QTemporaryDir state_;
    std::unique_ptr<widgetext::WidgetBundle> bundle_;
    std::unique_ptr<widgethost::WidgetHost> host_;
};

// The Edit Widget panel of widget `id` in both appearances, as "<stem>-light.png" and "-dark.png".
platform::Result<void, QString> shootEditor(widgethost::WidgetHost& host, const QString& id, const QString& dir,
                                            const QString& stem, QStringList& written)
{
    using Shot = platform::Result<void, QString>;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("%1-%2.png").arg(stem, schemeName(scheme));
        widgethost::EditWidgetPanel panel(host, id);
        setWindowColorScheme(&panel, scheme);
        panel.setAutoFillBackground(true);
        bool built = false;
        QObject::connect(&panel, &widgethost::EditWidgetPanel::rebuilt, [&built] { built = true; });
        if (!runUntil(&panel, &widgethost::EditWidgetPanel::rebuilt, [&built] { return built; }))
            return Shot::failure(QStringLiteral("the Edit Widget panel of %1 was not built").arg(id));
        panel.show();
        panel.resize(panel.sizeHint().expandedTo(panel.minimumSize()));
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(panel, name); !clean) return Shot::failure(clean.error());
        const auto saved = saveShot(panel.grab(), QDir(dir).filePath(name));
        if (!saved) return Shot::failure(saved.error());
        written << saved.value();
    }
    return Shot::success();
}

} // namespace

Written renderWidgetDesktopShots(const QString& dir)
{
    if (!QDir().mkpath(dir)) return Written::failure(QStringLiteral("cannot make %1").arg(dir));
    SampleHost sample;
    if (!sample.isValid()) return Written::failure(QStringLiteral("no temporary folder"));
    widgethost::WidgetHost& host = sample.host();

    // As scripts/run-app-with-widgets places them on a first start.
    QStringList ids;
    for (const QStringList& placing : {QStringList{QStringLiteral("batteries"), QStringLiteral("systemMedium")},
                                       QStringList{QStringLiteral("mac"), QStringLiteral("systemSmall")},
                                       QStringList{QStringLiteral("device"), QStringLiteral("systemSmall")}}) {
        const QString id = sample.place(placing);
        if (id.isEmpty()) return Written::failure(QStringLiteral("the widget host did not place %1").arg(placing[0]));
        ids << id;
    }
    if (!sample.timelinesShown()) return Written::failure(QStringLiteral("the widgets got no timeline"));
    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        sample.setScheme(scheme);
        const auto saved =
            saveShot(widgethost::DesktopWindow::renderDesktop(host.shownWidgets(), host.environment()),
                     QDir(dir).filePath(QStringLiteral("widgets-desktop-%1.png").arg(schemeName(scheme))));
        if (!saved) return Written::failure(saved.error());
        written << saved.value();
    }
    sample.setScheme(ColorScheme::light);

    // The device widget's panel (its device picker, Show Name and Appearance), and the batteries widget's with
    // custom devices: its sentence, its picker and a switch per device.
    if (auto shot = shootEditor(host, ids[2], dir, QStringLiteral("widgets-editor"), written); !shot)
        return Written::failure(shot.error());
    host.handle({QStringLiteral("configure"), {ids[0], QStringLiteral("selection=custom")}}, [](const QJsonObject&) {});
    if (auto shot = shootEditor(host, ids[0], dir, QStringLiteral("widgets-editor-batteries"), written); !shot)
        return Written::failure(shot.error());
    return Written::success(written);
}

} // namespace shots
