#include "ui/insights/BatteryLevelChart.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/charts/ChartReadout.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cmath>

using namespace energy;
using namespace kit;

namespace insights {

namespace {

// Room under the plot for the run strips and symbols, above the x labels.
constexpr double kXLabelSpace = 22;
// The run bands reach this far above the plot's top.
constexpr double kBandOverhang = 6;

QColor secondary(ColorScheme scheme)
{
    return systemColor(SystemColor::secondaryLabel, scheme);
}

QColor levelColor(int pct, ColorScheme scheme)
{
    return systemColor(levelIsHealthy(pct) ? SystemColor::green : SystemColor::red, scheme);
}

} // namespace

charts::Chart levelChart(const std::vector<LevelSample>& bars, const LevelDomain& domain, double barWidth,
                         ColorScheme scheme, const QTimeZone& zone, const QLocale& locale)
{
    charts::Chart chart;
    chart.x = charts::Domain{domain.lower, domain.upper};
    chart.y = {0, 100};
    chart.padding = QMarginsF(0, kBandOverhang, 0, 0);

    charts::Axis yAxis;
    yAxis.values = {0, 50, 100};
    yAxis.label = [](double value) { return levelPercentText(static_cast<int>(std::lround(value))); };
    yAxis.font = systemFont(9);
    yAxis.labelColor = secondary(scheme);
    yAxis.grid = charts::GridStyle{withOpacity(secondary(scheme), 0.15), 1, {}};
    chart.yAxis = std::move(yAxis);
    chart.yAxisSide = charts::YAxisSide::trailing;

    const double span = domain.spanSeconds();
    charts::Axis xAxis;
    xAxis.values = charts::niceTimeTicks(domain.lower, domain.upper, 6, zone);
    xAxis.label = [span, zone, locale](double seconds) {
        return levelAxisLabel(fromSeconds(seconds), span, zone, locale);
    };
    xAxis.font = systemFont(9);
    xAxis.labelColor = secondary(scheme);
    xAxis.grid = charts::GridStyle{withOpacity(secondary(scheme), 0.10), 1, {}};
    xAxis.labelSpacing = kXLabelSpace;
    chart.xAxis = std::move(xAxis);

    const double radius = barCornerRadius(barWidth);
    chart.marks.reserve(bars.size());
    for (const LevelSample& bar : bars) {
        charts::BarMark mark;
        mark.x = toSeconds(bar.ts);
        mark.y = bar.pct;
        mark.width = barWidth;
        mark.cornerRadius = radius;
        mark.paint = charts::MarkPaint::standard(levelColor(bar.pct, scheme));
        chart.marks.emplace_back(mark);
    }
    return chart;
}

// MARK: BatteryLevelHoverLayer

BatteryLevelHoverLayer::BatteryLevelHoverLayer(BatteryLevelChart* chart) : QWidget(chart), chart_(*chart)
{
    setObjectName(QStringLiteral("batteryLevelHoverLayer"));
    setMouseTracking(true);
}

void BatteryLevelHoverLayer::mouseMoveEvent(QMouseEvent* event)
{
    updateSelection(event->position());
}

void BatteryLevelHoverLayer::leaveEvent(QEvent*)
{
    select(std::nullopt);
}

void BatteryLevelHoverLayer::updateSelection(QPointF position)
{
    const auto& proxy = chart_.proxy();
    if (!proxy) return;
    const double px = position.x() - proxy->plotRect().left();
    // Left of the plot (and for a position that is not a number) the selection stays; nothing bounds the right.
    if (!(px >= 0)) return;
    const auto date = proxy->dateForX(px);
    if (!date) return;
    const auto& bars = chart_.bars();
    const auto nearest = insights::nearestBar(bars, *date);
    select(nearest ? std::optional(bars[*nearest]) : std::nullopt);
}

void BatteryLevelHoverLayer::select(std::optional<EnergyStore::LevelSample> bar)
{
    // Only a change of bar counts: moving within one bar neither writes the state nor repaints.
    const auto tsOf = [](const std::optional<EnergyStore::LevelSample>& sample) {
        return sample ? std::optional(sample->ts) : std::nullopt;
    };
    if (tsOf(bar) == tsOf(selected_)) return;
    selected_ = std::move(bar);
    update();
    Q_EMIT selectionChanged();
}

void BatteryLevelHoverLayer::paintEvent(QPaintEvent*)
{
    const auto& proxy = chart_.proxy();
    if (!selected_ || !proxy) return;
    const auto x = proxy->xForDate(selected_->ts);
    if (!x) return;
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF plot = proxy->plotRect();
    // The layer lies exactly over the chart, so the chart's coordinates are the layer's.
    QPainter painter(this);
    painter.setPen(charts::dashedPen(withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.4), 1, 3, 3));
    painter.drawLine(QPointF(plot.left() + *x, plot.top()), QPointF(plot.left() + *x, plot.bottom()));

