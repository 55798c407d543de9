#include "ui/developer/DeveloperTestingCards.h"

#include "ui/developer/DevMockDevicesCard.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"

#include "battery/AlertManager.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/GATTDiagnostic.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

SystemColor alertSystemColor(AlertColor color)
{
    switch (color) {
    case AlertColor::red:
        return SystemColor::red;
    case AlertColor::orange:
        return SystemColor::orange;
    case AlertColor::yellow:
        return SystemColor::yellow;
    case AlertColor::green:
        return SystemColor::green;
    }
    return SystemColor::red;
}

// A plain-style tile: a tinted rounded rectangle (radius 4) behind lines of centred content, 4 points inset above
// and below, sharing its row's width with its neighbours.
class TestTile final : public QAbstractButton {
public:
    struct Line {
        enum class Kind { symbol, text, dot } kind;
        QString text; // the symbol's name for a symbol
        double pointSize;
        FontWeight weight = FontWeight::regular;
    };
    TestTile(std::vector<Line> lines, SystemColor color, double fill, double strokeOpacity, double strokeWidth,
             QWidget* parent)
        : QAbstractButton(parent), lines_(std::move(lines)), color_(color), fill_(fill), strokeOpacity_(strokeOpacity),
          strokeWidth_(strokeWidth)
    {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QStringList texts;
        for (const Line& line : lines_)
            if (line.kind == Line::Kind::text) texts << line.text;
        setText(texts.join(QLatin1Char(' ')));
    }
    QSize sizeHint() const override
    {
        double height = 8;
        double width = 0;
        for (const Line& line : lines_) {
            const QSizeF size = lineSize(line);
            height += size.height();
            width = std::max(width, size.width());
        }
        height += std::max<std::size_t>(lines_.size(), 1) - 1;
        return {static_cast<int>(std::ceil(width)) + 4, static_cast<int>(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor color = systemColor(color_, scheme);
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
        painter.fillPath(shape, withOpacity(color, isDown() ? std::min(1.0, fill_ * 2) : fill_));
        strokePath(painter, shape, withOpacity(color, strokeOpacity_), strokeWidth_);
        double y = 4;
        const QColor label = systemColor(SystemColor::label, scheme);
        for (const Line& line : lines_) {
            const QSizeF size = lineSize(line);
            const QRectF box(0, y, width(), size.height());
            switch (line.kind) {
            case Line::Kind::symbol:
                SymbolProvider::shared().paint(painter, box, SymbolName::fromString(line.text),
                                               {line.pointSize, line.weight, label});
                break;
            case Line::Kind::dot: {
                const QRectF dot(box.center().x() - line.pointSize / 2, box.top(), line.pointSize, line.pointSize);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(dot);
                break;
            }
            case Line::Kind::text:
                painter.setFont(systemFont(line.pointSize, line.weight));
                painter.setPen(label);
                painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line.text);
                break;
            }
            y += size.height() + 1;
        }
    }

private:
    static QSizeF lineSize(const Line& line)
    {
        switch (line.kind) {
        case Line::Kind::symbol:
            return SymbolProvider::shared().naturalSize(SymbolName::fromString(line.text),
                                                        {line.pointSize, line.weight});
        case Line::Kind::dot:
            return {line.pointSize, line.pointSize};
        case Line::Kind::text: {
            const QFontMetricsF metrics(systemFont(line.pointSize, line.weight));
            return {metrics.horizontalAdvance(line.text), metrics.height()};
        }
        }
        return {};
    }
    std::vector<Line> lines_;
    SystemColor color_;
    double fill_;
    double strokeOpacity_;
    double strokeWidth_;
};

// A bordered mini button with its title at 9 points in a tint, for the device rows.
class MiniButton final : public QAbstractButton {
public:
    MiniButton(const QString& title, SystemColor tint, QWidget* parent) : QAbstractButton(parent), tint_(tint)
    {
        setText(title);
        setFocusPolicy(Qt::NoFocus);
        setFont(systemFont(9));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 12,
                static_cast<int>(std::ceil(metrics.height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = systemColor(tint_, colorSchemeOf(this));
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
        painter.fillPath(shape, withOpacity(tint, isDown() ? 0.3 : 0.14));
        painter.setFont(font());
        painter.setPen(tint);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    SystemColor tint_;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setContentsMargins(0, 1, 0, 1);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, systemColor(SystemColor::separator, colorSchemeOf(parent)));
    line->setPalette(p);
    return line;
}

// Empties a layout, deleting its widgets and nested layouts.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* child = item->layout()) clearLayout(child);
        delete item;
    }
}

} // namespace

