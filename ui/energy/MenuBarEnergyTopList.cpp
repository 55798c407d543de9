/*
 * Shows a collapsible card of the apps using the most energy, with a bar and a percentage for
 * each. Sampler signals lead to rebuildRows, which replaces the row widgets when the shown rows
 * differ, and to render, which sets label colours and visibility. Header clicks and the shortcut
 * notification write the stored setting, whose change callback then opens or closes the card, so
 * the setting decides that state. The functions in energytoplist are plain calculations that need
 * no widget.
 */
#include "ui/energy/MenuBarEnergyTopList.h"

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/energy/AppIcon.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

constexpr double kIconPointSize = 12;
constexpr int kRowHorizontalInset = 16;
constexpr int kRowVerticalInset = 8;
constexpr int kRowSpacing = 12;
constexpr int kRowIconSide = 22;
constexpr int kPercentMinimumWidth = 42;
constexpr int kBarHeight = 4;
constexpr int kNameBarSpacing = 3;
// The dividers between rows start under the names: the row's inset, its icon and the spacing.
constexpr int kRowDividerInset = 48;

// Used for measuring in sizeHint and for drawing in paintEvent, so a font change keeps the row
// height right.
QFont nameFont()
{
    return systemFont(12, FontWeight::medium);
}
QFont percentFont()
{
    return systemFont(11, FontWeight::semibold, FontDesign::rounded);
}

// QLabel draws its text in the WindowText role. The palette is copied and put back with that one
// role changed, so the others stay as they were.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// "Open App Usage": a plain button, its whole row taking clicks, all in primary at 75 %.
class OpenAppUsageButton final : public QAbstractButton {
public:
    explicit OpenAppUsageButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("openAppUsage"));
        setText(localized(QStringLiteral("Open App Usage"),
                          "Button at the end of the dropdown's energy list that opens the App Usage page"));
        setFont(systemFont(11, FontWeight::medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The Expanding policy lets the layout widen the 200. The height is the text or 13, whichever
    // is larger, plus 10 above and below: a line of 14 gives 34.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(200, 2 * kVerticalInset + std::max(metrics.height(), 13));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = withOpacity(systemColor(SystemColor::label, colorSchemeOf(this)), 0.75);
        if (isDown()) color = withOpacity(color, 0.5);
        const QRectF content =
            QRectF(rect()).adjusted(kHorizontalInset, kVerticalInset, -kHorizontalInset, -kVerticalInset);
        const double leadSide = SymbolProvider::boxHeight(10);
        SymbolProvider::shared().paint(painter,
                                       QRectF(content.left(), content.center().y() - leadSide / 2, leadSide, leadSide),
                                       "square.stack.3d.up"_sym, {10, FontWeight::medium, color});
        // The text gets what the two symbols leave over, with a gap of 6 on both sides, so the
        // chevron stays at the right edge at any usual width.
        const double textLeft = content.left() + leadSide + 6;
        const double trailSide = SymbolProvider::boxHeight(9);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRectF(textLeft, content.top(), content.right() - trailSide - 6 - textLeft, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        SymbolProvider::shared().paint(
            painter, QRectF(content.right() - trailSide, content.center().y() - trailSide / 2, trailSide, trailSide),
            "chevron.right"_sym, {9, FontWeight::medium, color});
    }

private:
    static constexpr int kHorizontalInset = 16;
    static constexpr int kVerticalInset = 10;
};

} // namespace