    const QColor green = systemColor(SystemColor::green, scheme);
    charts::Readout readout;
    charts::ReadoutRow level{insights::levelPercentText(selected_->pct),
                             systemFont(13, FontWeight::semibold),
                             insights::levelIsHealthy(selected_->pct) ? green : systemColor(SystemColor::red, scheme),
                             std::nullopt,
                             {}};
    if (selected_->charging) {
        level.symbol = "bolt.fill"_sym;
        level.symbolStyle = {10, FontWeight::bold, green};
    }
    readout.rows.push_back(std::move(level));
    readout.rows.push_back({insights::levelReadoutTime(selected_->ts, chart_.isMultiDay(), zone_, locale_),
                            systemFont(10),
                            systemColor(SystemColor::secondaryLabel, scheme),
                            std::nullopt,
                            {}});
    readout.stroke = withOpacity(green, 0.25);
    charts::paintReadout(painter, readout, charts::readoutRect(readout, QRectF(rect()), false), scheme);
}

// MARK: BatteryLevelChart

BatteryLevelChart::BatteryLevelChart(QWidget* parent) : QWidget(parent)
{
    hoverLayer_ = new BatteryLevelHoverLayer(this);
    domain_ = insights::levelChartDomain(inputs_.samples, inputs_.windowHours, inputs_.now);
}

BatteryLevelChart::BatteryLevelChart(platform::Scheduler& scheduler, QWidget* parent) : BatteryLevelChart(parent)
{
    scheduler_ = &scheduler;
    pictureReturn_ = std::make_shared<PictureReturn>();
    pictureReturn_->scheduler = &scheduler;
}

BatteryLevelChart::~BatteryLevelChart()
{
    if (!pictureReturn_) return;
    const std::lock_guard lock(pictureReturn_->mutex);
    pictureReturn_->scheduler = nullptr;
}

void BatteryLevelChart::setInputs(LevelChartInputs inputs)
{
    if (inputs == inputs_) return;
    inputs_ = std::move(inputs);
    bars_ = insights::levelBars(inputs_.samples, inputs_.windowHours, inputs_.now);
    gaps_ = insights::sampleGaps(inputs_.samples);
    domain_ = insights::levelChartDomain(inputs_.samples, inputs_.windowHours, inputs_.now);
    laidOutSize_ = QSize(-1, -1);
    invalidatePicture();
    askForPicture();
    update();
    Q_EMIT barsChanged();
}

QSize BatteryLevelChart::sizeHint() const
{
    return {480, 180};
}

double BatteryLevelChart::barWidth() const
{
    ensureLayout();
    return barWidth_;
}

const std::optional<charts::ChartProxy>& BatteryLevelChart::proxy() const
{
    ensureLayout();
    return proxy_;
}

void BatteryLevelChart::resizeEvent(QResizeEvent*)
{
    ensureLayout();
    askForPicture();
}

void BatteryLevelChart::showEvent(QShowEvent*)
{
    askForPicture();
}

// Laid out on first use after a change of size or bars: a widget that is resized before it is shown gets its resize
// event only when it is shown, and its users may ask for the layout before that.
void BatteryLevelChart::ensureLayout() const
{
    if (size() == laidOutSize_) return;
    laidOutSize_ = size();
    invalidatePicture();
    hoverLayer_->setGeometry(rect());
    barWidth_ = insights::barWidthPoints(width(), bars_, domain_.spanSeconds());
    // The layout depends on the labels' room only, not on the bars or the colours.
    proxy_ = charts::layoutChart(insights::levelChart({}, domain_, barWidth_, colorSchemeOf(this), zone_, locale_),
                                 QRectF(rect()));
}

void BatteryLevelChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours follow the palette and the style (the light and dark appearance).
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        invalidatePicture();
        askForPicture();
    }
}

