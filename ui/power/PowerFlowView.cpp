/*
 * Lays out and paints the power-flow card and keeps it in step with the battery, peripheral and
 * charger-check services. Service signals, setIsLive, showing the card and palette or parent
 * changes lead to reevaluate, which copies the services into state_, derives placeholder_,
 * animating_ and cyclePeriod_, and hands the results to the canvas, sink tiles, status block and
 * charger chain. The source tile and status line get no values: they hold a reference to the card
 * and read state_ when they paint, so state_ must be set before they are asked to repaint. Clock
 * ticks repaint the tiles without reading the services again. Requests for a new charger reading
 * take a separate path, through handleTelemetryChange and handleAppear.
 */
#include "ui/power/PowerFlowView.h"

#include "battery/BatteryService.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"
#include "ui/power/ChargerChainView.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace battery;
using namespace power;

namespace powerui {

namespace {

// Serves both as the layouts' spacing and as the gap between symbol and text inside the painted
// rows.
constexpr int kStackSpacing = 6;
// This and kStatusTop are added as spacer items, on top of the layout's own spacing. kChainTop is
// instead the whole gap, from which kStackSpacing is subtracted where it is used.
constexpr int kHeaderBottom = 4;
constexpr int kStatusTop = 8;
constexpr int kChainTop = 10;
// The card's change as the chain comes or goes.
const AnimationCurve kChainTransition = AnimationCurve::easeInOut(0.25);
constexpr int kSourceTileWidth = 54;
constexpr int kSinkColumnWidth = 46;
// The flow row keeps this much of the height budget for the header and the status block.
constexpr int kFlowRowReserve = 60;
constexpr int kDetailMaxWidth = 290;
constexpr int kDetailMaxLines = 3;
constexpr double kSourceRadius = 12;
constexpr double kSinkRadius = 10;
// The status text is 10 points at full scale, so it never goes below 8.
constexpr double kMinFontScale = 0.8;

ColorScheme schemeOf(const QWidget* widget)
{
    return colorSchemeOf(widget);
}

QColor primaryIn(ColorScheme scheme)
{
    return systemColor(SystemColor::label, scheme);
}

// Tiles are washed in the primary colour in light appearance and in white in dark.
QColor tileFill(ColorScheme scheme)
{
    return withOpacity(scheme == ColorScheme::light ? primaryIn(scheme) : systemColor(SystemColor::white, scheme),
                       0.05);
}

// Rounds up to whole points so that a fractional natural size is not cut: 10.2 by 9.0 becomes 11
// by 9.
QSize symbolSize(const SymbolName& name, const SymbolStyle& style)
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name, style);
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

} // namespace

// --- the title row ---

