#pragma once

#include "platform/Scheduler.h"
#include "ui/insights/model/BatteryInsightsModel.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/KeptPicture.h"
#include "ui/kit/charts/Chart.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace insights {

// The level chart's scales, axes and bars: x over the domain with about six round times labelled by hour or by
// day, y over 0…100 with 0, 50 and 100 on the trailing side, one bar of `barWidth` points per bar.
charts::Chart levelChart(const std::vector<LevelSample>& bars, const LevelDomain& domain, double barWidth,
                         kit::ColorScheme scheme, const QTimeZone& zone, const QLocale& locale);

// Everything the level chart's picture is drawn from, as values copied on the main thread, so that the picture can
// be drawn on any thread.
struct LevelChartScene {
    std::vector<LevelSample> bars;
    std::vector<ChargeInterval> intervals;
    std::vector<std::pair<QDateTime, QDateTime>> gaps;
    LevelDomain domain;
    double barWidth;
    kit::ColorScheme scheme;
    QTimeZone zone;
    QLocale locale;
    charts::ChartProxy proxy;
};

// Bands, gaps, axes and bars into `painter`, at the size the scene's proxy was laid out for. Any thread.
void paintLevelChart(QPainter& painter, const LevelChartScene& scene);
// The scene drawn into a transparent image of `pixels` at `ratio` device pixels a point. Any thread.
QImage drawLevelChart(const LevelChartScene& scene, QSize pixels, qreal ratio);

class BatteryLevelChart;

// The level chart's overlay: it takes the pointer over the whole chart, selects the bar nearest in time and draws
// a dashed rule through it with a read-out of its level and time at the top-leading corner. The selection is its
// only state; it survives new bars (drawn from the copy it holds) until the pointer next moves, and is cleared when
// the pointer leaves. Main thread.
class BatteryLevelHoverLayer final : public QWidget {
    Q_OBJECT

public:
    // Made only by `chart`, over which it lies; it reads the chart's layout, bars and span as the chart has them.
    explicit BatteryLevelHoverLayer(BatteryLevelChart* chart);

    const std::optional<energy::EnergyStore::LevelSample>& selected() const { return selected_; }

Q_SIGNALS:
    // The selected bar became another one or none; the layer repaints only then.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateSelection(QPointF position);
    void select(std::optional<energy::EnergyStore::LevelSample> bar);

    const BatteryLevelChart& chart_;
    std::optional<energy::EnergyStore::LevelSample> selected_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QLocale locale_;
};

// The Battery Level card's chart: the range's samples as bars, the plugged-in runs as bands with strips and
// symbols under the plot, recording gaps as dashed lines, and a hover layer with a rule and a read-out of the bar
// nearest in time. The bars are derived once per change of the four inputs; equal inputs change nothing.
// Made with a scheduler, the chart draws its picture on a thread of QThreadPool::globalInstance() and takes it back
// through the scheduler; until it arrives the chart shows its previous picture at this size, if any, else nothing.
// Without one, it draws on the main thread as it paints. Main thread.
class BatteryLevelChart final : public QWidget {
    Q_OBJECT

public:
    explicit BatteryLevelChart(QWidget* parent = nullptr);
    // `scheduler` must outlive the pool's work; the app's and the tests' schedulers outlive every widget.
    explicit BatteryLevelChart(platform::Scheduler& scheduler, QWidget* parent = nullptr);
    ~BatteryLevelChart() override;

    // Ignores inputs equal to the current ones.
    void setInputs(LevelChartInputs inputs);
    const LevelChartInputs& inputs() const { return inputs_; }
    const std::vector<energy::EnergyStore::LevelSample>& bars() const { return bars_; }

    // The bar width for the widget's current width, and the chart as laid out at its current size (none while it
    // has no room for a plot). Both follow a resize whether or not the widget is shown.
    double barWidth() const;
    const std::optional<charts::ChartProxy>& proxy() const;
    // Whether the time domain is longer than 36 hours: the axis labels days and the read-out the weekday.
    bool isMultiDay() const { return insights::isMultiDay(domain_.spanSeconds()); }
    BatteryLevelHoverLayer* hoverLayer() const { return hoverLayer_; }

    // With a scheduler: whether the shown chart's picture for its current bars, size and colours is asked for or
    // being drawn and has not arrived. Hidden or without a plot, nothing is pending.
    bool picturePending() const { return pictureAsked_ || pictureInFlight_; }
    // What the picture is drawn from now. Main thread.
    insights::LevelChartScene scene() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // New inputs were taken and the bars derived again.
    void barsChanged();
    // A picture drawn off the main thread arrived and is shown.
    void pictureDelivered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The kept picture no longer fits: a picture drawn or in flight for the old state is dropped when it arrives.
    void invalidatePicture() const;
    // Posts one start of a drawing for this turn's changes (a resize and new inputs in one turn draw once).
    void askForPicture();
    void startPicture();
    // The bar width, the layout and the hover layer's geometry, for the current size and bars.
    void ensureLayout() const;

    LevelChartInputs inputs_;
    std::vector<energy::EnergyStore::LevelSample> bars_;
    // The recording gaps of the inputs' samples, found with the bars rather than in the pass that paints.
    std::vector<std::pair<QDateTime, QDateTime>> gaps_;
    insights::LevelDomain domain_;
    mutable QSize laidOutSize_{-1, -1}; // invalid: lay out again
    mutable double barWidth_ = 3;
    mutable std::optional<charts::ChartProxy> proxy_;
    // The drawn chart, kept until its bars, size or colours change: a page relaid out or scrolled repaints the chart
    // often, and its bands' antialiased outlines are the costliest part of the page to draw.
    mutable kit::KeptPicture picture_;
    // Drawn off the main thread (with a scheduler): the last picture taken and the state it was drawn for.
    platform::Scheduler* scheduler_ = nullptr;
    // What a drawing on the pool posts its picture through. The chart closes it as it goes, so a drawing that
    // finishes later never reaches a scheduler that may be gone with it.
    struct PictureReturn {
        std::mutex mutex;
        platform::Scheduler* scheduler = nullptr;
    };
    std::shared_ptr<PictureReturn> pictureReturn_;
    QImage offThreadPicture_;
    mutable std::uint64_t pictureGeneration_ = 0; // bumped by each change; a result of an older one is stale
    mutable bool pictureCurrent_ = false;
    mutable bool pictureInFlight_ = false;
    bool pictureAsked_ = false;
    BatteryLevelHoverLayer* hoverLayer_ = nullptr;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QLocale locale_;
};

} // namespace insights