namespace energytoplist {

// The result borrows from liveTop and is valid only while that vector lives unchanged. A negative
// topN becomes 0 before the cast, which would otherwise turn -1 into a huge count. Three rows with
// topN 5 give three, with topN 2 the first two.
std::span<const LiveEnergyRow> shownRows(const std::vector<LiveEnergyRow>& liveTop, int topN)
{
    const std::size_t count = std::min(liveTop.size(), static_cast<std::size_t>(std::max(topN, 0)));
    return std::span(liveTop).first(count);
}

// Looks at every row, so the input need not be sorted. An empty list gives 1.0, which can be
// divided by; rows that all have share 0 give 0, which barFraction handles.
double maxShare(std::span<const LiveEnergyRow> rows)
{
    if (rows.empty()) return 1.0;
    double largest = rows.front().share;
    for (const LiveEnergyRow& row : rows)
        largest = std::max(largest, row.share);
    return largest;
}

// Gives a bar length from 0 to 1 relative to the largest share: 0.12 against 0.48 fills a quarter.
double barFraction(double share, double maxShare)
{
    // Comparisons with NaN are false, so the negated form catches NaN along with zero and negative
    // values.
    if (!(maxShare > 0)) return 0;
    const double fraction = std::min(share / maxShare, 1.0);
    // Turns a negative or NaN fraction into 0, so a bar width computed from it is not negative.
    return fraction > 0 ? fraction : 0;
}

// Judges the share itself, not its relation to the largest row. A limit belongs to the stronger
// colour: 0.10 is already yellow, 0.25 orange and 0.50 red.
SystemColor shareColor(double share)
{
    if (share < 0.10) return SystemColor::green;
    if (share < 0.25) return SystemColor::yellow;
    if (share < 0.50) return SystemColor::orange;
    return SystemColor::red;
}

} // namespace energytoplist

// Builds two alternatives in the card's body, the empty state and the list, of which render shows
// one at a time. Observers are attached after the widgets exist, as their callbacks use them.
MenuBarEnergyTopList::MenuBarEnergyTopList(EnergySamplerService& sampler, platform::UserDefaults& defaults,
                                           platform::NotificationCenter& notifications, int topN, QWidget* parent)
    : CollapsibleSectionCard(parent), sampler_(sampler), defaults_(defaults), expanded_(defaults, kExpanded),
      topN_(std::max(topN, 0))
{
    setObjectName(QStringLiteral("MenuBarEnergyTopList"));
    setTitle(localized(QStringLiteral("Apps Using Significant Energy"),
                       "Title of the dropdown section that lists the apps using the most energy"));
    setIcon(QSizeF(SymbolProvider::boxHeight(kIconPointSize), SymbolProvider::boxHeight(kIconPointSize)),
            [](QPainter& painter, const QRectF& box, ColorScheme scheme) {
                SymbolProvider::shared().paint(
                    painter, box, "bolt.circle"_sym,
                    {kIconPointSize, FontWeight::medium, systemColor(SystemColor::label, scheme)});
            });

    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    empty_ = new QWidget(body());
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(empty_);
    empty->setContentsMargins(kHorizontalInset, 16, kHorizontalInset, 16);
    empty->setSpacing(4);
    emptyTitle_ = new QLabel(localized(QStringLiteral("Nothing using significant energy right now."),
                                       "Empty state of the dropdown's energy section"),
                             body());
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(systemFont(11));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    collecting_ =
        new QLabel(localized(QStringLiteral("Collecting data…"),
                             "Under the empty state of the dropdown's energy section before the first sample"),
                   body());
    collecting_->setObjectName(QStringLiteral("collecting"));
    collecting_->setFont(systemFont(10));
    collecting_->setAlignment(Qt::AlignCenter);
    // Adding the labels to this layout makes empty_ their parent, so hiding empty_ hides both.
    empty->addWidget(emptyTitle_);
    empty->addWidget(collecting_);
    bodyLayout()->addWidget(empty_);

    list_ = new QWidget(body());
    list_->setObjectName(QStringLiteral("energyList"));
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Rows get a layout of their own so that rebuildRows can empty it without touching the divider
    // and button below.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    list->addLayout(rowsLayout_);
    list->addSpacing(5);
    list->addWidget(new SectionDivider(0, 0, list_));
    // A child of list_, so it disappears with the list when there are no rows.
    auto* open = new OpenAppUsageButton(list_);
    list->addWidget(open);
    bodyLayout()->addWidget(list_);
    connect(open, &QAbstractButton::clicked, this, &MenuBarEnergyTopList::openAppUsage);

    // The header does not move the card itself: it writes the setting, and the observer below
    // reacts.
    connect(this, &CollapsibleSectionCard::headerActivated, this, &MenuBarEnergyTopList::toggleExpanded);
    settingObserver_ = expanded_.onChange([this](bool, bool) { followSetting(true); });
    toggleObserver_ = notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleEnergyApps), nullptr,
                                                [this](const platform::Notification&) { toggleExpanded(); });
    auto* whileShown = new WhileShown(this, [this] { rebuildRows(); });
    // New top rows may need new widgets. The sample time affects just the collecting line, for
    // which render is enough.
    whileShown->connect(&sampler_, &EnergySamplerService::liveTopChanged, [this] { rebuildRows(); });
    whileShown->connect(&sampler_, &EnergySamplerService::lastSampleAtChanged, [this] { render(); });
    // The observer reacts to later changes, so the state already stored is applied here, without
    // animation.
    followSetting(false);
    rebuildRows();
}