namespace developertestingcards {

QWidget* makeBatteryAlertsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("bell.badge.fill"_sym, QStringLiteral("Battery Alerts"), SystemColor::orange,
                                    QStringLiteral("Test battery notifications with preset levels"), parent);
    card->setObjectName(QStringLiteral("batteryAlertsCard"));

    auto* presets = new QHBoxLayout;
    presets->setSpacing(4);
    for (const DeveloperTests::Preset& preset : DeveloperTests::presets()) {
        using Line = TestTile::Line;
        const bool critical = preset.hasTooltip;
        auto* tile =
            new TestTile({{Line::Kind::symbol, QString::fromLatin1(preset.symbol), 10, FontWeight::bold},
                          {Line::Kind::text, localized(QString::fromUtf8(preset.title), "Developer preset test"), 7}},
                         preset.color, 0.2, critical ? 1.0 : 0.5, 1, card);
        tile->setObjectName(QStringLiteral("preset%1").arg(preset.level));
        if (critical)
            tile->setToolTip(localized(
                QStringLiteral("Tests critical notification (3%) with Screen Glow and Centered Toast effects"),
                "Tooltip of the developer section's critical preset"));
        const std::int64_t level = preset.level;
        QObject::connect(tile, &QAbstractButton::clicked, card, [&tests, level] { tests.firePresetTest(level); });
        presets->addWidget(tile);
    }
    card->contentLayout()->addLayout(presets);

    // The custom alerts follow the alert list.
    auto* custom = new QVBoxLayout;
    custom->setSpacing(6);
    card->contentLayout()->addLayout(custom);
    AlertManager& alerts = tests.env().alerts;
    const auto rebuild = [&tests, &alerts, custom, card] {
        clearLayout(custom);
        const std::vector<BatteryAlert>& all = alerts.batteryAlerts();
        if (!DeveloperTests::showsCustomAlertHeading(all)) return;
        auto* heading = new DevLabel(localized(QStringLiteral("Test Your Custom Alerts"),
                                               "Heading of the developer section's custom alert tests"),
                                     systemFont(10), SystemColor::blue, card);
        heading->setObjectName(QStringLiteral("customAlertsHeading"));
        custom->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(3);
        int index = 0;
        for (const BatteryAlert& alert : DeveloperTests::customAlertTestAlerts(all)) {
            using Line = TestTile::Line;
            const QString percent =
                formatLocalized(localized(QStringLiteral("%lld%"), "Developer custom alert test: its percentage"),
                                {static_cast<long long>(alert.percentage)});
            const QString kind = alert.type == AlertType::lowBattery
                                     ? localized(QStringLiteral("Low"), "Developer custom alert test: low battery")
                                     : localized(QStringLiteral("Charged"), "Developer custom alert test: charged");
            auto* tile = new TestTile(
                {{Line::Kind::dot, QString(), 8}, {Line::Kind::text, percent, 7}, {Line::Kind::text, kind, 6}},
                alertSystemColor(alert.color), 0.15, 0.3, 0.5, card);
            tile->setObjectName(QStringLiteral("customAlertTest"));
            QObject::connect(tile, &QAbstractButton::clicked, card, [&tests, alert] { tests.testCustomAlert(alert); });
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        }
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        custom->addLayout(grid);
    };
    rebuild();
    QObject::connect(&alerts, &AlertManager::batteryAlertsChanged, card, rebuild);
    return card;
}

