#include "ui/devices/ConnectedDevicesSection.h"

#include "devices/BluetoothDeviceService.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr QSizeF kHeaderIconBox(14, 14);
constexpr double kEmptySymbolPointSize = 14;

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The empty state's symbol, in the secondary colour at half strength, 1 point below the top of its column.
class EmptySymbol final : public QWidget {
public:
    explicit EmptySymbol(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(20, static_cast<int>(SymbolProvider::boxHeight(kEmptySymbolPointSize)) + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        SymbolProvider::shared().paint(painter, QRectF(rect()).adjusted(0, 1, 0, 0),
                                       "dot.radiowaves.left.and.right"_sym,
                                       {kEmptySymbolPointSize, FontWeight::regular,
                                        withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.5)});
    }
};

QString percentText(const std::optional<std::int64_t>& percent)
{
    return percent ? QString::number(*percent) + u'%' : QStringLiteral("—");
}

} // namespace

ConnectedDevicesExpansion ConnectedDevicesExpansion::toggled() const
{
    ConnectedDevicesExpansion next = *this;
    next.userToggled = true;
    next.isExpanded = (!userToggled && autoExpandOnDesktop) ? false : !isExpanded;
    return next;
}

ConnectedDevicesSection::ConnectedDevicesSection(BluetoothDeviceService& service, platform::UserDefaults& defaults,
                                                 platform::NotificationCenter& notifications, bool autoExpandOnDesktop,
                                                 BluetoothAuthorization authorization, QWidget* parent)
    : CollapsibleSectionCard(parent), service_(service), expanded_(defaults, kExpanded),
      userToggled_(defaults, kUserToggled), autoExpandOnDesktop_(autoExpandOnDesktop), authorization_(authorization)
{
    setObjectName(QStringLiteral("ConnectedDevicesSection"));
    setTitle(localized(QStringLiteral("Connected Devices"), "Title of the devices section in the dropdown"));
    setIcon(kHeaderIconBox, [](QPainter& painter, const QRectF& box, ColorScheme scheme) {
        SymbolProvider::shared().paintFitted(painter, box, "laptopcomputer.and.iphone"_sym,
                                             {12, FontWeight::regular, systemColor(SystemColor::label, scheme)});
    });

    bodyLayout()->setContentsMargins(0, 0, 0, 8);
    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    bodyLayout()->addSpacing(8);
    rows_ = new QWidget(body());
    rows_->setObjectName(QStringLiteral("rows"));
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    bodyLayout()->addWidget(rows_);

    empty_ = new QWidget(body());
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyLayout = new QHBoxLayout(empty_);
    emptyLayout->setContentsMargins(kHorizontalInset, 10, kHorizontalInset, 10);
    emptyLayout->setSpacing(10);
    emptyLayout->addWidget(new EmptySymbol(empty_), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    emptyTitle_ = new QLabel(
        localized(QStringLiteral("No devices connected"), "Empty state of the dropdown's devices section"), empty_);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(systemFont(12, FontWeight::medium));
    emptyText_ = new QLabel(localized(QStringLiteral("Make sure your AirPods, iPhone, or accessories are paired and "
                                                     "Bluetooth is on."),
                                      "Under the empty state of the dropdown's devices section"),
                            empty_);
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setFont(systemFont(11));
    emptyText_->setWordWrap(true);
    text->addWidget(emptyTitle_);
    text->addWidget(emptyText_);
    emptyLayout->addLayout(text, 1);
    bodyLayout()->addWidget(empty_);

    connect(this, &CollapsibleSectionCard::headerActivated, this, &ConnectedDevicesSection::toggleSection);
    connect(&service_, &BluetoothDeviceService::devicesChanged, this, [this] {
        rebuildRows();
        follow(true);
    });
    connect(&service_, &BluetoothDeviceService::isEnabledChanged, this, [this] { follow(true); });
    const auto onSetting = [this](bool, bool) { follow(true); };
    expandedObserver_ = expanded_.onChange(onSetting);
    userToggledObserver_ = userToggled_.onChange(onSetting);
    toggleObserver_ = notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleDevices), nullptr,
                                                [this](const platform::Notification&) { toggleSection(); });
    rebuildRows();
    render();
    follow(false);
}

ConnectedDevicesExpansion ConnectedDevicesSection::expansion() const
{
    return {expanded_.get(), userToggled_.get(), autoExpandOnDesktop_};
}

void ConnectedDevicesSection::setAutoExpandOnDesktop(bool autoExpand)
{
    if (autoExpand == autoExpandOnDesktop_) return;
    autoExpandOnDesktop_ = autoExpand;
    follow(true);
}

void ConnectedDevicesSection::toggleSection()
{
    const ConnectedDevicesExpansion next = expansion().toggled();
    // User-toggled first: with it stored, the desktop hint no longer holds the section open.
    userToggled_.set(true);
    expanded_.set(next.isExpanded);
}

void ConnectedDevicesSection::follow(bool animated)
{
    const bool shown = expansion().showsExpanded() && (!service_.visibleDevices().empty() || service_.isEnabled());
    setExpanded(shown, animated && shown ? std::optional(Motion::sectionExpand()) : std::nullopt);
}

void ConnectedDevicesSection::rebuildRows()
{
    auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // What the user hid stays out of the list.
    const std::vector<BluetoothDevice> devices = service_.visibleDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const BluetoothDevice& device = devices[i];
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("deviceRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(kHorizontalInset, 8, kHorizontalInset, 8);
        line->setSpacing(10);
        // Device names are the user's own; they are shown as they are.
        auto* name = new QLabel(device.name, row);
        name->setObjectName(QStringLiteral("name"));
        name->setFont(systemFont(12, FontWeight::medium));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* percent = new QLabel(percentText(device.lowestPercent()), row);
        percent->setObjectName(QStringLiteral("percent"));
        percent->setFont(systemFont(11, FontWeight::semibold, FontDesign::rounded));
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(name, 1);
        line->addWidget(percent);
        layout->addWidget(row);
        if (i + 1 < devices.size()) layout->addWidget(new SectionDivider(kHorizontalInset, 0, rows_));
    }
    rows_->setVisible(!devices.empty());
    empty_->setVisible(devices.empty());
    render();
}

void ConnectedDevicesSection::changeEvent(QEvent* event)
{
    CollapsibleSectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

void ConnectedDevicesSection::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = systemColor(SystemColor::label, scheme);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    setTextColor(emptyTitle_, withOpacity(primary, 0.75));
    setTextColor(emptyText_, secondary);
    for (QLabel* label : rows_->findChildren<QLabel*>(QStringLiteral("name")))
        setTextColor(label, primary);
    for (QLabel* label : rows_->findChildren<QLabel*>(QStringLiteral("percent")))
        setTextColor(label, secondary);
}
