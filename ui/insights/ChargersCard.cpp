/*
 * Builds the chargers card and ties three things together: how much of it can be seen, whether it
 * holds live power, and the list of remembered chargers. Show, resize, move and scroll events lead
 * to one measurement, whose result alone decides between taking and releasing the hold; hiding and
 * destruction release it directly. The history rows are thrown away and rebuilt from the charger
 * check service whenever its signals, the charging state or developer mode change. Renaming runs
 * through a window that reports back by callbacks, while edits go to the service rather than to
 * the rows.
 */
#include "ui/insights/ChargersCard.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "power/ChargerCheckService.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SystemFont.h"
#include "ui/power/ChargerHistoryRow.h"
#include "ui/power/PowerFlowView.h"
#include "ui/settings/InfoCaption.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace kit;
using namespace powerui;
using namespace settings;
using namespace foundation;
using namespace battery;
using namespace power;

namespace insights {

namespace chargerscard {

// One scale is shared by the whole list, so bar lengths can be compared between rows. With entries
// of 30 and 96 W and a Mac maximum of 140 W the result is 140; with the maximum unknown it is 96.
double scaleWatts(const std::vector<ChargerHistoryEntry>& history, std::optional<double> macMaxWatts)
{
    double largest = 1;
    if (!history.empty()) {
        largest = history.front().capableWatts;
        for (const auto& entry : history)
            largest = std::max(largest, entry.capableWatts);
    }
    return std::max(largest, macMaxWatts.value_or(0));
}

std::optional<QString> currentPairKey(bool isCharging, const std::optional<ChargerCheckSnapshot>& snapshot)
{
    // A snapshot alone is not enough: while the battery is not charging, no row is marked as
    // current even if the service still has one.
    if (!isCharging || !snapshot) return std::nullopt;
    return snapshot->pairKey();
}

double visibleFraction(const QRect& card, const QRect& viewport)
{
    // The width is widened to double before multiplying, so a very large card cannot overflow int.
    // A 400×300 card with its top at -225 in a 400×600 viewport shows 400×75, and 30000 / 120000
    // gives 0.25.
    const double area = static_cast<double>(card.width()) * card.height();
    if (card.isEmpty() || area <= 0) return 0;
    const QRect inside = card.intersected(viewport);
    // A card scrolled fully out of the viewport has no intersection and counts as 0.
    if (inside.isEmpty()) return 0;
    return static_cast<double>(inside.width()) * inside.height() / area;
}

void forgetCharger(ChargerCheckService& chargerCheck, const QString& id)
{
    // The edit is made on a copy and handed back through setHistory, so the service's list changes
    // in one step however many entries match.
    std::vector<ChargerHistoryEntry> history = chargerCheck.history();
    std::erase_if(history, [&](const ChargerHistoryEntry& entry) { return entry.id == id; });
    chargerCheck.setHistory(std::move(history));
    // This must follow setHistory: it takes no list of its own, so called earlier it could not
    // know about the removal.
    chargerCheck.persistHistory();
}

} // namespace chargerscard

namespace {

QString ownerName()
{
    // Start and stop both take the name from here, so the hold that is released is the one that
    // was taken.
    return QString::fromLatin1(BatteryService::settingsChargersOwner);
}

Card::Style flowInsetStyle()
{
    Card::Style style;
    // Without a material or a stroke, the 3% label tint is what sets the inset apart from the card
    // around it.
    style.material.reset();
    style.cornerRadius = 12;
    style.fill = dynamicColor(SystemColor::label).opacity(0.03);
    style.stroke = dynamicColor(SystemColor::clear);
    style.strokeWidth = 0;
    style.padding = QMargins(12, 12, 12, 12);
    return style;
}

// The hairline between two rows.
class RowDivider final : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint rather than stored, so a repaint after a change of
        // colour scheme picks up the new one.
        painter.fillRect(rect(), systemColor(SystemColor::separator, colorSchemeOf(this)));
    }
};