class PowerFlowView::HeaderRow final : public QWidget {
public:
    explicit HeaderRow(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("powerFlowHeader"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Must use the same symbol, gap and font as paintEvent, or the title no longer fits the row.
    // The black passed here is never painted; the style is needed just for measuring.
    QSize sizeHint() const override
    {
        const QSize symbol = symbolSize("bolt.brakesignal"_sym, style(Qt::black));
        const QFontMetricsF metrics(font11());
        const int width = symbol.width() + kStackSpacing +
                          static_cast<int>(std::ceil(metrics.horizontalAdvance(PowerFlowCardRules::headerTitle())));
        return {width, std::max(symbol.height(), static_cast<int>(std::ceil(metrics.height())))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = primaryIn(schemeOf(this));
        const SymbolStyle symbolStyle = style(withOpacity(primary, 0.55));
        const QSize symbol = symbolSize("bolt.brakesignal"_sym, symbolStyle);
        // Centred vertically on its own, because the symbol and the text line can differ in
        // height.
        const QRectF symbolRect(0, (height() - symbol.height()) / 2.0, symbol.width(), symbol.height());
        SymbolProvider::shared().paint(painter, symbolRect, "bolt.brakesignal"_sym, symbolStyle);
        painter.setFont(font11());
        painter.setPen(withOpacity(primary, 0.7));
        painter.drawText(QRectF(symbolRect.right() + kStackSpacing, 0, width(), height()), Qt::AlignVCenter,
                         PowerFlowCardRules::headerTitle());
    }

private:
    static QFont font11() { return systemFont(11, FontWeight::semibold); }
    static SymbolStyle style(const QColor& color) { return {11, FontWeight::semibold, color}; }
};

// --- the source tile ---

class PowerFlowView::SourceTile final : public QWidget {
public:
    // Keeps a reference to the card, which is still being constructed at this point, so nothing
    // may be read through it here. The card deletes its children in its destructor body, while the
    // members they refer to still exist.
    SourceTile(const PowerFlowView& card, QWidget* parent) : QWidget(parent), card_(card)
    {
        setObjectName(QStringLiteral("powerFlowSourceTile"));
        setFixedWidth(kSourceTileWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    // Worked out from the card's phase at the moment of painting and not stored, so a clock tick
    // needs to do no more than call update().
    double pulse() const { return PowerFlowCardRules::sourcePulse(card_.currentPhase(), card_.animating_); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PowerFlowCardState& state = card_.state_;
        const ColorScheme scheme = schemeOf(this);
        const bool warning = PowerFlowCardRules::warning(state);
        const QColor orange = systemColor(SystemColor::orange, scheme);
        const QColor primary = primaryIn(scheme);
        const double pulseNow = pulse();

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The stroke sits inside the tile's bounds.
        const double strokeWidth = warning ? 1.0 : 0.5;
        // Qt centres a pen on its path, so half of the stroke would fall outside. A warning tile
        // is inset by 0.5 and any other by 0.25, which puts the outer edge of the stroke on the
        // widget's edge.
        const QRectF bounds =
            QRectF(rect()).adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2);
        const QPainterPath shape = continuousRoundedRect(bounds, kSourceRadius);
        painter.fillPath(shape, warning ? withOpacity(orange, 0.10) : tileFill(scheme));
        painter.strokePath(shape, QPen(warning ? withOpacity(orange, 0.45) : withOpacity(primary, 0.07), strokeWidth));

        const QColor ink = warning ? orange : primary;
        const SymbolName symbol = PowerFlowCardRules::sourceSymbol(state);
        // A pulse of 0 gives 0.55 opacity and a pulse of 1 gives full ink. The label below swings
        // less, from 0.65 to 1, so the number stays easier to read than the symbol.
        const SymbolStyle symbolStyle{16, FontWeight::medium, withOpacity(ink, 0.55 + 0.45 * pulseNow)};
        const QSize symbolBox = symbolSize(symbol, symbolStyle);
        const QFont labelFont = systemFont(11, FontWeight::semibold, FontDesign::monospacedDigits);
        const QFontMetricsF metrics(labelFont, this);
        const QString label = PowerFlowCardRules::sourceLabel(state);
        // The symbol, a gap of 4 and the text line are centred as one block. The same 4 appears
        // again in the label's position below, and the two must change together.
        const double contentHeight = symbolBox.height() + 4 + metrics.height();
        const double top = (height() - contentHeight) / 2;
        SymbolProvider::shared().paint(
            painter, QRectF((width() - symbolBox.width()) / 2.0, top, symbolBox.width(), symbolBox.height()), symbol,
            symbolStyle);
        // Measured with the counterpart of the drawing call below, since plain font metrics could
        // give another width and push the label off centre.
        const double labelWidth = monospacedDigitsWidth(labelFont, label);
        painter.setPen(withOpacity(ink, 0.65 + 0.35 * pulseNow));
        // The point is on the text's baseline, hence the ascent added to the top of the text line.
        drawMonospacedDigits(painter,
                             QPointF((width() - labelWidth) / 2, top + symbolBox.height() + 4 + metrics.ascent()),
                             labelFont, label);
    }

private:
    const PowerFlowView& card_;
};

// --- one sink tile ---

class PowerFlowView::SinkTile final : public QWidget {
public:
    SinkTile(const PowerFlowView& card, QWidget* parent) : QWidget(parent), card_(card)
    {
        setObjectName(QStringLiteral("powerFlowSinkTile"));
        setFixedWidth(kSinkColumnWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Well under the hint's 28, so that a column with many sinks can squeeze its tiles before
        // it forces the card to grow.
        setMinimumHeight(14);
    }

    // Called for each shown endpoint at every re-evaluation, so it returns early when nothing
    // differs and leaves the tooltip and the painted tile alone.
    void setEndpoint(const FlowEndpoint& endpoint, bool placeholder)
    {
        if (endpoint == endpoint_ && placeholder == placeholder_) return;
        endpoint_ = endpoint;
        placeholder_ = placeholder;
        setToolTip(PowerFlowCardRules::sinkTooltip(endpoint_, placeholder_));
        update();
    }
    const FlowEndpoint& endpoint() const { return endpoint_; }

    double pulse() const { return PowerFlowCardRules::sinkPulse(card_.currentPhase(), card_.animating_); }

    QSize sizeHint() const override { return {kSinkColumnWidth, 28}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 0.5 stroke, so that it stays within the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath shape = continuousRoundedRect(bounds, kSinkRadius);
        painter.fillPath(shape, tileFill(scheme));
        painter.strokePath(shape, QPen(withOpacity(endpoint_.tint, placeholder_ ? 0.18 : 0.35), 0.5));
        // A placeholder has a fixed, fainter 0.4 and ignores the pulse. A real endpoint runs from
        // 0.55 at a pulse of 0 to 1 at a pulse of 1.
        const double opacity = placeholder_ ? 0.4 : 0.55 + 0.45 * pulse();
        SymbolProvider::shared().paint(painter, QRectF(rect()), SymbolName::fromString(endpoint_.icon),
                                       SymbolStyle{14, FontWeight::medium, withOpacity(endpoint_.tint, opacity)});
    }

private:
    const PowerFlowView& card_;
    FlowEndpoint endpoint_;
    bool placeholder_ = false;
};

// --- the status line: a symbol and the status, or the plugged-in-but-draining row ---

class PowerFlowView::StatusLine final : public QWidget {
public:
    explicit StatusLine(const PowerFlowView& card, QWidget* parent) : QWidget(parent), card_(card)
    {
        setObjectName(QStringLiteral("powerFlowStatusLine"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The height comes from one fixed symbol and the full-size font whatever the status, so the
    // row does not change height when the status or the text scale does. The width does follow the
    // current status, which is why reevaluate calls updateGeometry on this row.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont(1));
        const QSize symbol = symbolSize("pause.circle.fill"_sym, SymbolStyle{9, FontWeight::semibold, Qt::black});
        return {static_cast<int>(std::ceil(naturalWidth(1))),
                std::max(symbol.height(), static_cast<int>(std::ceil(metrics.height())))};
    }
    // A minimum width of 0 keeps a long status from forcing the card wider; paintEvent deals with
    // a row that is too narrow.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PowerFlowCardState& state = card_.state_;
        const ColorScheme scheme = schemeOf(this);
        const QColor primary = primaryIn(scheme);
        const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
        const StatusLineKind kind = PowerFlowCardRules::statusLineKind(state);

        // Only the draining row may shrink (to 80 %) to fit on one line.
        double scale = 1;
        // With 100 points of content in a row 90 wide the scale is 0.9, giving 9-point text; in a
        // row 70 wide the ratio 0.7 is held at 0.8. The division is reached only when the natural
        // width exceeds the row's, so it cannot be by zero.
        if (kind == StatusLineKind::pluggedInDraining && naturalWidth(1) > width()) {
            scale = std::max(kMinFontScale, width() / naturalWidth(1));
        }
        const QFont font = textFont(scale);
        const QFontMetricsF metrics(font, this);
        const SymbolName symbol =
            kind == StatusLineKind::paused ? "pause.circle.fill"_sym : PowerFlowCardRules::statusIcon(state);
        const QColor symbolColor =
            kind == StatusLineKind::paused ? secondary : PowerFlowCardRules::statusColor(state).resolve(scheme);
        const SymbolStyle symbolStyle{9, FontWeight::semibold, symbolColor};
        const QSize symbolBox = symbolSize(symbol, symbolStyle);

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        // Centred, but never left of the edge: content wider than the row starts at 0 and loses
        // its end, instead of losing its symbol and start as well.
        double x = std::max(0.0, (width() - naturalWidth(scale)) / 2);
        // Centres the line box, then moves down by the ascent because drawText with a point
        // expects the baseline.
        const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        SymbolProvider::shared().paint(
            painter, QRectF(x, (height() - symbolBox.height()) / 2.0, symbolBox.width(), symbolBox.height()), symbol,
            symbolStyle);
        x += symbolBox.width() + kStackSpacing;
        // Draws at x and moves x past the text, so the calls below must come in reading order.
        const auto text = [&](const QString& content, const QColor& color) {
            painter.setPen(color);
            painter.drawText(QPointF(x, baseline), content);
            x += metrics.horizontalAdvance(content);
        };
        switch (kind) {
        case StatusLineKind::paused:
            text(PowerFlowCardRules::pausedStatusText(), secondary);
            break;
        case StatusLineKind::text:
            text(PowerFlowCardRules::statusText(state), withOpacity(primary, 0.8));
            break;
        case StatusLineKind::pluggedInDraining:
            text(PowerFlowCardRules::pluggedInText(), withOpacity(primary, 0.8));
            // The gap, the 1-point divider and the second gap take 6 + 1 + 6 = 13 points.
            // naturalWidth adds the same 13, and a change here must be made there too or the row
            // is centred wrongly.
            x += kStackSpacing;
            painter.fillRect(QRectF(x, (height() - 10) / 2.0, 1, 10), withOpacity(primary, 0.25));
            x += 1 + kStackSpacing;
            text(PowerFlowCardRules::stillDrainingText(), systemColor(SystemColor::orange, scheme));
            break;
        }
    }

private:
    static QFont textFont(double scale) { return systemFont(10 * scale, FontWeight::semibold); }

    // The symbol, the gap and the texts at `scale` of the full size.
    double naturalWidth(double scale) const
    {
        // Repeats paintEvent's choice of symbol and text, since the centring and the shrinking
        // both rest on this width. A new status kind has to be handled in both switches.
        const PowerFlowCardState& state = card_.state_;
        const QFontMetricsF metrics(textFont(scale));
        const StatusLineKind kind = PowerFlowCardRules::statusLineKind(state);
        const SymbolName symbol =
            kind == StatusLineKind::paused ? "pause.circle.fill"_sym : PowerFlowCardRules::statusIcon(state);
        double width = symbolSize(symbol, SymbolStyle{9, FontWeight::semibold, Qt::black}).width() + kStackSpacing;
        switch (kind) {
        case StatusLineKind::paused:
            return width + metrics.horizontalAdvance(PowerFlowCardRules::pausedStatusText());
        case StatusLineKind::text:
            return width + metrics.horizontalAdvance(PowerFlowCardRules::statusText(state));
        case StatusLineKind::pluggedInDraining:
            // Leaves the switch for the return below, which adds the two texts and the divider
            // with its gaps.
            break;
        }
        return width + metrics.horizontalAdvance(PowerFlowCardRules::pluggedInText()) + 2 * kStackSpacing + 1 +
               metrics.horizontalAdvance(PowerFlowCardRules::stillDrainingText());
    }

    const PowerFlowView& card_;
};

// --- the detail line: centred, at most 290 points wide and 3 lines, wrapped rather than cut ---

class PowerFlowView::DetailLine final : public QWidget {
public:
    explicit DetailLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("powerFlowStatusDetail"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the layout ask heightForWidth, so the line gets taller as its text wraps in a
        // narrower card.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_) return;
        text_ = text;
        // New text can wrap to another number of lines, so the layout must ask for the height
        // again. A new colour changes no size, and setColor only repaints.
        updateGeometry();
        update();
    }
    void setColor(const QColor& color)
    {
        if (color == color_) return;
        color_ = color;
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Uses the same textRect as paintEvent, so the height asked for is the height painted, plus
    // the 1 point above the text.
    int heightForWidth(int width) const override
    {
        return kDetailTop + static_cast<int>(std::ceil(textRect(width).height()));
    }
    QSize sizeHint() const override { return {kDetailMaxWidth, heightForWidth(kDetailMaxWidth)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(kDetailMaxWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(color_);
        const QRectF bounds = textRect(width());
        const QRectF target((width() - bounds.width()) / 2, kDetailTop, bounds.width(), bounds.height());
        painter.drawText(target, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
    }

private:
    static constexpr int kDetailTop = 1;

    static QFont font() { return systemFont(9.5, FontWeight::regular); }
    // The wrapped text's box within min(width, 290), no taller than three lines.
    QRectF textRect(int width) const
    {
        const QFontMetricsF metrics(font());
        // The lower bound of 1 gives the wrapping a positive width even when the layout asks about
        // 0. A width of 400 is held to 290.
        const double available = std::min<double>(std::max(width, 1), kDetailMaxWidth);
        // The very tall rectangle leaves the height unconstrained, so the box shows how far the
        // wrapped text really runs before the cap below.
        QRectF box = metrics.boundingRect(QRectF(0, 0, available, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text_);
        // Five wrapped lines count as three, two lines count as two.
        box.setHeight(std::min(box.height(), metrics.lineSpacing() * kDetailMaxLines));
        box.setWidth(std::min(box.width(), available));
        return box;
    }

    QString text_;
    QColor color_;
};

// --- the card ---

PowerFlowView::PowerFlowView(Dependencies dependencies, QWidget* parent, int fixedHeight)
    : QWidget(parent), env_(std::move(dependencies)), clock_(env_.scheduler)
{
    // Members are initialised in declaration order, so env_ is ready when clock_ takes the
    // scheduler from it. Declaring clock_ before env_ in the class would break that.
    setObjectName(QStringLiteral("powerFlowView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kStackSpacing);

    stack->addWidget(new HeaderRow(this));
    stack->addSpacing(kHeaderBottom);

    auto* flowRow = new QWidget(this);
    flowRow->setObjectName(QStringLiteral("powerFlowRow"));
    // The default budget of 160 leaves the row at least 100 points. A budget below 60 would give a
    // negative minimum, so it stops at 0.
    flowRow->setMinimumHeight(std::max(0, fixedHeight - kFlowRowReserve));
    auto* row = new QHBoxLayout(flowRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kStackSpacing);
    source_ = new SourceTile(*this, flowRow);
    row->addWidget(source_);
    canvas_ = new FlowCanvas(clock_, flowRow);
    canvas_->setObjectName(QStringLiteral("powerFlowCanvas"));
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The canvas alone stretches; the source tile and the sink column have fixed widths on either
    // side.
    row->addWidget(canvas_, 1);
    auto* column = new QWidget(flowRow);
    column->setObjectName(QStringLiteral("powerFlowSinkColumn"));
    column->setFixedWidth(kSinkColumnWidth);
    sinkColumn_ = new QVBoxLayout(column);
    sinkColumn_->setContentsMargins(0, 0, 0, 0);
    sinkColumn_->setSpacing(kStackSpacing);
    row->addWidget(column);
    // The flow row is the stack's one stretching item, so spare height goes to it.
    stack->addWidget(flowRow, 1);

    stack->addSpacing(kStatusTop);
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("powerFlowStatusBlock"));
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(1);
    statusLine_ = new StatusLine(*this, status);
    statusLayout->addWidget(statusLine_);
    detail_ = new DetailLine(status);
    statusLayout->addWidget(detail_);
    stack->addWidget(status);

    // The chain comes and goes with a fade while the card grows or shrinks to make room for it.
    chainHolder_ = new FoldingBox(1.0, this);
    chainHolder_->setObjectName(QStringLiteral("powerFlowChainHolder"));
    stack->addWidget(chainHolder_);

    BatteryService& battery = env_.battery;
    connect(&battery, &BatteryService::changed, this, &PowerFlowView::reevaluate);
    connect(&battery, &BatteryService::powerTelemetryChanged, this, &PowerFlowView::handleTelemetryChange);
    connect(&env_.peripherals, &USBPeripheralService::peripheralsChanged, this, &PowerFlowView::reevaluate);
    connect(&env_.chargerCheck, &ChargerCheckService::snapshotChanged, this, &PowerFlowView::reevaluate);
    connect(&env_.chargerCheck, &ChargerCheckService::isSettlingChanged, this, &PowerFlowView::reevaluate);
    // Between ticks only the phase moves, so repainting the tiles is enough and the services are
    // not read. The canvas is not repainted here; it was handed the clock itself.
    connect(&clock_, &FlowClock::ticked, this, [this] {
        source_->update();
        for (SinkTile* tile : std::as_const(sinks_))
            tile->update();
    });
    // Fills in the first values, since the signals above report only later changes. It must come
    // last because it uses the canvas, status line, detail and chain holder without null checks.
    reevaluate();
}

PowerFlowView::~PowerFlowView()
{
    // Stopped first, so that no tick reaches the tiles while they are being deleted.
    clock_.setRunning(false);
    // The children hold the clock, a member that goes before QWidget's destructor deletes them.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

void PowerFlowView::setIsLive(bool live)
{
    if (live == isLive_) return;
    isLive_ = live;
    reevaluate();
}

PowerFlowCardState PowerFlowView::readState() const
{
    PowerFlowCardState state;
    PowerFlowInputs& inputs = state.inputs;
    const BatteryService& battery = env_.battery;
    inputs.telemetry = battery.powerTelemetry();
    inputs.isDrainingOnAC = battery.isDrainingOnAC();
    // The cast drops any fraction instead of rounding: 79.9 becomes 79.
    inputs.percent = static_cast<int>(battery.percent());
    inputs.peripherals = env_.peripherals.peripherals();
    inputs.totalEstimatedWatts = env_.peripherals.totalEstimatedWatts();
    inputs.snapshot = env_.chargerCheck.snapshot();
    // Calling an empty std::function throws, so it is tested first.
    inputs.isDischargingByUs = env_.isDischargingByUs && env_.isDischargingByUs();
    inputs.light = schemeOf(this) == ColorScheme::light;
    state.isLive = isLive_;
    state.isSettling = env_.chargerCheck.isSettling();
    return state;
}

void PowerFlowView::reevaluate()
{
    // Comes before everything else, because the tiles and the status line read state_ through the
    // card when they repaint.
    state_ = readState();
    const std::vector<FlowEndpoint> built = PowerFlowModel::buildEndpoints(state_.inputs);
    // Taken from the built list and not from the shown one, which always has at least one
    // endpoint. The flag then stops the clock and mutes the sink tile.
    placeholder_ = built.empty();
    animating_ = state_.isLive && !placeholder_;
    cyclePeriod_ = PowerFlowModel::cyclePeriod(state_.inputs);
    const std::vector<FlowEndpoint> shown =
        placeholder_ ? std::vector<FlowEndpoint>{PowerFlowModel::placeholderEndpoint(state_.inputs.light)} : built;

    clock_.setRunning(animating_);
    canvas_->setInputs(shown, animating_, cyclePeriod_, placeholder_);
    updateSinkColumn(shown, placeholder_);
    source_->update();

    // The hint's width follows the status text, so the layout is told. The separate update() is
    // needed because a new status can leave the geometry as it was.
    statusLine_->updateGeometry();
    statusLine_->update();
    detail_->setText(PowerFlowCardRules::statusDetail(state_));
    // Resolved again each time, since the appearance may have changed while the text has not.
    detail_->setColor(withOpacity(systemColor(SystemColor::secondaryLabel, schemeOf(this)), 0.85));

    updateChain();
}

void PowerFlowView::updateSinkColumn(const std::vector<FlowEndpoint>& endpoints, bool placeholder)
{
    // Keys are the ids; a repeated id gets a key of its own, so two endpoints never share one tile.
    QStringList order;
    QHash<QString, SinkTile*> kept;
    for (const FlowEndpoint& endpoint : endpoints) {
        QString key = endpoint.id;
        // Endpoints with ids a, a and a get the keys a, a#2 and a#3. The loop goes on until the
        // key is free, so it also steps past an endpoint whose real id is a#2.
        for (int n = 2; kept.contains(key); ++n)
            key = endpoint.id + u'#' + QString::number(n);
        // Taking the tile out of sinks_ means that what is left there after the loop belongs to
        // endpoints that have gone.
        SinkTile* tile = sinks_.take(key);
        if (!tile) tile = new SinkTile(*this, sinkColumn_->parentWidget());
        tile->setEndpoint(endpoint, placeholder);
        kept.insert(key, tile);
        order << key;
    }
    // sinks_ and sinkOrder_ hold the same keys between calls. Deleting a tile therefore always
    // makes the new order differ from the old, and the early return below never leaves a deleted
    // tile in the order.
    qDeleteAll(sinks_);
    sinks_ = kept;
    if (order == sinkOrder_) return;
    sinkOrder_ = order;
    // Deletes the layout items and not the tiles, which are added again below in the new order.
    while (sinkColumn_->count() > 0)
        delete sinkColumn_->takeAt(0);
    for (const QString& key : std::as_const(sinkOrder_)) {
        SinkTile* tile = sinks_.value(key);
        sinkColumn_->addWidget(tile, 1);
        // Qt leaves a child hidden when it is created under a parent that is already visible, so a
        // new tile must be shown explicitly.
        tile->show();
    }
}

// Without a snapshot a shown chain is folded away; with one, a chain is built if there is none and
// otherwise updated when its inputs differ. chain_ is null from the moment the fade starts, so
// later calls do not start it again.
void PowerFlowView::updateChain()
{
    const std::optional<ChargerCheckSnapshot> snapshot = PowerFlowModel::pluggedInSnapshot(state_.inputs);
    if (!snapshot) {
        if (chain_) {
            // The chain fades out as it stood, taking no more input; the box lets it go once closed.
            chain_ = nullptr;
            chainHolder_->content()->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The card may be destroyed before the animation ends, so the callback holds a
            // QPointer and not the card. The isOpen test covers a reading that returns during the
            // fade: the box is then open again with a new chain, which must not be removed.
            chainHolder_->setOpen(false, kChainTransition, [holder = QPointer<FoldingBox>(chainHolder_)] {
                if (holder && !holder->isOpen()) holder->setContent(nullptr);
            });
        }
        return;
    }
    const std::optional<ChargerVerdict> verdict = PowerFlowModel::chargerVerdict(state_.inputs);
    ChargerChainInputs inputs;
    inputs.snapshot = *snapshot;
    inputs.weakLink = verdict ? verdict->link : ChargerWeakLink::allGood;
    inputs.deliveringWatts = state_.inputs.telemetry.systemPowerIn;
    // A drain the charging service forces is not counted as draining here, so the chain does not
    // present it as a charger falling short.
    inputs.isDraining = PowerFlowModel::isDrainingWhilePluggedIn(state_.inputs) && !state_.inputs.isDischargingByUs;
    const double bp = state_.inputs.telemetry.batteryPower;
    // Battery power is negative while the battery gives power. A reading of -12.5 gives an outflow
    // of 12.5, and 20 or 0 gives 0.
    inputs.batteryOutflowWatts = -bp > 0 ? -bp : 0;
    inputs.isSettling = state_.isSettling;
    if (!chain_) {
        // A new chain opens with no popover and no hovered chip, 10 points below the status block.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        // The stack's spacing already puts 6 points above the holder, so a margin of 4 makes up
        // the 10.
        layout->setContentsMargins(0, kChainTop - kStackSpacing, 0, 0);
        chain_ = new ChargerChainView(inputs, holder);
        chain_->setObjectName(QStringLiteral("powerFlowChain"));
        layout->addWidget(chain_);
        chainHolder_->setContent(holder);
        chainHolder_->setOpen(true, kChainTransition);
    } else if (chain_->inputs() != inputs) {
        chain_->setInputs(inputs);
    }
}

// Only asks for a reading and changes nothing on the card. A new snapshot comes back through
// snapshotChanged, which is connected to reevaluate.
void PowerFlowView::handleTelemetryChange()
{
    // The rule follows changes while the card is on screen; the signal itself never carries the first value.
    if (!isVisible()) return;
    ChargerCheckService& check = env_.chargerCheck;
    if (PowerFlowModel::shouldRefreshOnTelemetryChange(isLive_, env_.scheduler.now(), check.lastRead())) {
        check.refresh(true);
    }
}

void PowerFlowView::handleAppear()
{
    ChargerCheckService& check = env_.chargerCheck;
    // Read straight from the service and not from state_, because showEvent calls this before it
    // re-evaluates and state_ may be out of date.
    const bool plugged = env_.battery.powerTelemetry().isPluggedIn;
    if (PowerFlowModel::shouldRefreshOnAppear(plugged, env_.scheduler.now(), check.lastRead())) check.refresh(true);
}

// Both kinds of tile take their phase from here, and the canvas is given the same clock and
// period, so the pulses keep time with the flow.
double PowerFlowView::currentPhase() const
{
    return flowPhase(clock_.instant(), cyclePeriod_);
}

// Returns the endpoints' own ids and not the keys, so a repeated id appears twice. The lookup
// needs no null check because each key in sinkOrder_ has a tile in sinks_.
QStringList PowerFlowView::sinkTileIds() const
{
    QStringList ids;
    for (const QString& key : sinkOrder_)
        ids << sinks_.value(key)->endpoint().id;
    return ids;
}

QWidget* PowerFlowView::sinkTile(const QString& id) const
{
    // Looks up by key, so a repeated id finds its first tile; the second is found under the id
    // followed by #2.
    return sinks_.value(id, nullptr);
}

QWidget* PowerFlowView::sourceTile() const
{
    return source_;
}

void PowerFlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The request goes first so that the re-evaluation below also picks up anything it has already
    // changed in the charger check, such as its settling flag.
    handleAppear();
    reevaluate();
}

// A change of parent counts as well as a new palette, since the scheme is looked up from this
// widget and may differ in another window.
void PowerFlowView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new window appearance changes the endpoints' greys.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) reevaluate();
}

} // namespace powerui