QWidget* makeDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("ipad.and.iphone"_sym, QStringLiteral("Device Notifications"), SystemColor::cyan,
                                    QStringLiteral("Fire overlays for any detected Bluetooth device"), parent);
    card->setObjectName(QStringLiteral("deviceNotificationsCard"));
    auto* list = new QVBoxLayout;
    list->setSpacing(3);
    card->contentLayout()->addLayout(list);
    BluetoothDeviceService& service = tests.env().dropdown.bluetooth;
    const auto rebuild = [&tests, &service, list, card] {
        clearLayout(list);
        const std::vector<BluetoothDevice>& devices = service.devices();
        tests.syncTestDeviceSelection(devices);
        if (devices.empty()) {
            auto* none = new DevLabel(
                localized(QStringLiteral("No devices detected"), "Developer device tests: the device list is empty"),
                systemFont(9), SystemColor::secondaryLabel, card);
            none->setObjectName(QStringLiteral("noDevices"));
            none->setContentsMargins(0, 2, 0, 2);
            list->addWidget(none);
            return;
        }
        const std::size_t rows = std::min(devices.size(), DeveloperTests::kDeviceTestRows);
        for (std::size_t i = 0; i < rows; ++i) {
            const BluetoothDevice& device = devices[i];
            auto* row = new QWidget(card);
            row->setObjectName(QStringLiteral("deviceTestRow"));
            row->setProperty("deviceID", device.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            const auto available = [](const QString& name) {
                return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
            };
            const SymbolName symbol =
                SymbolName::fromString(DeviceKind::resolveSymbolName(device.kind.symbolCandidates(), available));
            line->addWidget(new DevSymbolView(
                symbol, 10, FontWeight::regular, SystemColor::secondaryLabel,
                QSize(14, DevSymbolView::naturalFrame(symbol, 10, FontWeight::regular).height()), row));
            auto* name = new DevLabel(device.name, systemFont(9), SystemColor::label, row);
            name->setMinimumWidth(10);
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            auto* low = new MiniButton(localized(QStringLiteral("Low"), "Developer device test: a low-battery toast"),
                                       SystemColor::orange, row);
            low->setObjectName(QStringLiteral("lowTest"));
            auto* full = new MiniButton(localized(QStringLiteral("Full"), "Developer device test: a charged toast"),
                                        SystemColor::green, row);
            full->setObjectName(QStringLiteral("fullTest"));
            QObject::connect(low, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::lowBattery); });
            QObject::connect(full, &QAbstractButton::clicked, row,
                             [&tests, device] { tests.fireDeviceTestAlert(device, AlertType::charged); });
            line->addWidget(low);
            line->addWidget(full);
            list->addWidget(row);
        }
        list->addWidget(divider(card));
        auto* heading = new DevLabel(localized(QStringLiteral("Test Arbitrary Device Notification"),
                                               "Heading of the developer section's arbitrary device test"),
                                     systemFont(10), SystemColor::cyan, card);
        list->addWidget(heading);
        auto* fire = new DevActionButton(
            "play.circle.fill"_sym, QStringLiteral("Test Device Notification"), SystemColor::cyan, true,
            [&tests, &service] { tests.fireArbitraryDeviceTest(service.devices()); }, card);
        fire->setObjectName(QStringLiteral("arbitraryDeviceTest"));
        fire->setToolTip(
            localized(QStringLiteral(
                          "Fires the overlay for the selected device at the chosen level with the current alert delay"),
                      "Tooltip of the developer section's arbitrary device test"));
        list->addWidget(fire);
    };
    rebuild();
    QObject::connect(&service, &BluetoothDeviceService::devicesChanged, card, rebuild);

    card->contentLayout()->addWidget(divider(card));
    GATTDiagnostic* gatt = tests.env().gattDiagnostic;
    LogManager* log = &tests.env().dropdown.log;
    auto* diagnostic = new DevActionButton(
        "iphone"_sym, QStringLiteral("GATT iPhone Battery Diagnostic"), SystemColor::cyan, true,
        [gatt, log] {
            if (!gatt) {
                log->log(QStringLiteral("⚠️ GATT Diagnostic: not available in this build"));
                return;
            }
            gatt->run();
        },
        card);
    diagnostic->setObjectName(QStringLiteral("gattDiagnostic"));
    diagnostic->setToolTip(localized(QStringLiteral("Scan for iPhone/iPad, connect via GATT, check if Battery Service "
                                                    "(0x180F) is exposed. Results in logs."),
                                     "Tooltip of the developer section's GATT diagnostic"));
    card->contentLayout()->addWidget(diagnostic);
    return card;
}

QWidget* makeMockDevicesCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevMockDevicesCard(tests.env().dropdown.bluetooth, tests.env().pins, parent);
}

QWidget* makeBatteryLevelCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("battery.50"_sym, QStringLiteral("Battery Level & State"), SystemColor::purple,
                                    QStringLiteral("Preview a notification for any level and charging state"), parent);
    card->setObjectName(QStringLiteral("batteryLevelCard"));
    return card;
}

QWidget* makeContentCreationCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("film.fill"_sym, QStringLiteral("Content Creation Mode"), SystemColor::purple,
                                    QStringLiteral("Fake menu bar icon state for screenshots/videos"), parent);
    card->setObjectName(QStringLiteral("contentCreationCard"));
    return card;
}

QWidget* makeWidgetsCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("square.grid.2x2.fill"_sym, QStringLiteral("Widgets"), SystemColor::teal,
                                    QStringLiteral("Design playground, sample scenarios, reload diagnostics"), parent);
    card->setObjectName(QStringLiteral("widgetsCard"));
    return card;
}

QWidget* makeOnboardingCard(DeveloperTests&, QWidget* parent)
{
    auto* card =
        new DevSectionCard("hand.wave.fill"_sym, QStringLiteral("Onboarding & Help"), SystemColor::blue, {}, parent);
    card->setObjectName(QStringLiteral("onboardingCard"));
    return card;
}

} // namespace developertestingcards
