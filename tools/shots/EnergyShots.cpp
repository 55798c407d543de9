#include "tools/shots/EnergyShots.h"
#include "tools/shots/StockControlCheck.h"

#include "energy/EnergySamplerService.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/energy/EnergyInsight.h"
#include "ui/energy/EnergyInsightCard.h"
#include "ui/energy/MenuBarEnergyTopList.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kPanelWidth = 320;
constexpr int kPanelPadding = 12;
constexpr int kInsightsWidth = 520;

// A sampler that publishes what the shot gives it and never samples.
class SyntheticSampler final : public EnergySamplerService {
public:
    SyntheticSampler()
    {
        setAvailable(true);
        setLiveTop(rows());
        setLastSampleAt(QDateTime(QDate(2025, 6, 14), QTime(16, 30), Qt::UTC));
    }
    void start(BatteryService&) override {}
    void sampleNow() override {}

private:
    static std::vector<LiveEnergyRow> rows()
    {
        return {
            {QStringLiteral("com.example.orbit"), QStringLiteral("Orbit Browser with a rather long name"),
             QStringLiteral("/Applications/Orbit.app"), 62, 0.62},
            {QStringLiteral("com.apple.WindowServer"), QStringLiteral("WindowServer"), std::nullopt, 18, 0.18},
            {QStringLiteral("com.example.music"), QStringLiteral("Music"), QStringLiteral("/Applications/Music.app"), 6,
             0.06},
            {QStringLiteral("com.example.mail"), QStringLiteral("Mail"), QStringLiteral("/Applications/Mail.app"), 4,
             0.04},
        };
    }
};

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

platform::Result<QString, QString> save(QWidget& window, const QString& dir, const QString& name)
{
    if (auto clean = checkNoStockControls(window, name); !clean)
        return platform::Result<QString, QString>::failure(clean.error());
    const QString path = QDir(dir).filePath(name);
    if (!window.grab().save(path, "PNG")) return platform::Result<QString, QString>::failure(name);
    return platform::Result<QString, QString>::success(path);
}

std::vector<EnergyInsight> reviewInsights()
{
    EnergyAppAggregate orbit;
    orbit.bundleId = QStringLiteral("com.example.orbit");
    orbit.displayName = QStringLiteral("Orbit");
    orbit.appPath = QStringLiteral("/Applications/Orbit.app");
    orbit.share = 0.64;
    orbit.batteryMinutesCost = 47;
    const std::vector<platform::RunningApplication> running{
        {501, QStringLiteral("com.example.orbit"), QStringLiteral("Orbit"), QStringLiteral("/Applications/Orbit.app")},
        {502, QStringLiteral("com.example.sync.Agent"), QStringLiteral("Sync Agent"), QString()}};
    const EnergyInsightQuitting quitting{running, [](const QString&) {}};
    std::vector<EnergyInsight> insights = EnergyInsight::build(
        {orbit}, {{orbit.bundleId, orbit.displayName, orbit.appPath, 95, 0.96}}, EnergyTimeWindow::last24h,
        [](const QString&) {}, quitting);
    LiveEnergyRow sync{QStringLiteral("com.example.sync"), QStringLiteral("Sync"), std::nullopt, 40, 0.5};
    insights.push_back(EnergyInsight::liveSpike(
        sync, 3.4, [](const QString&) {}, quitting));
    insights.push_back(EnergyInsight::allQuiet(EnergyTimeWindow::last7d));
    return insights;
}

} // namespace

platform::Result<QStringList, QString> renderEnergyShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir home;
    if (!home.isValid()) return Rendered::failure(QStringLiteral("no temporary folder for the energy shots"));
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.filePath(QStringLiteral("d.json")));
    MenuBarEnergyTopList::kExpanded.writeTo(defaults, true);
    platform::NotificationCenter notifications;
    SyntheticSampler sampler;
    QStringList written;

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        VisualEffectView window(VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow);
        setWindowColorScheme(&window, scheme);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
        layout->setSpacing(0);
        auto* header = new Card(&window);
        header->setFixedHeight(64);
        auto* label = new QLabel(QStringLiteral("battery header"), header);
        label->setFont(systemFont(11));
        label->setEnabled(false);
        header->contentLayout()->addWidget(label);
        layout->addWidget(header);
        layout->addWidget(new MenuBarEnergyTopList(sampler, defaults, notifications, 3, &window));
        window.setFixedWidth(kPanelWidth);
        window.show();
        QApplication::processEvents();
        window.setFixedHeight(layout->totalSizeHint().height());
        QApplication::processEvents();
        const auto saved = save(window, dir, QStringLiteral("panel-energy-%1.png").arg(schemeName(scheme)));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(8);
        const std::vector<EnergyInsight> insights = reviewInsights();
        for (std::size_t i = 0; i < insights.size(); ++i) {
            auto* card = new EnergyInsightCard(insights[i], i == 0, &window);
            layout->addWidget(card);
            // The third card asks before quitting the helper that runs in place of its app, and names it.
            if (i == 2)
                if (auto* quit = card->findChild<QAbstractButton*>(QStringLiteral("secondaryAction"))) quit->click();
        }
        window.setFixedWidth(kInsightsWidth);
        window.show();
        QApplication::processEvents();
        window.setFixedHeight(layout->totalHeightForWidth(kInsightsWidth));
        QApplication::processEvents();
        const auto saved = save(window, dir, QStringLiteral("energy-insights-%1.png").arg(schemeName(scheme)));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}