// The rename alert: a sheet-like window over the page with its title, message, the name field and the two buttons.
// It never blocks; the card hears the answer through the buttons, and closing it otherwise cancels.
class RenameAlert final : public QWidget {
public:
    // The Qt::Dialog flag makes this a window of its own although it has a parent, which still
    // owns it and is the window that the modality blocks.
    RenameAlert(const ChargerHistoryEntry& entry, QWidget* window, std::function<void(QString)> save,
                std::function<void()> cancel)
        : QWidget(window, Qt::Dialog), save_(std::move(save)), cancel_(std::move(cancel))
    {
        setObjectName(QStringLiteral("chargerRenameAlert"));
        setWindowModality(Qt::WindowModal);
        // Closing also schedules deletion, so the card's QPointer to the alert clears itself and
        // no code has to delete it.
        setAttribute(Qt::WA_DeleteOnClose);
        const QString title = localized(QStringLiteral("Rename Charger"), "Chargers card: rename alert title");
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 16);
        layout->setSpacing(10);
        layout->addWidget(systemColorLabel(title, systemFont(13, FontWeight::bold), SystemColor::label, this));
        auto* message =
            systemColorLabel(localized(QStringLiteral("Give it a name you'll recognize, like \"Desk charger\"."),
                                       "Chargers card: rename alert message"),
                             systemFont(11), SystemColor::secondaryLabel, this);
        message->setWordWrap(true);
        layout->addWidget(message);
        // A charger that was never renamed starts with an empty field, and its title shows only as
        // the placeholder; it is not submitted as a name unless typed.
        field_ = new QLineEdit(entry.customName.value_or(QString()), this);
        field_->setObjectName(QStringLiteral("chargerRenameField"));
        field_->setPlaceholderText(entry.chargerTitle);
        field_->setFont(systemFont(13));
        layout->addWidget(field_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancelButton =
            new PushButton(localized(QStringLiteral("Cancel"), "Generic cancel button"), PushButton::Style::bordered);
        cancelButton->setObjectName(QStringLiteral("chargerRenameCancel"));
        auto* saveButton = new PushButton(localized(QStringLiteral("Save"), "Chargers card: rename alert confirm"),
                                          PushButton::Style::borderedProminent);
        saveButton->setObjectName(QStringLiteral("chargerRenameSave"));
        buttons->addWidget(cancelButton);
        buttons->addWidget(saveButton);
        // The buttons were created without a parent; adding their layout to the window's layout
        // makes the window their owner.
        layout->addLayout(buttons);
        setFixedWidth(300);
        connect(saveButton, &QAbstractButton::clicked, this, [this] { answer(true); });
        connect(cancelButton, &QAbstractButton::clicked, this, [this] { answer(false); });
        connect(field_, &QLineEdit::returnPressed, this, [this] { answer(true); });
    }

    QLineEdit* field() const { return field_; }
    // Closes without telling the card (it already knows).
    void dismiss()
    {
        // Set before close(), because closeEvent would otherwise treat this as a cancel and call
        // back into the card, which may be in its destructor.
        answered_ = true;
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Reached when the window is closed by its title bar or by the system, without a button or
        // key having answered first.
        if (!answered_) answer(false);
        QWidget::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // A plain QWidget does not close on Escape as QDialog does, so the key is handled here.
        if (event->key() == Qt::Key_Escape) return answer(false);
        QWidget::keyPressEvent(event);
    }

private:
    void answer(bool save)
    {
        // Only the first answer counts. The flag goes up before the callback because the callback
        // comes back in: Save calls saveRename, which calls dismiss and so close, and closeEvent
        // must then find the alert answered.
        if (answered_) return;
        answered_ = true;
        if (save)
            save_(field_->text());
        else
            cancel_();
        // The callback may already have closed the window. The object is still valid here, since
        // delete-on-close defers deletion to the event loop.
        close();
    }

