#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/report/WrappedPieceRules.h"
#include "ui/report/WrappedReport.h"

#include <QtGui/QFont>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QWidget>

#include <functional>

namespace report {

// The report's animated pieces. Each starts exactly one animation when it first comes on screen (its first show)
// and is made anew for every visit of its card, so its entrance plays again from the start. Motion runs on the
// kit's AnimationClock: with motion off (review shots, Reduce Motion) every piece shows its end look at once.
// Colours are resolved from the window's scheme each time a piece draws. Main thread.

// Draws its source with an EntranceLook: opacity, a vertical offset and a scale about the centre. Only the drawing
// moves; the layout stays where it is.
class WrappedLookEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit WrappedLookEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setLook(const EntranceLook& look);
    const EntranceLook& look() const { return look_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    EntranceLook look_;
};

// AppearModifier and PopInModifier: a box around one content widget that brings it in once it comes on screen,
// after `delay` seconds: fading in while rising 14 points under a spring (0.55, 0.82), or growing from 60 % under a
// spring (0.5, 0.6). `topSpace` adds room above the content (a row's extra space).
class WrappedEntrance final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { appear, popIn };

    WrappedEntrance(Kind kind, QWidget* content, double delay, double topSpace = 0, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    double delay() const { return delay_; }
    // 0 before the entrance, 1 at rest.
    double progress() const { return progress_.value(); }
    bool hasStarted() const { return started_; }
    QWidget* content() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Kind kind_;
    double delay_;
    QWidget* content_;
    WrappedLookEffect* effect_;
    kit::AnimatedValue progress_;
    bool started_ = false;
};
QWidget* appearModifier(QWidget* content, double delay, double topSpace = 0);
QWidget* popInModifier(QWidget* content, double delay);

// A line or paragraph of text, centred in the width it gets, wrapped at `maxWidth` (0: at the width it gets).
class ReportText final : public QWidget {
    Q_OBJECT

public:
    ReportText(QString text, QFont font, kit::SystemColor color, double opacity = 1, double maxWidth = 0,
               QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int wrapWidth(int available) const;

    QString text_;
    QFont font_;
    kit::SystemColor color_;
    double opacity_;
    double maxWidth_;
};

// A symbol at its natural size, centred.
class WrappedSymbol final : public QWidget {
    Q_OBJECT

public:
    WrappedSymbol(kit::SymbolName name, double pointSize, kit::FontWeight weight, kit::SystemColor color,
                  QWidget* parent = nullptr);
    const kit::SymbolName& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolName name_;
    double pointSize_;
    kit::FontWeight weight_;
    kit::SystemColor color_;
};

// CountUp: a number counting from 0 to `value` along an ease-out of `duration` after `delay`, written with
// `decimals` digits after a full stop and `suffix`, its digits of one width. Sized for its final text.
class CountUp final : public QWidget {
    Q_OBJECT

public:
    struct Options {
        double value = 0;
        double duration = 1.1;
        double delay = 0.15;
        QFont font;
        kit::SystemColor color = kit::SystemColor::label;
        int decimals = 0;
        QString suffix;
    };
    explicit CountUp(Options options, QWidget* parent = nullptr);

    double shown() const { return shown_.value(); }
    QString text() const;
    // Distance from the top to the text's baseline.
    int baseline() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    kit::AnimatedValue shown_;
    bool started_ = false;
};

// ProgressRing: a track and an arc filled to `progress` of the circle (clockwise from the top, under an angular
// gradient from 60 % of the colour), easing out over 1.1 s after 0.2 s.
class ProgressRing final : public QWidget {
    Q_OBJECT

public:
    ProgressRing(double progress, kit::SystemColor color, double lineWidth, double size, QWidget* parent = nullptr);
    double shown() const { return shown_.value(); }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
    kit::SystemColor color_;
    double lineWidth_;
    double size_;
    kit::AnimatedValue shown_;
    bool started_ = false;
};

// The two bell charts: HourCurveChart (24 bars around the peak hour) and MonthBarChart (12 bars with their
// initials). Both rise together from 6-point bars under a spring (0.8, 0.82) after 0.25 s.
class WrappedBellChart : public QWidget {
    Q_OBJECT

public:
    double progress() const { return progress_.value(); }
    // The bars drawn now, as the rules give them for the chart's height.
    virtual std::vector<WrappedChartBar> bars() const = 0;

protected:
    WrappedBellChart(kit::SystemColor accent, double minimumHeight, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    kit::SystemColor accent_;

private:
    kit::AnimatedValue progress_;
    bool started_ = false;
};

class HourCurveChart final : public WrappedBellChart {
    Q_OBJECT

public:
    HourCurveChart(int peakHour, kit::SystemColor accent, QWidget* parent = nullptr);
    std::vector<WrappedChartBar> bars() const override;
    QSize sizeHint() const override { return {460, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int peakHour_;
};

class MonthBarChart final : public WrappedBellChart {
    Q_OBJECT

public:
    MonthBarChart(int peakMonth, kit::SystemColor accent, QStringList initials, QWidget* parent = nullptr);
    std::vector<WrappedChartBar> bars() const override;
    QSize sizeHint() const override { return {460, 110}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int peakMonth_;
    QStringList initials_;
};

// The icons the report's apps have, shared by a deck's icon views; filled in once the workspace has answered.
class WrappedIconShelf final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const QImage* find(const QString& bundleId) const;
    void set(WrappedAppIcons icons);

Q_SIGNALS:
    void changed();

private:
    WrappedAppIcons icons_;
};

// WrappedAppIcon: the app's icon from the shelf, clipped to a rounded square; without one a tile in the app's accent
// with its initial.
class WrappedAppIcon final : public QWidget {
    Q_OBJECT

public:
    WrappedAppIcon(QString bundleId, QString displayName, double size, const WrappedIconShelf* shelf,
                   QWidget* parent = nullptr);
    bool showsIcon() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString bundleId_;
    QString displayName_;
    double size_;
    const WrappedIconShelf* shelf_;
};

// LeaderboardRow: rank, icon, name over a bar growing to `fraction` of its track, and the energy label.
class LeaderboardRow final : public QWidget {
    Q_OBJECT

public:
    LeaderboardRow(int rank, WrappedReport::AppSummary app, double fraction, QString energyLabel,
                   const WrappedIconShelf* shelf, QWidget* parent = nullptr);
    double grown() const { return grown_.value(); }
    // The bar's width now, on the track the row lays out.
    double barWidth() const;
    double trackWidth() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF trackRect() const;

    int rank_;
    WrappedReport::AppSummary app_;
    double fraction_;
    QString energyLabel_;
    kit::AnimatedValue grown_;
    bool started_ = false;
};

} // namespace report
