/*
 * Lays out the page for one app: a header with a Quit button, a row of figure tiles with a window
 * selector, a chart, and a place for a helper section. The page state lives in a few members
 * (app_, expandedStat_, storedSeries_, quitOthers_, confirmingQuit_), and the render methods write
 * it into widgets that the constructor has already made. Changes arrive through the dashboard
 * model's signals: a new window triggers a new series read, and new data hands this app's row to
 * setAggregate. The series and the running apps are read asynchronously, and a generation number
 * for each drops answers that a later request has overtaken.
 */
#include "ui/energy/EnergyDashboardDetail.h"

#include "energy/EnergyReads.h"
#include "foundation/AppTerminator.h"
#include "foundation/Localized.h"
#include "platform/BackgroundWork.h"
#include "ui/energy/AppEnergyChart.h"
#include "ui/energy/AppIcon.h"
#include "ui/energy/EnergyDashboardRow.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/energy/QuitConfirmation.h"
#include "ui/kit/Animation.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/InfoCaption.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;
using namespace settings;
using namespace foundation;
using namespace energy;

namespace energyui {

using energydetail::StatKind;

namespace {

constexpr double kStatsAnimationSeconds = 0.22;
constexpr double kTileRadius = 10;
// Used both by StatTile, which places its parts by hand, and by WindowSelectorTile, which uses a
// layout. Keeping the values shared is what lines up their symbols and labels across the row.
constexpr QMargins kTileInsets{12, 10, 12, 10};
constexpr int kTileSpacing = 6;

QFont tileLabelFont()
{
    // The one source for measuring and painting a tile's label, and for the WINDOW label beside
    // them. The letter spacing widens the text, so measuring with another font would give too
    // small a width.
    QFont font = systemFont(9, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QFont tileValueFont()
{
    return systemFont(18, FontWeight::semibold, FontDesign::rounded);
}

QFont chipFont(bool current)
{
    // The current chip is the heavier one; WindowChip::sizeHint measures with that variant.
    return systemFont(10, current ? FontWeight::semibold : FontWeight::medium, FontDesign::rounded);
}

// A tile's rounded rectangle: the colour at `fill` inside, at `outline` on its 1-point edge.
void paintTileFrame(QPainter& painter, const QRectF& bounds, const QColor& color, double fill, double outline)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-point pen is centred on its path, so the path is drawn half a point in: in a box 100
    // wide it runs from 0.5 to 99.5, and the line covers 0 to 1 and 99 to 100. On the bare bounds,
    // half of the line would be cut off.
    const QPainterPath shape = continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius);
    painter.fillPath(shape, withOpacity(color, fill));
    painter.strokePath(shape, QPen(withOpacity(color, outline), 1));
}

// The way back to the list: the chevron and "Back to all apps" in the accent colour.
PushButton* backButton(const char* objectName, QWidget* parent)
{
    auto* button = new PushButton(localized(QStringLiteral("Back to all apps"), "Detail back button"),
                                  PushButton::Style::plain, ControlSize::regular, parent);
    // The page has two of these buttons with the same look, told apart by object name.
    button->setObjectName(QString::fromLatin1(objectName));
    button->setSymbol("chevron.left"_sym);
    button->setTint(SystemColor::controlAccent);
    button->setFont(systemFont(12, FontWeight::medium));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The open tile's card: its symbol, title and body, and a close button, on the kind's accent at 6 %, outlined at 15 %.
class ExplanationCard final : public QWidget {
public:
    ExplanationCard(const energydetail::StatExplanation& texts, SystemColor accent, std::function<void()> close,
                    QWidget* parent)
        : QWidget(parent), accent_(accent)
    {
        setObjectName(QStringLiteral("statExplanation"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        row->setAlignment(Qt::AlignTop);
        auto* symbol = symbolBox(SymbolName::fromString(texts.symbol), 12, FontWeight::medium, accent, 1, this);
        symbol->setObjectName(QStringLiteral("explanationSymbol"));
        symbol->setProperty("symbolName", texts.symbol);
        symbol->setContentsMargins(0, 1, 0, 0);
        // The column with its stretch keeps the symbol beside the title when a long body makes the
        // card tall.
        auto* symbolColumn = new QVBoxLayout;
        symbolColumn->setContentsMargins(0, 1, 0, 0);
        symbolColumn->addWidget(symbol);
        symbolColumn->addStretch(1);
        row->addLayout(symbolColumn);

        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* title = systemColorLabel(texts.title, systemFont(12, FontWeight::semibold), SystemColor::label, this);
        title->setObjectName(QStringLiteral("explanationTitle"));
        auto* body = systemColorLabel(texts.body, systemFont(11), SystemColor::secondaryLabel, this);
        body->setObjectName(QStringLiteral("explanationBody"));
        // Wrapping makes the card's height depend on its width, which heightForWidth below has to
        // answer for.
        body->setWordWrap(true);
        column->addWidget(title);
        column->addWidget(body);
        row->addLayout(column, 1);

        auto* closeButton = new SymbolButton("xmark.circle.fill"_sym, 12, FontWeight::regular,
                                             dynamicColor(SystemColor::secondaryLabel).opacity(0.6), this);
        closeButton->setObjectName(QStringLiteral("closeExplanation"));
        // The card does not close itself: it calls the function it was given, and the page decides
        // what is open. That function must not be empty.
        connect(closeButton, &QAbstractButton::clicked, this, [close = std::move(close)] { close(); });
        row->addWidget(closeButton, 0, Qt::AlignTop);
    }

    bool hasHeightForWidth() const override { return true; }
    // The layout's total includes the 12-point margins, so the wrapped body and its surroundings
    // are counted. The constructor always installs a layout, so layout() is not null here.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintTileFrame(painter, QRectF(rect()), systemColor(accent_, colorSchemeOf(this)), 0.06, 0.15);
    }

private:
    SystemColor accent_;
};

// The chart's box: 12 points around the chart, the secondary colour at 8 % behind it and a 1-point line at 12 % over.
class ChartBox final : public QWidget {
public:
    ChartBox(QWidget* chart, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chartBox"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        // Adding the chart to this layout also makes it a child of the box, whichever parent it
        // was created with.
        column->addWidget(chart);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor secondary = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
        // The outline lies in the 12 points around the chart, so the chart never covers it.
        paintOutlinedPanel(painter, rect(), 10, withOpacity(secondary, 0.08), withOpacity(secondary, 0.12));
    }
};

// One window chip: the accent capsule with white semibold text when current, else the secondary colour at 12 %.
class WindowChip final : public QAbstractButton {
public:
    WindowChip(EnergyTimeWindow window, QWidget* parent) : QAbstractButton(parent), window_(window)
    {
        setObjectName(QStringLiteral("chip-") + window.rawValue());
        // The checked state stands for "this is the current window". Since nextCheckState does
        // nothing, a click leaves it alone, and it changes only through setChecked, called from
        // the selector tile.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(window.displayName());
        setAccessibleName(text());
    }
    EnergyTimeWindow window() const { return window_; }

    QSize sizeHint() const override
    {
        // Measured in the heavier font even when the chip is not current, so choosing another
        // window does not resize the chips or shift their neighbours. The added 12 and 6 leave 6
        // points at either side and 3 above and below.
        const QFont font = chipFont(true);
        const QFontMetricsF metrics(font);
        return {int(std::ceil(monospacedDigitsWidth(font, text()) + 12)), int(std::ceil(metrics.height() + 6))};
    }

protected:
    // A click on the current chip chooses it again rather than unchecking it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const bool current = isChecked();
        const QPainterPath capsule = capsulePath(QRectF(rect()));
        painter.fillPath(capsule, current ? systemColor(SystemColor::controlAccent, scheme)
                                          : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12));
        // Laid over the capsule but painted before the text, so pressing darkens the background
        // and leaves the label clear.
        if (isDown()) painter.fillPath(capsule, withOpacity(Qt::black, 0.1));
        const QFont font = chipFont(current);
        const QFontMetricsF metrics(font);
        painter.setPen(current ? QColor(Qt::white) : systemColor(SystemColor::secondaryLabel, scheme));
        const double width = monospacedDigitsWidth(font, text());
        // Centres the text by its measured width: 20 points of text in a chip 32 wide start at 6.
        // The weight used here depends on whether the chip is current, so the width is measured
        // again rather than taken from sizeHint.
        const QPointF baseline((this->width() - width) / 2, (height() - metrics.height()) / 2 + metrics.ascent());
        drawMonospacedDigits(painter, baseline, font, text());
    }

private:
    EnergyTimeWindow window_;
};

} // namespace

namespace energydetail {

// StatTile

StatTile::StatTile(StatKind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
{
    // The kind's raw value makes the object name unique among the tiles.
    setObjectName(QStringLiteral("statTile-") + rawValue(kind));
    setCursor(Qt::PointingHandCursor);
    // The row's tiles share its width and its tallest tile's height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Equal texts return early, so the frequent refreshes of the page cost no new layout. When the
// texts do differ, updateGeometry is needed beside update, because the preferred width follows the
// label and value.
void StatTile::setTexts(StatTileTexts texts)
{
    if (texts == texts_) return;
    texts_ = std::move(texts);
    setText(texts_.value);
    setAccessibleName(texts_.label);
    // Every tile of figures has an explanation.
    setToolTip(statTileHelp(texts_.label));
    updateGeometry();
    update();
}

// A repaint is enough: selection changes only opacities, never the tile's size.
void StatTile::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QSize StatTile::sizeHint() const
{
    // This sum must follow the steps paintEvent takes downwards: inset, symbol, gap, label, gap,
    // value, inset. With a symbol box of 16, a label of 11 and a value of 21 it gives 10 + 16 + 6
    // + 11 + 6 + 21 + 10 = 80. A line added in one place has to be added in the other.
    const double height = kTileInsets.top() + SymbolProvider::boxHeight(12) + kTileSpacing +
                          QFontMetricsF(tileLabelFont()).height() + kTileSpacing +
                          QFontMetricsF(tileValueFont()).height() + kTileInsets.bottom();
    // The wider of the label and the value decides. The label is measured in capitals because it
    // is painted in capitals.
    const double width = kTileInsets.left() +
                         std::max(QFontMetricsF(tileLabelFont()).horizontalAdvance(texts_.label.toUpper()),
                                  monospacedDigitsWidth(tileValueFont(), texts_.value)) +
                         kTileInsets.right();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize StatTile::minimumSizeHint() const
{
    // Lets the row squeeze a tile to 60 points, where paintEvent shortens the label with an
    // ellipsis. The height is not given up, since the three lines still have to fit.
    return {60, sizeHint().height()};
}

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor color = systemColor(texts_.color, scheme);
    paintTileFrame(painter, QRectF(rect()), color, selected_ ? 0.14 : 0.08, selected_ ? 0.35 : 0.15);

    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(kTileInsets));
    double top = content.top();
    const SymbolStyle iconStyle{12, FontWeight::medium, color};
    const QSizeF iconSize = SymbolProvider::shared().naturalSize(SymbolName::fromString(texts_.icon), iconStyle);
    SymbolProvider::shared().paint(painter, QRectF(QPointF(content.left(), top), iconSize),
                                   SymbolName::fromString(texts_.icon), iconStyle);
    // Moves on by the symbol's box height, not by the size the icon was just painted at, so labels
    // start level in all tiles even when their icons differ in height.
    top += SymbolProvider::boxHeight(12) + kTileSpacing;

    const QFont label = tileLabelFont();
    const QFontMetricsF labelMetrics(label);
    painter.setFont(label);
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    // drawText with a point takes the baseline, hence the ascent added to the line's top; top
    // itself stays at the upper edge, so that the next step can add the full line height.
    painter.drawText(QPointF(content.left(), top + labelMetrics.ascent()),
                     labelMetrics.elidedText(texts_.label.toUpper(), Qt::ElideRight, content.width()));
    top += labelMetrics.height() + kTileSpacing;

    const QFont value = tileValueFont();
    painter.setPen(systemColor(SystemColor::label, scheme));
    drawMonospacedDigits(painter, QPointF(content.left(), top + QFontMetricsF(value).ascent()), value, texts_.value);

    // The info symbol, 7 points in from the top and trailing edges.
    const SymbolStyle infoStyle{9, FontWeight::medium, withOpacity(color, selected_ ? 0.95 : 0.55)};
    const QSizeF infoSize = SymbolProvider::shared().naturalSize("info.circle"_sym, infoStyle);
    // Placed from the right edge with its natural width: in a tile 120 wide, a 10-point symbol
    // starts at 103. It lies outside the content flow, so sizeHint does not count it.
    SymbolProvider::shared().paint(painter, QRectF(QPointF(width() - 7 - infoSize.width(), 7), infoSize),
                                   "info.circle"_sym, infoStyle);
}

// WindowSelectorTile

WindowSelectorTile::WindowSelectorTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("windowTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kTileInsets);
    column->setSpacing(kTileSpacing);
    column->addWidget(symbolBox("clock.fill"_sym, 12, FontWeight::medium, SystemColor::gray, 1, this), 0,
                      Qt::AlignLeft);
    auto* label = systemColorLabel(localized(QStringLiteral("WINDOW"), "Window selector tile label"), tileLabelFont(),
                                   SystemColor::secondaryLabel, this);
    label->setObjectName(QStringLiteral("windowLabel"));
    column->addWidget(label);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    // One chip for each window that all() lists, in that order, so a window added there appears
    // here without further changes.
    for (const EnergyTimeWindow window : EnergyTimeWindow::all()) {
        auto* chip = new WindowChip(window, this);
        // The tile only reports the choice. The chips change when the answer comes back through
        // setWindow, so they show the window that is really in force and not merely the one
        // clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, window] { Q_EMIT windowChosen(window); });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // Checks the chip of the member's initial window, so the tile is consistent before its owner
    // sets one.
    setWindow(window_);
}

void WindowSelectorTile::setWindow(EnergyTimeWindow window)
{
    window_ = window;
    // Goes through all the chips, so the old one is unchecked by the same pass that checks the new
    // one. setChecked does not emit clicked, so this cannot set off windowChosen again. The cast
    // holds because the constructor puts only WindowChip objects into chips_.
    for (QAbstractButton* chip : chips_)
        chip->setChecked(static_cast<WindowChip*>(chip)->window() == window);
}

void WindowSelectorTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTileFrame(painter, QRectF(rect()), systemColor(SystemColor::gray, colorSchemeOf(this)), 0.08, 0.15);
}

} // namespace energydetail

// The page

EnergyDashboardDetail::EnergyDashboardDetail(Dependencies dependencies, EnergyAppAggregate app,
                                             EnergyDashboardView& dashboard, QWidget* parent)
    : QWidget(parent), deps_(dependencies), dashboard_(dashboard), app_(std::move(app))
{
    setObjectName(QStringLiteral("energyDashboardDetail"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 28);
    page->setSpacing(0);
    page->setAlignment(Qt::AlignTop);

    // The parts are made from top to bottom. All of them must exist before the connections and the
    // first refresh further down, because the render methods use their widgets without checking
    // for null.
    topBack_ = backButton("topBack", this);
    page->addWidget(topBack_, 0, Qt::AlignLeft);
    page->addSpacing(20);
    page->addWidget(makeHeader());
    page->addSpacing(20);
    page->addWidget(makeStats());
    page->addSpacing(20);
    page->addWidget(makeChartCard());

    // The helper processes' place keeps its 20 points above only while it shows.
    helpers_ = new QWidget(this);
    helpers_->setObjectName(QStringLiteral("helpersContainer"));
    auto* helpersColumn = new QVBoxLayout(helpers_);
    helpersColumn->setContentsMargins(0, 20, 0, 0);
    helpersColumn->setSpacing(0);
    helpers_->hide();
    page->addWidget(helpers_);

    // The bottom row stands 10 points nearer the part above than the others do.
    page->addSpacing(10);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomBack_ = backButton("bottomBack", this);
    bottomRow->addWidget(bottomBack_);
    bottomRow->addStretch(1);
    page->addLayout(bottomRow);

    // The page does not remove itself. It clears the model's selection, and leaving the page
    // follows from that.
    const auto back = [this] { dashboard_.model().selectApp(std::nullopt); };
    connect(topBack_, &QAbstractButton::clicked, this, back);
    connect(bottomBack_, &QAbstractButton::clicked, this, back);
    // A chosen window makes a round trip: the tile reports it, the dashboard sets it, and the
    // model's windowChanged below brings it back to the chips and starts a new series read.
    connect(windowTile_, &energydetail::WindowSelectorTile::windowChosen, this,
            [this](EnergyTimeWindow window) { dashboard_.setWindow(window); });

    EnergyDashboardModel& model = dashboard_.model();
    connect(&model, &EnergyDashboardModel::windowChanged, this, [this](EnergyTimeWindow window) {
        windowTile_->setWindow(window);
        readSeries();
    });
    // Looks for this page's app among the model's new rows and stops at the first match. If the
    // app has no row any more, nothing is called and the page keeps its last figures rather than
    // going blank.
    connect(&model, &EnergyDashboardModel::dataChanged, this, [this] {
        for (const EnergyAppAggregate& row : dashboard_.model().rows())
            if (row.bundleId == app_.bundleId) return setAggregate(row);
    });

    // Draws what the aggregate already holds before the reads are started, so the page has content
    // while the answers are still on their way.
    refresh();
    readSeries();
    readRunningApps();
}

EnergyDashboardDetail::~EnergyDashboardDetail() = default;

QWidget* EnergyDashboardDetail::makeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("detailHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // The painter function reads app_ when it runs, not when it is made, so after a change of
    // aggregate a plain update() on the icon is enough.
    icon_ = new PaintedBox(
        QSizeF(56, 56),
        [this](QPainter& painter, const QRectF& box, ColorScheme scheme) {
            paintAppIcon(painter, box, app_.bundleId, app_.appPath, scheme);
        },
        header);
    icon_->setObjectName(QStringLiteral("appIcon"));
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    // The two labels start empty; renderHeader fills them, both at first and after each change.
    name_ = systemColorLabel(QString(), systemFont(22, FontWeight::semibold), SystemColor::label, header);
    name_->setObjectName(QStringLiteral("appName"));
    bundleId_ = systemColorLabel(QString(), systemFont(11), SystemColor::secondaryLabel, header);
    bundleId_->setObjectName(QStringLiteral("bundleId"));
    bundleId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(name_);
    titles->addWidget(bundleId_);
    row->addLayout(titles);
    row->addStretch(1);

    quit_ = new PushButton(localized(QStringLiteral("Quit"), "Quit app button"), PushButton::Style::bordered,
                           ControlSize::small, header);
    quit_->setObjectName(QStringLiteral("quitApp"));
    quit_->setSymbol("xmark.circle"_sym);
    quit_->setTint(SystemColor::red);
    // Hidden until readRunningApps has found the app running, so Quit is not offered before that
    // is known.
    quit_->hide();
    row->addWidget(quit_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    confirmation_ = new QuitConfirmation(header);
    confirmation_->hide();
    column->addWidget(confirmation_);

    // Quit only opens the question. The apps are not asked to quit until the question's own
    // confirmed signal reaches confirmQuit.
    connect(quit_, &QAbstractButton::clicked, this, [this] {
        confirmingQuit_ = true;
        renderHeader();
    });
    connect(confirmation_, &QuitConfirmation::confirmed, this, &EnergyDashboardDetail::confirmQuit);
    connect(confirmation_, &QuitConfirmation::cancelled, this, &EnergyDashboardDetail::cancelQuit);
    return header;
}

QWidget* EnergyDashboardDetail::makeStats()
{
    auto* stats = new QWidget(this);
    stats->setObjectName(QStringLiteral("statsSection"));
    auto* column = new QVBoxLayout(stats);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Three tiles of figures, with the window selector added after them. All four get a stretch of
    // 1 and therefore share the row's width evenly. The kind is captured by value, so a tile keeps
    // its own after the loop has moved on.
    for (const StatKind kind : {StatKind::battery, StatKind::share, StatKind::peak}) {
        auto* tile = new energydetail::StatTile(kind, stats);
        connect(tile, &QAbstractButton::clicked, this, [this, kind] { toggleStat(kind); });
        tiles_[kind] = tile;
        row->addWidget(tile, 1);
    }
    windowTile_ = new energydetail::WindowSelectorTile(stats);
    // The model may already be on another window than the tile's initial one, and windowChanged
    // tells only of later changes.
    windowTile_->setWindow(dashboard_.model().window());
    row->addWidget(windowTile_, 1);
    column->addLayout(row);
    explanation_ = new FoldingBox(1.0, stats);
    explanation_->setObjectName(QStringLiteral("explanationBox"));
    column->addWidget(explanation_);
    return stats;
}

QWidget* EnergyDashboardDetail::makeChartCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("chartCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* title = systemColorLabel(localized(QStringLiteral("Energy use over time"), "Detail chart title"),
                                   systemFont(13, FontWeight::semibold), SystemColor::label, card);
    title->setObjectName(QStringLiteral("chartTitle"));
    // Starts empty; renderChart sets its text, or hides it when the series gives no peak.
    peak_ = systemColorLabel(QString(), systemFont(11), SystemColor::secondaryLabel, card);
    peak_->setObjectName(QStringLiteral("peakLabel"));
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(peak_, 0, Qt::AlignBaseline);
    column->addLayout(header);
    // Starts with the series that came with the aggregate. renderChart replaces it with the stored
    // one once that has been read.
    chart_ = new AppEnergyChart(app_.series, card);
    column->addWidget(new ChartBox(chart_, card));
    column->addWidget(new InfoCaption(localized(QStringLiteral("Taller peaks mean this app was working harder. Look "
                                                               "for sudden spikes to spot when it briefly went wild."),
                                                "Detail chart caption"),
                                      card));
    return card;
}

// The comparison matters because dataChanged may come without any change for this app; otherwise
// each signal would start two new reads. After a real change the known figures are drawn first,
// then the series and the running apps are read again, which is also how the Quit button notices
// that the app has started or ended.
void EnergyDashboardDetail::setAggregate(EnergyAppAggregate app)
{
    if (app == app_) return;
    app_ = std::move(app);
    refresh();
    readSeries();
    readRunningApps();
}

// Redraws the whole page from its members and starts no reads, so it can be called at any time
// after the constructor has made the widgets.
void EnergyDashboardDetail::refresh()
{
    renderHeader();
    renderStats();
    renderChart();
}

void EnergyDashboardDetail::renderHeader()
{
    // Also run when only the quit state has changed; the texts are simply set again.
    name_->setText(app_.displayName);
    bundleId_->setText(app_.bundleId);
    icon_->update();
    // The presence of a value decides, not its content: an empty list still shows the button,
    // while no value hides it.
    quit_->setVisible(quitOthers_.has_value());
    // The question stays open while the figures change; it goes when the app no longer runs.
    if (!quitOthers_) confirmingQuit_ = false;
    // The question gets its texts before it is shown. The flag must have been cleared above by
    // then, or a question about an app that has ended would stay on screen.
    confirmation_->setQuestion(app_.displayName, quitOthers_.value_or(QStringList()));
    confirmation_->setVisible(confirmingQuit_);
}

void EnergyDashboardDetail::renderStats()
{
    // A tile for which statTile gives no texts keeps its previous ones. With nothing expanded, the
    // comparison is false for every kind, so no tile is marked as selected.
    for (const auto& [kind, tile] : tiles_) {
        if (auto texts = energydetail::statTile(kind, app_)) tile->setTexts(std::move(*texts));
        tile->setSelected(expandedStat_ == kind);
    }
    windowTile_->setWindow(dashboard_.model().window());

    // The card is made anew when the kind or its texts change (the on-AC card differs from the battery one).
    const std::optional<energydetail::StatExplanation> texts =
        expandedStat_ ? energydetail::statExplanation(*expandedStat_, app_) : std::nullopt;
    const AnimationCurve curve = AnimationCurve::easeInOut(kStatsAnimationSeconds);
    if (!texts) {
        // Forgetting the shown kind means that the next opening builds a new card with current
        // texts. The box's content is not removed here, so there is still something to see while
        // it folds away.
        explanationShown_.reset();
        if (explanation_->isOpen()) explanation_->setOpen(false, curve);
        return;
    }
    // The open card is kept when the kind, title and symbol all match, so a refresh of the figures
    // does not replace it under the pointer. If battery was shown and expandedStat_ is now share,
    // the kinds differ and a new card is made.
    const auto* shown = explanation_->content();
    const bool sameCard = explanationShown_ == expandedStat_ && shown != nullptr &&
                          shown->property("explanationTitle").toString() == texts->title &&
                          shown->property("explanationSymbol").toString() == texts->symbol;
    if (!sameCard) {
        // Copied out so that the close function holds the kind this card was made for, and does
        // not read expandedStat_ later, when it may have changed or be empty.
        const StatKind kind = *expandedStat_;
        auto* card = new ExplanationCard(
            *texts, energydetail::statAccent(kind, app_), [this, kind] { toggleStat(kind); }, explanation_);
        // Kept as properties so that the next renderStats can compare them through the plain
        // widget that content() returns, without knowing the card's type.
        card->setProperty("explanationTitle", texts->title);
        card->setProperty("explanationSymbol", texts->symbol);
        explanation_->setContent(card);
        explanationShown_ = kind;
    }
    // Opening is animated only from the closed state; going from one explanation to another swaps
    // the content of a box that stays open.
    if (!explanation_->isOpen()) explanation_->setOpen(true, curve);
}

void EnergyDashboardDetail::renderChart()
{
    // The series read for the window wins over the one inside the aggregate. The chart and the
    // peak label below take the same choice, so the label always speaks of the curve that is
    // drawn.
    const std::vector<EnergyBucket>& series = storedSeries_ ? *storedSeries_ : app_.series;
    chart_->setSeries(series);
    const std::optional<QString> peak = energydetail::peakLabel(series, QLocale(), QTimeZone::systemTimeZone());
    peak_->setVisible(peak.has_value());
    peak_->setText(peak.value_or(QString()));
}

void EnergyDashboardDetail::toggleStat(StatKind kind)
{
    // The window's place has no card.
    if (kind == StatKind::window) return;
    // Both a tile and the close button of its card end up here. toggledStat works out the new
    // state from the open kind and the one clicked, and renderStats then brings tiles and card in
    // line with it.
    expandedStat_ = energydetail::toggledStat(expandedStat_, kind);
    renderStats();
}

void EnergyDashboardDetail::readSeries()
{
    // Numbers the request so that late answers can be told apart. If request 4 is still running
    // when a window change starts request 5, the answer to 4 finds the counter at 5 and is
    // dropped, whichever of the two arrives first.
    const std::uint64_t generation = ++seriesGeneration_;
    const EnergyTimeWindow window = dashboard_.model().window();
    // An answer for another window no longer fits; the aggregate's own series shows until the new one comes.
    if (window != seriesWindow_) storedSeries_.reset();
    seriesWindow_ = window;
    // Draws before the answer is there. After a window change this shows the aggregate's series;
    // with the window unchanged, storedSeries_ is still set and the chart keeps its curve instead
    // of jumping back and forth at each refresh.
    renderChart();
    deps_.reads.fetchEnergySeries(app_.bundleId, window, this, [this, generation](std::vector<EnergyBucket> series) {
        if (generation != seriesGeneration_) return;
        storedSeries_ = std::move(series);
        renderChart();
    });
}

void EnergyDashboardDetail::readRunningApps()
{
    // Counted apart from the series requests, so a window change does not throw away an answer
    // about running apps.
    const std::uint64_t generation = ++runningGeneration_;
    platform::Workspace& workspace = deps_.workspace;
    // The first function touches only the workspace and leaves the page's members alone; its
    // result is handed to the second, which updates the page. The workspace is captured by
    // reference and so has to outlive the work.
    deps_.work.run(
        this, [&workspace] { return workspace.runningApplications(); },
        [this, generation](std::vector<platform::RunningApplication> running) {
            if (generation != runningGeneration_) return;
            // Whether this holds a value decides if Quit is offered, and its list goes into the
            // question. An open question is therefore updated too, or closed when the app has
            // ended.
            quitOthers_ = quitOtherApps(running, app_.bundleId);
            renderHeader();
        });
}

void EnergyDashboardDetail::confirmQuit()
{
    // The question is closed before the quitting starts. quitOthers_ is left as it is, so the Quit
    // button stays until a later read of the running apps finds the app gone.
    confirmingQuit_ = false;
    renderHeader();
    deps_.terminator.quitApps(app_.bundleId, deps_.work);
}

void EnergyDashboardDetail::cancelQuit()
{
    // Only the question goes; the Quit button keeps its state, and the question can be opened
    // again.
    confirmingQuit_ = false;
    renderHeader();
}

// Puts a section into the place under the chart, replacing the one before it. The page becomes the
// parent of the new section and deletes it when it is replaced, so a caller must not go on using a
// section it has exchanged. Null empties the place and hides it with its 20-point gap.
void EnergyDashboardDetail::setHelpersSection(QWidget* section)
{
    QLayout* column = helpers_->layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Removed before the old section is hidden: hiding sends it a HideToParent event,
            // which the filter would take as a reason to hide the whole place.
            old->removeEventFilter(this);
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (section == nullptr) return helpers_->hide();
    section->setParent(helpers_);
    column->addWidget(section);
    // The section may be shown or hidden by its own code later on; the filter is how the page
    // hears of it. A section that is hidden now leaves the place closed until then.
    section->installEventFilter(this);
    helpers_->setVisible(!section->isHidden());
}

bool EnergyDashboardDetail::event(QEvent* event)
{
    // A part inside grew or shrank (an explanation opening): the page's height for its width changed with it, which
    // the layout holding the page caches until told.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

bool EnergyDashboardDetail::eventFilter(QObject* watched, QEvent* event)
{
    // The place follows its section, so a hidden section leaves no gap.
    if (watched->parent() == helpers_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        helpers_->setVisible(event->type() == QEvent::ShowToParent);
    // The event is only observed: the section still receives it as usual.
    return QWidget::eventFilter(watched, event);
}

QAbstractButton* EnergyDashboardDetail::topBackButton() const
{
    return topBack_;
}

QAbstractButton* EnergyDashboardDetail::bottomBackButton() const
{
    return bottomBack_;
}

energydetail::StatTile* EnergyDashboardDetail::statTile(StatKind kind) const
{
    // The window kind has no entry in the map, so asking for it gives null, and callers have to
    // expect that.
    const auto found = tiles_.find(kind);
    return found != tiles_.end() ? found->second : nullptr;
}

QWidget* EnergyDashboardDetail::explanationCard() const
{
    // The box can still hold its last card after closing, so the open state is asked first; a
    // closed box counts as having no card.
    return explanation_->isOpen() ? explanation_->content() : nullptr;
}

} // namespace energyui