void BatteryLevelChart::paintEvent(QPaintEvent*)
{
    ensureLayout();
    // Only once the chart has a plot to place its marks by.
    if (!proxy_) return;
    if (!scheduler_) {
        picture_.paint(*this, [this](QPainter& painter) { insights::paintLevelChart(painter, scene()); });
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (!offThreadPicture_.isNull() && offThreadPicture_.size() == (QSizeF(size()) * ratio).toSize() &&
        qFuzzyCompare(offThreadPicture_.devicePixelRatio(), ratio)) {
        QPainter painter(this);
        painter.drawImage(0, 0, offThreadPicture_);
    }
    // A new scale reaches the widget without a change event.
    if (pictureCurrent_ && !qFuzzyCompare(offThreadPicture_.devicePixelRatio(), ratio)) invalidatePicture();
    askForPicture();
}

insights::LevelChartScene BatteryLevelChart::scene() const
{
    ensureLayout();
    // The colours are read here: the palette and the style belong to the main thread.
    return {bars_, inputs_.intervals, gaps_, domain_, barWidth_, colorSchemeOf(this), zone_, locale_, *proxy_};
}

void BatteryLevelChart::invalidatePicture() const
{
    picture_.invalidate();
    ++pictureGeneration_;
    pictureCurrent_ = false;
    pictureInFlight_ = false;
}

void BatteryLevelChart::askForPicture()
{
    if (!scheduler_ || pictureAsked_ || pictureCurrent_ || pictureInFlight_ || !isVisible()) return;
    pictureAsked_ = true;
    scheduler_->post([chart = QPointer<BatteryLevelChart>(this)] {
        if (chart) chart->startPicture();
    });
}

// Qt's raster engine hands each fill of 96 scan-line spans or more to QThreadPool::globalInstance() and waits for
// it, unless the painting thread is one of that pool's own: drawn on one of them, the bands' fills run inline, and
// the main thread neither draws nor waits.
void BatteryLevelChart::startPicture()
{
    pictureAsked_ = false;
    ensureLayout();
    if (pictureCurrent_ || pictureInFlight_ || !isVisible() || !proxy_) return;
    pictureInFlight_ = true;
    const qreal ratio = devicePixelRatioF();
    QThreadPool::globalInstance()->start([scene = scene(), pixels = (QSizeF(size()) * ratio).toSize(), ratio,
                                          generation = pictureGeneration_, back = pictureReturn_,
                                          owner = QPointer<BatteryLevelChart>(this)]() mutable {
        QImage image = insights::drawLevelChart(scene, pixels, ratio);
        const std::lock_guard lock(back->mutex);
        if (!back->scheduler) return; // the chart has gone
        // The pointer is only moved here; it is read on the main thread, where the chart is destroyed.
        back->scheduler->post([chart = std::move(owner), image = std::move(image), generation]() mutable {
            if (!chart || generation != chart->pictureGeneration_) return; // gone, or drawn for an older state
            chart->offThreadPicture_ = std::move(image);
            chart->pictureCurrent_ = true;
            chart->pictureInFlight_ = false;
            chart->update();
            Q_EMIT chart->pictureDelivered();
        });
    });
}

namespace {

void paintIntervals(QPainter& painter, const std::vector<ChargeInterval>& intervals, const charts::ChartProxy& proxy,
                    ColorScheme scheme)
{
    const QRectF plot = proxy.plotRect();
    // Each run's band, stroke and strip, gathered per colour into one path of a batch of runs whose bands lie at
    // least a point apart, and each path filled or stroked once. Qt's raster engine hands every fill of 96 scan-line
    // spans or more to its thread pool, and a band is taller than that: a day of short runs woke the pool three
    // times a run. Apart, the runs of a batch share no pixel, so one fill draws what one fill per run drew; runs
    // closer than that start a new batch, drawn over the one before as a later run was.
    struct Batch {
        std::array<QPainterPath, 2> bands, outlines, strips; // charging, draining
        std::vector<QRectF> taken;
        std::vector<std::pair<const ChargeInterval*, QRectF>> symbols;
    };
    const std::array<QColor, 2> colors{systemColor(SystemColor::green, scheme),
                                       systemColor(SystemColor::orange, scheme)};
    const auto paintBatch = [&](const Batch& batch) {
        for (std::size_t kind = 0; kind < colors.size(); ++kind) {
            if (batch.bands[kind].isEmpty()) continue;
            const QColor& color = colors[kind];
            // Every band spans the same height, so one vertical gradient serves them all.
            QLinearGradient fill(0, plot.top() - kBandOverhang, 0, plot.bottom());
            fill.setColorAt(0, withOpacity(color, 0.20));
            fill.setColorAt(1, withOpacity(color, 0.07));
            painter.fillPath(batch.bands[kind], fill);
            painter.strokePath(batch.outlines[kind], QPen(withOpacity(color, 0.28), 1));
            painter.fillPath(batch.strips[kind], color);
        }
        for (const auto& [interval, place] : batch.symbols) {
            const QColor& color = colors[interval->draining ? 1 : 0];
            const SymbolName name = interval->draining ? "powerplug.fill"_sym : "bolt.fill"_sym;
            const SymbolStyle style{9, FontWeight::bold, color};
            const QSizeF size = SymbolProvider::shared().naturalSize(name, style);
            SymbolProvider::shared().paint(
                painter, QRectF(place.center() - QPointF(size.width() / 2, size.height() / 2), size), name, style);
        }
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Batch batch;
    for (const ChargeInterval& interval : intervals) {
        const auto xs = proxy.xForDate(interval.start);
        const auto xe = proxy.xForDate(interval.end);
        if (!xs || !xe) continue;
        const IntervalMarks marks = intervalMarks(*xe - *xs);
        const double cx = plot.left() + std::min(*xs, *xe) + marks.bandWidth / 2;
        const QRectF band(cx - marks.bandWidth / 2, plot.top() - kBandOverhang, marks.bandWidth,
                          plot.height() + kBandOverhang);
        const QRectF room = band.adjusted(-1, 0, 1, 0);
        if (std::any_of(batch.taken.begin(), batch.taken.end(), [&](const QRectF& r) { return r.intersects(room); })) {
            paintBatch(batch);
            batch = Batch();
        }
        batch.taken.push_back(band);
        const std::size_t kind = interval.draining ? 1 : 0;
        batch.bands[kind].addPath(continuousRoundedRect(band, 6));
        batch.outlines[kind].addPath(continuousRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), 6));
        batch.strips[kind].addPath(
            capsulePath(QRectF(cx - marks.stripWidth / 2, plot.bottom() + 6 - 1.75, marks.stripWidth, 3.5)));
        if (marks.symbol) batch.symbols.emplace_back(&interval, QRectF(cx - 0.5, plot.bottom() + 15.5, 1, 1));
    }
    paintBatch(batch);
    painter.restore();
}

void paintGaps(QPainter& painter, const std::vector<std::pair<QDateTime, QDateTime>>& gaps,
               const charts::ChartProxy& proxy, ColorScheme scheme)
{
    const QRectF plot = proxy.plotRect();
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [start, end] : gaps) {
        const auto xs = proxy.xForDate(start);
        const auto xe = proxy.xForDate(end);
        if (!xs || !xe) continue;
        const double width = std::abs(*xe - *xs);
        const GapMarker marker = gapMarker(width);
        if (!marker.line) continue;
        const QPointF centre(plot.left() + std::min(*xs, *xe) + width / 2, plot.center().y());

        painter.strokePath(charts::hLinePath(QRectF(centre.x() - width / 2, centre.y() - 1, width, 2)),
                           charts::dashedPen(withOpacity(secondary, 0.45), 1.5, 4, 4));
        if (marker.moon) {
            const SymbolName name = "moon.zzz.fill"_sym;
            const SymbolStyle style{10, FontWeight::medium, secondary};
            const QSizeF size = SymbolProvider::shared().naturalSize(name, style);
            const QRectF capsule(centre.x() - size.width() / 2 - 5, centre.y() - size.height() / 2, size.width() + 10,
                                 size.height());
            painter.fillPath(capsulePath(capsule),
                             withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.92));
            SymbolProvider::shared().paint(painter, capsule, name, style);
        }
    }
    painter.restore();
}

} // namespace

void paintLevelChart(QPainter& painter, const LevelChartScene& scene)
{
    // The bands and gaps lie behind the plot.
    paintIntervals(painter, scene.intervals, scene.proxy, scene.scheme);
    paintGaps(painter, scene.gaps, scene.proxy, scene.scheme);
    charts::paintChart(painter,
                       levelChart(scene.bars, scene.domain, scene.barWidth, scene.scheme, scene.zone, scene.locale),
                       scene.proxy);
}

QImage drawLevelChart(const LevelChartScene& scene, QSize pixels, qreal ratio)
{
    // The format a raster pixmap with alpha has, so the picture equals the one a KeptPicture draws.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLevelChart(painter, scene);
    return image;
}

} // namespace insights