    QLineEdit* field_ = nullptr;
    std::function<void(QString)> save_;
    std::function<void()> cancel_;
    bool answered_ = false;
};

} // namespace

ChargersCard::ChargersCard(Dependencies dependencies, QWidget* parent)
    : InsightCard(parent), env_(std::move(dependencies))
{
    setObjectName(QStringLiteral("chargersCard"));
    QVBoxLayout* layout = contentLayout();
    layout->addWidget(insights::cardTitle("powerplug.fill"_sym, SystemColor::green,
                                          localized(QStringLiteral("Chargers"), "Card title: Charger Check history"),
                                          this),
                      0, Qt::AlignLeft);
    auto* subtitle = systemColorLabel(localized(QStringLiteral("Plug in any charger or cable to see how it does. Click "
                                                               "Charger, Cable or Mac to learn more."),
                                                "Chargers card subtitle"),
                                      systemFont(12), SystemColor::secondaryLabel, this);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* inset = new Card(flowInsetStyle(), this);
    flow_ =
        new PowerFlowView({env_.battery, env_.peripherals, env_.chargerCheck, env_.isDischargingByUs, env_.scheduler},
                          inset, PowerFlowView::kDefaultFixedHeight);
    inset->contentLayout()->addWidget(flow_);
    layout->addWidget(inset);

    history_ = new QWidget(this);
    history_->setObjectName(QStringLiteral("chargersHistory"));
    historyLayout_ = new QVBoxLayout(history_);
    historyLayout_->setContentsMargins(0, 0, 0, 0);
    historyLayout_->setSpacing(12);
    // Stays hidden until developer mode is switched on; rebuildHistory sets the visibility from
    // then on.
    history_->hide();
    layout->addWidget(history_);

    connect(&env_.chargerCheck, &ChargerCheckService::historyChanged, this, [this] { rebuildHistory(); });
    // A new snapshot can change which row is current without changing the history, so it needs a
    // rebuild too.
    connect(&env_.chargerCheck, &ChargerCheckService::snapshotChanged, this, [this] { rebuildHistory(); });
}

ChargersCard::~ChargersCard()
{
    // The alert belongs to the window, not to the card, and its callbacks capture the card.
    // Dismissing it marks it answered, so it cannot call a destroyed card.
    if (alert_) static_cast<RenameAlert*>(alert_.data())->dismiss();
    // flow_ can still be used here, because child widgets are deleted later, in the QWidget base
    // destructor.
    setHoldsLivePower(false);
}

void ChargersCard::setLive(const InsightBatteryFields& live)
{
    const bool changed = live.isCharging != live_.isCharging;
    // Stored before the rebuild, which reads the charging state from live_. Other fields may
    // change without a rebuild, as the rows use none of them.
    live_ = live;
    if (changed) rebuildHistory();
}

void ChargersCard::setDeveloperModeVisible(bool visible)
{
    if (developerMode_ == visible) return;
    developerMode_ = visible;
    rebuildHistory();
}

std::vector<QWidget*> ChargersCard::historyRows() const
{
    return rows_;
}

