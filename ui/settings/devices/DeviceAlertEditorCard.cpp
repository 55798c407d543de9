/*
 * Keeps a column of alert cards in step with the alert manager's list for one device. A click in a
 * card or on an add button runs an action here, which changes the manager's list or the local
 * draft and expansion state. sync() then compares the stored alerts with the existing cards,
 * retires, creates or updates cards, and lays them out again. The manager's change signal leads to
 * the same sync(), so edits made elsewhere take the same path. Local state has to be set before
 * the manager is told, because its signal may run sync() in the middle of a change.
 */
#include "ui/settings/devices/DeviceAlertEditorCard.h"

#include "battery/AlertManager.h"
#include "battery/SoundRegistry.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/settings/devices/DevicesSettingsRules.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace devicespage {

namespace {

// One of the two add buttons: the type's battery in its colour, a plus and the title, on a faint rounded plate that
// takes the width it is given.
class AddAlertButton final : public QAbstractButton {
public:
    AddAlertButton(const QString& title, SymbolName icon, SystemColor color, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), color_(color)
    {
        setText(title);
        setFont(systemFont(12, FontWeight::medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Measures just the text; the fixed 64 has to hold the icon, the plus and the two gaps of
        // 6 that paintEvent puts between them. A text 100 wide gives a hint of 164. The height
        // counts the text as at least 15, so the button is never hinted lower than 29.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24 + 40)),
                static_cast<int>(std::ceil(std::max(metrics.height(), 15.0) + 14))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before the first drawing call, so plate, symbols and text dim together while the
        // button is pressed.
        if (isDown()) painter.setOpacity(0.7);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
        // The pen is 0.5 wide and centred on the path, so an inset of 0.25 keeps the whole outline
        // inside the widget.
        const QPainterPath plate = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8);
        painter.fillPath(plate, withOpacity(secondary, 0.08));
        painter.setPen(QPen(withOpacity(secondary, 0.15), 0.5));
        painter.drawPath(plate);

        const SymbolProvider& symbols = SymbolProvider::shared();
        const SymbolStyle iconStyle{11, FontWeight::medium, systemColor(color_, scheme)};
        const SymbolStyle plusStyle{10, FontWeight::bold, secondary};
        const QSizeF iconSize = symbols.naturalSize(icon_, iconStyle);
        const QSizeF plusSize = symbols.naturalSize("plus"_sym, plusStyle);
        const QFontMetricsF metrics(font());
        const double textWidth = metrics.horizontalAdvance(text());
        // Centres icon, plus and text as one group, then moves x along it. With a width of 200, an
        // icon of 20, a plus of 10 and text of 100, the group is 142 wide: the icon starts at 29,
        // the plus at 55 and the text at 71.
        double x = (width() - (iconSize.width() + 6 + plusSize.width() + 6 + textWidth)) / 2;
        const QRectF iconRect(x, (height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
        symbols.paintGradient(painter, iconRect, icon_, iconStyle);
        x += iconSize.width() + 6;
        symbols.paint(painter, QRectF(x, 0, plusSize.width(), height()), "plus"_sym, plusStyle);
        x += plusSize.width() + 6;
        painter.setPen(secondary);
        painter.setFont(font());
        // The extra unit of width absorbs rounding, so the last glyph is not cut off.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    SymbolName icon_;
    SystemColor color_;
};

} // namespace

// Builds the fixed parts once; afterwards sync() changes just the cards and what is visible. The
// sync() call must stay last, since it uses the list, the empty state and the add buttons made
// above it.
DeviceAlertEditorCard::DeviceAlertEditorCard(BluetoothDevice device, AlertManager& alertManager,
                                             DeviceAlertServices services, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), device_(std::move(device)), alertManager_(alertManager), services_(std::move(services)),
      onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("deviceAlertEditorCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(10);
    header->addWidget(new SymbolGlyphView("bell.badge.fill"_sym, 16, FontWeight::semibold,
                                          dynamicColor(SystemColor::orange), QSizeF(20, 20), true, this));
    title_ = new TailTruncatedLabel(systemFont(15, FontWeight::semibold), SystemColor::label, this);
    title_->setText(
        formatLocalized(localized(QStringLiteral("Alerts for %@"), "Device alert editor title"), {device_.name}));
    title_->setObjectName(QStringLiteral("editorTitle"));
    header->addWidget(title_, 1);
    auto* close =
        new RoundSymbolButton({"xmark"_sym, dynamicColor(SystemColor::secondaryLabel),
                               dynamicColor(SystemColor::secondaryLabel).opacity(0.15),
                               localized(QStringLiteral("Close"), "Tooltip of the device alert editor's close")},
                              22, 11, FontWeight::semibold, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // An empty callback is allowed and turns the button into a no-op.
        if (onClose_) onClose_();
    });
    close_ = close;
    header->addWidget(close);
    column->addLayout(header);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 20, 0, 20);
    emptyColumn->setSpacing(6);
    emptyColumn->addWidget(new SymbolGlyphView("bell.slash"_sym, 24, FontWeight::regular,
                                               dynamicColor(SystemColor::secondaryLabel).opacity(0.5), QSizeF(32, 32),
                                               false, empty_),
                           0, Qt::AlignHCenter);
    emptyColumn->addWidget(systemColorLabel(localized(QStringLiteral("No alerts configured"), "Device alert editor"),
                                            systemFont(13, FontWeight::medium), SystemColor::secondaryLabel, empty_),
                           0, Qt::AlignHCenter);
    QLabel* hint = wrappingLabel(
        localized(QStringLiteral("Add a low battery or charged alert below."), "Device alert editor empty state"),
        systemFont(11), SystemColor::secondaryLabel, 0.8, empty_);
    hint->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(hint);
    column->addWidget(empty_);

    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(10);
    column->addWidget(list_);

    addButtons_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(addButtons_);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(10);
    addLow_ = new AddAlertButton(localized(QStringLiteral("Add Low Battery Alert"), "Device alert editor add button"),
                                 "battery.25"_sym, SystemColor::red, addButtons_);
    addLow_->setObjectName(QStringLiteral("addLowBatteryButton"));
    connect(addLow_, &QAbstractButton::clicked, this, [this] { createDraft(AlertType::lowBattery); });
    addCharged_ = new AddAlertButton(localized(QStringLiteral("Add Charged Alert"), "Device alert editor add button"),
                                     "battery.100.bolt"_sym, SystemColor::green, addButtons_);
    addCharged_->setObjectName(QStringLiteral("addChargedButton"));
    connect(addCharged_, &QAbstractButton::clicked, this, [this] { createDraft(AlertType::charged); });
    buttons->addWidget(addLow_, 1);
    buttons->addWidget(addCharged_, 1);
    column->addWidget(addButtons_);

    // The editor is the connection's context object, so the connection ends with the editor and
    // the lambda can't run on a destroyed one.
    connect(&alertManager_, &AlertManager::batteryAlertsChanged, this, [this] { sync(); });
    sync();
}

std::vector<BatteryAlert> DeviceAlertEditorCard::deviceAlerts() const
{
    // The namespace is spelled out because this member has the same name and would hide the free
    // function that does the filtering.
    return devicespage::deviceAlerts(alertManager_.batteryAlerts(), device_);
}

void DeviceAlertEditorCard::createDraft(AlertType type)
{
    // One draft at a time: a second request is ignored, even for the other type, so edits in the
    // open draft are not lost.
    if (draftAlert_) return;
    draftAlert_ = deviceAlertDraft(type, device_.id, services_.soundRegistry);
    sync();
}

void DeviceAlertEditorCard::setExpanded(const BatteryAlert& alert, bool expanded)
{
    // A single id holds the expansion, so expanding one card collapses the one open before.
    // Collapsing clears the id without comparing it with the given alert.
    expandedAlertID_ = expanded ? std::optional<QUuid>(alert.id) : std::nullopt;
    sync();
}

void DeviceAlertEditorCard::saveDraft(const BatteryAlert& edited)
{
    BatteryAlert saved = edited;
    // The draft is bound to this device again at saving, whatever identifier the edited copy
    // carries.
    saved.deviceIdentifier = device_.id;
    // The draft goes and the expansion moves before the manager gets the list. If the manager
    // signals inside setBatteryAlerts, the nested sync() would otherwise show the draft's card
    // beside the new stored one. Expanding the saved id keeps the alert open when its stored card
    // replaces the draft's.
    draftAlert_.reset();
    expandedAlertID_ = saved.id;
    // Starts from the manager's full list, not from deviceAlerts(): writing back the filtered list
    // would drop the alerts of other devices.
    std::vector<BatteryAlert> alerts = alertManager_.batteryAlerts();
    alerts.push_back(saved);
    alertManager_.setBatteryAlerts(std::move(alerts));
    alertManager_.saveAlerts();
    // Redraws even if the manager sent no signal; a second run with the same data keeps the same
    // cards.
    sync();
}

void DeviceAlertEditorCard::discardDraft()
{
    draftAlert_.reset();
    sync();
}

void DeviceAlertEditorCard::deleteAlert(const BatteryAlert& alert)
{
    std::vector<BatteryAlert> alerts = alertManager_.batteryAlerts();
    // Matches by id alone, so the other fields of the given alert don't matter. An unknown id
    // leaves the list as it was, yet it is still written back and saved.
    alerts.erase(std::remove_if(alerts.begin(), alerts.end(), [&](const BatteryAlert& a) { return a.id == alert.id; }),
                 alerts.end());
    // Cleared before the list changes, so a sync() started by the manager's signal finds no
    // expansion pointing at a removed alert.
    if (expandedAlertID_ == alert.id) expandedAlertID_.reset();
    alertManager_.setBatteryAlerts(std::move(alerts));
    alertManager_.saveAlerts();
    alertManager_.logState(QStringLiteral("after deleting alert"));
    sync();
}

// Relies on sync() keeping order_ and cards_ in step: at() throws for an id in order_ that has no
// card.
std::vector<DeviceAlertCard*> DeviceAlertEditorCard::cards() const
{
    std::vector<DeviceAlertCard*> shown;
    for (const QUuid& id : order_)
        shown.push_back(cards_.at(id));
    if (draftCard_) shown.push_back(draftCard_);
    return shown;
}

// Wires a new card to this editor. A draft's actions work on the draft state; a stored alert's
// actions go to the manager. The card becomes a child of list_, but sync() places it in the
// layout.
DeviceAlertCard* DeviceAlertEditorCard::makeCard(const BatteryAlert& alert, bool draft)
{
    DeviceAlertCard::Actions actions;
    if (draft) {
        // A draft's card is created expanded and stays so, hence the request is dropped.
        actions.onExpand = [](bool) {};
        actions.onSave = [this](const BatteryAlert& edited) { saveDraft(edited); };
        actions.onDelete = [this] { discardDraft(); };
    } else {
        // The closures keep the id instead of the alert, because the card outlives single versions
        // of its alert. The lookup at click time finds the current one.
        const QUuid id = alert.id;
        const auto stored = [this, id]() -> std::optional<BatteryAlert> {
            for (const BatteryAlert& a : alertManager_.batteryAlerts())
                if (a.id == id) return a;
            return std::nullopt;
        };
        actions.onExpand = [this, stored, id](bool expanded) {
            // Stands in when the alert has already left the manager's list; setExpanded and
            // deleteAlert read nothing but the id.
            BatteryAlert key;
            key.id = id;
            setExpanded(stored().value_or(key), expanded);
        };
        // No direct sync() here: the redraw comes from the manager's signal or from the card's own
        // request to collapse after saving.
        actions.onSave = [this](const BatteryAlert& edited) { alertManager_.updateAlert(edited); };
        actions.onDelete = [this, stored, id] {
            BatteryAlert key;
            key.id = id;
            deleteAlert(stored().value_or(key));
        };
    }
    return new DeviceAlertCard(device_, alert, draft || expandedAlertID_ == alert.id, draft, services_,
                               std::move(actions), list_);
}

// Callers must drop their own pointer to the card right after this, because the event loop deletes
// it later.
void DeviceAlertEditorCard::retire(DeviceAlertCard* card)
{
    // The card may be inside its own button's handler: it goes once that has returned.
    card->hide();
    listLayout_->removeWidget(card);
    card->deleteLater();
}

// Reconciles cards with stored alerts by id, so a surviving card keeps its widget and its unsaved
// edits. With alerts A and B and cards for A and C, C's card is retired, A's is updated and B's is
// created.
void DeviceAlertEditorCard::sync()
{
    const std::vector<BatteryAlert> alerts = deviceAlerts();
    std::vector<QUuid> order;
    for (const BatteryAlert& alert : alerts)
        order.push_back(alert.id);
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            retire(it->second);
            // erase returns the next iterator; advancing the erased one would be invalid.
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    for (const BatteryAlert& alert : alerts) {
        auto it = cards_.find(alert.id);
        if (it == cards_.end()) {
            cards_[alert.id] = makeCard(alert, false);
        } else {
            it->second->setAlert(alert);
            it->second->setExpanded(expandedAlertID_ == alert.id);
        }
    }
    // These two steps make the draft's card exist exactly when a draft does. A draft card already
    // shown is left alone, so a change in the manager does not disturb what is being edited.
    if (draftCard_ && !draftAlert_) {
        retire(draftCard_);
        draftCard_ = nullptr;
    }
    if (draftAlert_ && !draftCard_) draftCard_ = makeCard(*draftAlert_, true);

    order_ = order;
    // The layout can only append with addWidget, so the cards are taken out and added again in
    // stored order, with the draft last. Removing a widget from a layout does not delete it or
    // change its parent.
    for (const QUuid& id : order_)
        listLayout_->removeWidget(cards_.at(id));
    if (draftCard_) listLayout_->removeWidget(draftCard_);
    for (const QUuid& id : order_) {
        listLayout_->addWidget(cards_.at(id));
        cards_.at(id)->show();
    }
    if (draftCard_) {
        listLayout_->addWidget(draftCard_);
        draftCard_->show();
    }

    // A draft counts as content, so starting the first alert replaces the empty state with the
    // list.
    const bool empty = alerts.empty() && !draftAlert_;
    empty_->setVisible(empty);
    list_->setVisible(!empty);
    // Hidden for as long as createDraft would ignore a click.
    addButtons_->setVisible(!draftAlert_);
    updateGeometry();
    // Sent last, so listeners measure the finished layout, and on every run, even when nothing
    // visible changed. The one from the constructor comes before an owner can connect, so the
    // owner has to take the first size itself.
    Q_EMIT contentChanged();
}

} // namespace devicespage