MenuBarEnergyTopList::~MenuBarEnergyTopList() = default;

void MenuBarEnergyTopList::rebuildRows()
{
    const std::span<const LiveEnergyRow> shown = energytoplist::shownRows(sampler_.liveTop(), topN_);
    // shownRows_ is empty until the first pass, so that pass builds even for an empty list. Later,
    // an unchanged list keeps its widgets, and just colours and visibility are refreshed.
    if (shownRows_ && std::equal(shown.begin(), shown.end(), shownRows_->begin(), shownRows_->end())) {
        render();
        return;
    }
    // Keeps a copy for the next comparison, because the span does not own its rows.
    shownRows_.emplace(shown.begin(), shown.end());
    rows_.clear();
    // Deleting a layout item leaves its widget alone, hence the two deletes. Dividers go the same
    // way as rows.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Taken over the shown rows, so the largest has a full bar: shares of 0.40 and 0.10 give
    // fractions 1.0 and 0.25. Rows store this value, so they are rebuilt together when one share
    // changes.
    const double largest = energytoplist::maxShare(shown);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        auto* row = new EnergyRow(shown[index], largest, list_);
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
        // Rows of the same app as the last one shown get no divider after them.
        if (index + 1 < shown.size() && shown[index].bundleId != shown.back().bundleId) {
            auto* divider = new SectionDivider(kRowDividerInset, 0, list_);
            divider->setObjectName(QStringLiteral("rowDivider"));
            rowsLayout_->addWidget(divider);
        }
    }
    render();
}

void MenuBarEnergyTopList::openAppUsage()
{
    // Runs before the settings window is opened, so that the window closed here is not the one
    // just opened. The hooks may be unset, hence the tests.
    if (opening_.closeKeyWindow) opening_.closeKeyWindow();
    // A window on screen reads the open-once flag only when next shown: tell it now and leave no flag behind.
    if (opening_.settingsWindowShown && opening_.settingsWindowShown()) {
        if (opening_.openSettingsWindow) opening_.openSettingsWindow();
        if (opening_.showAppUsageInOpenWindow) opening_.showAppUsageInOpenWindow();
        return;
    }
    // Written before opening, because the window reads the flag when it is shown.
    opensettingsonce::kEnergy.writeTo(defaults_, true);
    if (opening_.openSettingsWindow) opening_.openSettingsWindow();
}

bool MenuBarEnergyTopList::isExpandedSetting() const
{
    return expanded_.get();
}

void MenuBarEnergyTopList::toggleExpanded()
{
    expanded_.set(!isExpandedSetting());
}

void MenuBarEnergyTopList::followSetting(bool animated)
{
    // Every change of the setting springs open and closes at once, whoever wrote it.
    const bool expanded = isExpandedSetting();
    setExpanded(expanded, animated && expanded ? std::optional(Motion::sectionExpand()) : std::nullopt);
}