void ChargersCard::rebuildHistory()
{
    while (QLayoutItem* item = historyLayout_->takeAt(0)) {
        // Hidden at once: the old view goes when the event loop next turns, and must not show until then.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deletion is deferred because a rebuild can start from an action on one of these very
            // rows, whose code may still be running.
            widget->deleteLater();
        }
        // This frees only the layout's item; the widget it pointed to is not owned by it.
        delete item;
    }
    // The rows are about to be deleted, so their pointers must not stay reachable through
    // historyRows.
    rows_.clear();
    history_->setVisible(developerMode_);
    if (!developerMode_) return;

    const std::vector<ChargerHistoryEntry>& history = env_.chargerCheck.history();
    if (history.empty()) {
        historyLayout_->addWidget(insights::framedEmptyStateView(
            localized(QStringLiteral("No chargers yet. Plug one in and it appears here with its charger, cable and "
                                     "speed."),
                      "Chargers card empty state"),
            history_));
        return;
    }
    auto* list = new QWidget(history_);
    list->setObjectName(QStringLiteral("chargersList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const double scale = chargerscard::scaleWatts(history, env_.chargerCheck.macMaxWatts());
    const std::optional<QString> current = chargerscard::currentPairKey(live_.isCharging, env_.chargerCheck.snapshot());
    const QDateTime now = env_.scheduler.now();
    // The service's order is the ranking; the card does not sort again. Dividers stand only between rows.
    for (const ChargerHistoryEntry& entry : history) {
        if (entry.id != history.front().id) rows->addWidget(new RowDivider(list));
        ChargerHistoryRowInputs inputs{entry, scale, current && *current == entry.id, env_.chargerCheck.macMaxWatts()};
        auto* row = new ChargerHistoryRow(inputs, now, list);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        // The id is captured by value so the menu can find its charger after the list changes. The
        // row pointer is fine to capture, since the row is the sender and its connection ends with
        // it.
        connect(row, &QWidget::customContextMenuRequested, this,
                [this, row, id = entry.id](const QPoint& at) { openRowMenu(id, row->mapToGlobal(at)); });
        rows->addWidget(row);
        rows_.push_back(row);
    }
    historyLayout_->addWidget(list);
    historyLayout_->addWidget(new InfoCaption(localized(QStringLiteral("Ranked by the most each charger and cable can "
                                                                       "deliver to this Mac. Right-click a row to "
                                                                       "rename it."),
                                                        "Chargers card caption"),
                                              history_));
}

void ChargersCard::openRowMenu(const QString& id, const QPoint& globalPos)
{
    // The positions are the contract with the handler below: index 0 renames and index 1 forgets,
    // so reordering the items means changing both places.
    std::vector<PopUpItem> items(2);
    items[0].text = localized(QStringLiteral("Rename\u2026"), "Chargers card: rename a charger");
    items[1].text = localized(QStringLiteral("Forget"), "Chargers card: remove a charger from the list");
    auto* menu = new PopUpMenu(std::move(items), -1, ControlSize::regular, colorSchemeOf(this), this);
    menu->setObjectName(QStringLiteral("chargerRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied again because the parameter refers to the row's own connection, which a
    // rebuild destroys while the menu may still be open.
    connect(menu, &PopUpMenu::chosen, this, [this, id](int index) {
        if (index == 0) beginRename(id);
        if (index == 1) forget(id);
    });
    menu->pullDown(QPointF(globalPos), 120);
}

void ChargersCard::beginRename(const QString& id)
{
    const auto& history = env_.chargerCheck.history();
    const auto entry = std::find_if(history.begin(), history.end(), [&](const auto& row) { return row.id == id; });
    // The charger may have left the history while its menu was open; then no alert appears.
    if (entry == history.end()) return;
    // At most one alert is open. The earlier one closes without its cancel callback, and renaming_
    // is then overwritten with the new id.
    if (alert_) static_cast<RenameAlert*>(alert_.data())->dismiss();
    renaming_ = id;
    auto* alert = new RenameAlert(
        *entry, window(), [this](const QString& name) { saveRename(name); }, [this] { cancelRename(); });
    alert_ = alert;
    alert->show();
    alert->field()->setFocus();
}

void ChargersCard::saveRename(const QString& name)
{
    if (!renaming_) return;
    // The id is taken and cleared before the service is called, so a repeated save, or one made
    // during that call, finds nothing to rename.
    const QString id = *std::exchange(renaming_, std::nullopt);
    env_.chargerCheck.renameCharger(id, name);
    if (alert_) static_cast<RenameAlert*>(alert_.data())->dismiss();
}

void ChargersCard::cancelRename()
{
    renaming_.reset();
    // Needed when the cancel comes from a caller; when it comes from the alert itself, the alert
    // is already marked answered and this only closes it.
    if (alert_) static_cast<RenameAlert*>(alert_.data())->dismiss();
}

void ChargersCard::forget(const QString& id)
{
    // The rows are not touched here; they follow when the service signals historyChanged.
    chargerscard::forgetCharger(env_.chargerCheck, id);
}

void ChargersCard::setHoldsLivePower(bool hold)
{
    // Measurements arrive with every scroll step, so this check keeps starts and stops strictly
    // paired and signals real changes only.
    if (hold == holdsLive_) return;
    holdsLive_ = hold;
    if (hold) {
        env_.battery.sampleLivePower();
        env_.battery.startLivePower(ownerName());
    } else {
        env_.battery.stopLivePower(ownerName());
    }
    flow_->setIsLive(hold);
    // Emitted last, so a listener finds the service, the flow and holdsLivePower() already in
    // agreement.
    Q_EMIT livePowerHeldChanged(hold);
}

void ChargersCard::followScrollArea()
{
    QScrollArea* found = nullptr;
    // The walk starts at the parent and stops at the first match, so with nested scroll areas the
    // innermost one is used.
    for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget())
        found = qobject_cast<QScrollArea*>(up);
    if (found == scrollArea_.data()) return;
    // The former area may outlive the card's stay in it. Its filter and connections go first, and
    // only those aimed at this card, leaving other listeners alone.
    if (viewport_) viewport_->removeEventFilter(this);
    for (QScrollBar* bar : {verticalBar_.data(), horizontalBar_.data()})
        if (bar) disconnect(bar, nullptr, this, nullptr);
    scrollArea_ = found;
    viewport_ = found ? found->viewport() : nullptr;
    verticalBar_ = found ? found->verticalScrollBar() : nullptr;
    horizontalBar_ = found ? found->horizontalScrollBar() : nullptr;
    if (!found) return;
    // A viewport can change size without the card itself being resized or moved, so its events
    // have to be watched.
    viewport_->installEventFilter(this);
    for (QScrollBar* bar : {verticalBar_.data(), horizontalBar_.data()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { updateVisibility(); });
}

void ChargersCard::updateVisibility()
{
    // Looked up on every measurement, because the card may have been placed in another parent
    // since the last one.
    followScrollArea();
    if (!isVisible()) return setHoldsLivePower(false);
    QWidget* viewport = viewport_ ? viewport_.data() : window();
    // mapTo needs an ancestor as its target; both the enclosing viewport and the window are one.
    const QRect card(mapTo(viewport, QPoint(0, 0)), size());
    // The threshold itself counts as in view: with full width showing, a card 300 high holds live
    // power at 75 visible pixels and lets go at 74.
    setHoldsLivePower(chargerscard::visibleFraction(card, viewport->rect()) >= chargerscard::kVisibleThreshold);
}

bool ChargersCard::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and then passed to the base class, so the viewport's own
    // handling does not depend on the card.
    if (viewport_ && watched == viewport_.data() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateVisibility();
    return InsightCard::eventFilter(watched, event);
}

void ChargersCard::showEvent(QShowEvent* event)
{
    InsightCard::showEvent(event);
    // Qt already reports the widget as visible when this event arrives, so the isVisible() check
    // passes and the card is measured.
    updateVisibility();
}

void ChargersCard::hideEvent(QHideEvent* event)
{
    InsightCard::hideEvent(event);
    // A hidden card has nothing in view, so the hold is released without measuring.
    setHoldsLivePower(false);
}

void ChargersCard::resizeEvent(QResizeEvent* event)
{
    InsightCard::resizeEvent(event);
    // A new size changes the visible share even when nothing scrolls: the same 75 visible pixels
    // are a quarter of 300 but less of 400.
    updateVisibility();
}

void ChargersCard::moveEvent(QMoveEvent* event)
{
    InsightCard::moveEvent(event);
    // Covers the card being shifted inside its parent, for example when a sibling above it grows.
    updateVisibility();
}

} // namespace insights