// Label colours are stored in palettes, so a scheme change needs render to set them again; rows
// look theirs up while painting. render changes the palettes of the labels, not of this widget, so
// it does not lead back here.
void MenuBarEnergyTopList::changeEvent(QEvent* event)
{
    CollapsibleSectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

void MenuBarEnergyTopList::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    setTextColor(emptyTitle_, secondary);
    setTextColor(collecting_, withOpacity(secondary, 0.7));
    const bool hasRows = !rows_.empty();
    empty_->setVisible(!hasRows);
    // This line lies inside empty_, so it is seen when there are neither rows nor a first sample.
    collecting_->setVisible(!sampler_.lastSampleAt().has_value());
    list_->setVisible(hasRows);
}

EnergyRow::EnergyRow(LiveEnergyRow row, double maxShare, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), maxShare_(maxShare)
{
    setObjectName(QStringLiteral("EnergyRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to the widget beneath, as a row has no action of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double EnergyRow::fraction() const
{
    return energytoplist::barFraction(row_.share, maxShare_);
}

QString EnergyRow::percentText() const
{
    return formatSharePercent(row_.share);
}

// Name, gap and bar form a column that competes with the icon's 22 for the height. A name line of
// 15 gives 15 + 3 + 4 = 22 and a row of 38.
QSize EnergyRow::sizeHint() const
{
    const int column = QFontMetrics(nameFont()).height() + kNameBarSpacing + kBarHeight;
    return QSize(240, 2 * kRowVerticalInset + std::max(kRowIconSide, column));
}

// The width at which the name column has shrunk to nothing: 32 + 22 + 42 + 24 = 120.
QSize EnergyRow::minimumSizeHint() const
{
    return QSize(2 * kRowHorizontalInset + kRowIconSide + kPercentMinimumWidth + 2 * kRowSpacing, sizeHint().height());
}

void EnergyRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF content =
        QRectF(rect()).adjusted(kRowHorizontalInset, kRowVerticalInset, -kRowHorizontalInset, -kRowVerticalInset);

    paintAppIcon(painter, QRectF(content.left(), content.center().y() - kRowIconSide / 2.0, kRowIconSide, kRowIconSide),
                 row_.bundleId, row_.appPath, scheme, row_.displayName);

    const QFont percent = percentFont();
    const QString percentText = this->percentText();
    // At least 42 wide, so the bars of different rows end at the same place; a wider text takes
    // its space from the name.
    const double percentWidth = std::max<double>(kPercentMinimumWidth, monospacedDigitsWidth(percent, percentText));
    const double percentLeft = content.right() - percentWidth;
    const QFontMetricsF percentMetrics(percent);
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    // Half the difference of ascent and descent, added to the centre, gives the baseline that
    // centres the line: 10 and 3 put it 3.5 below the centre.
    drawMonospacedDigits(painter,
                         QPointF(content.right() - monospacedDigitsWidth(percent, percentText),
                                 content.center().y() + (percentMetrics.ascent() - percentMetrics.descent()) / 2),
                         percent, percentText);

    const double columnLeft = content.left() + kRowIconSide + kRowSpacing;
    // In a row 240 wide the column starts at 50 and the percentage at 182, which leaves 182 - 12 -
    // 50 = 120 for the name. Below the minimum width the result would turn negative, so it stops
    // at 0.
    const double columnWidth = std::max(0.0, percentLeft - kRowSpacing - columnLeft);
    const QFont name = nameFont();
    const QFontMetricsF nameMetrics(name);
    const double columnHeight = nameMetrics.height() + kNameBarSpacing + kBarHeight;
    const double columnTop = content.center().y() - columnHeight / 2;
    painter.setFont(name);
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.drawText(QRectF(columnLeft, columnTop, columnWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(row_.displayName, Qt::ElideRight, columnWidth));

    const QRectF track(columnLeft, columnTop + nameMetrics.height() + kNameBarSpacing, columnWidth, kBarHeight);
    painter.fillPath(continuousRoundedRect(track, 2),
                     withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.15));
    // A column of 120 and a fraction of 0.25 give 30. For 0 nothing is drawn and the bare track
    // remains.
    const double filled = columnWidth * fraction();
    if (filled > 0)
        painter.fillPath(continuousRoundedRect(QRectF(track.topLeft(), QSizeF(filled, kBarHeight)), 2),
                         systemColor(barColor(), scheme));
}

} // namespace energyui
