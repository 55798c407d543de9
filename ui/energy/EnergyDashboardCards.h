#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "ui/energy/EnergyDashboardRow.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace energyui {

// The two cards at the top of the App Usage page and their rows. Each card is redrawn from the page's state
// through its set… call and keeps nothing else.

// A rounded energy card: radius 12, filled with a tint at a low opacity and outlined 1 point wide with it, its
// content inset 14 points in a column 10 points apart, kept at the top.
class EnergyCardFrame : public QWidget {
    Q_OBJECT
public:
    struct Look {
        kit::SystemColor tint = kit::SystemColor::secondaryLabel;
        double fillOpacity = 0.06;
        double strokeOpacity = 0.14;
    };
    explicit EnergyCardFrame(Look look, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QVBoxLayout* column_ = nullptr;
};

// The rank, icon and name-over-bar cells that a RIGHT NOW row and a TOP DRAINERS row share, drawn in `cells` (the
// row less its value column): the rank in 14 points, the 22-point icon, the name (semibold for rank 1) over a
// 3-point share bar filled to `fraction` in the app's accent colour.
struct RankedAppCells {
    int rank = 1;
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath;
    double fraction = 0;
};
void paintRankedAppCells(QPainter& painter, const QRectF& cells, const RankedAppCells& app, kit::ColorScheme scheme);

// One app of the RIGHT NOW card: the shared cells and the share, 44 points wide.
class RightNowRow final : public QWidget {
    Q_OBJECT
public:
    RightNowRow(int rank, energy::LiveEnergyRow row, double maxShare, QWidget* parent = nullptr);
    int rank() const { return rank_; }
    const energy::LiveEnergyRow& row() const { return row_; }
    double barFraction() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rank_;
    energy::LiveEnergyRow row_;
    double maxShare_;
};

// One app of the TOP DRAINERS card: the shared cells and its value column (the battery cost over the share from one
// minute of cost, else the share alone), 72 points wide. A click anywhere in it opens the app.
class TopDrainerRow final : public QAbstractButton {
    Q_OBJECT
public:
    TopDrainerRow(int rank, energy::EnergyAppAggregate agg, double maxShare, QWidget* parent = nullptr);
    int rank() const { return rank_; }
    const energy::EnergyAppAggregate& agg() const { return agg_; }
    double barFraction() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rank_;
    energy::EnergyAppAggregate agg_;
    double maxShare_;
};

// RIGHT NOW: the first five rows of the sampler's last tick and how long ago it was taken; "Collecting samples…"
// before the first tick.
class RightNowCard final : public EnergyCardFrame {
    Q_OBJECT
public:
    explicit RightNowCard(QWidget* parent = nullptr);
    // Rebuilds the rows only when they differ; the header's time is set anew each call.
    void setState(const std::vector<energy::LiveEnergyRow>& liveTop, const std::optional<QDateTime>& lastSampleAt,
                  const QDateTime& now);
    std::vector<RightNowRow*> rows() const;
    DashboardSectionHeader* header() const { return header_; }
    QLabel* collecting() const { return collecting_; }

private:
    DashboardSectionHeader* header_ = nullptr;
    QLabel* collecting_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    std::vector<energy::LiveEnergyRow> shown_;
};

// The body of an energy card with nothing to show: its header in the tint and "Not enough data yet", on a neutral
// frame.
class PlaceholderCard final : public EnergyCardFrame {
    Q_OBJECT
public:
    PlaceholderCard(kit::SymbolName symbol, const QString& title, kit::SystemColor tint, QWidget* parent = nullptr);
};

// TOP DRAINERS: the first five of the window's rows with their battery cost; the placeholder while there are none.
class TopDrainersCard final : public QWidget {
    Q_OBJECT
public:
    explicit TopDrainersCard(std::function<void(const QString&)> selectApp, QWidget* parent = nullptr);
    void setState(const std::vector<energy::EnergyAppAggregate>& rows, energy::EnergyTimeWindow window);
    std::vector<TopDrainerRow*> rows() const;
    bool showsPlaceholder() const;
    DashboardSectionHeader* header() const { return header_; }

private:
    std::function<void(const QString&)> selectApp_;
    EnergyCardFrame* card_ = nullptr;
    PlaceholderCard* placeholder_ = nullptr;
    DashboardSectionHeader* header_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    std::vector<energy::EnergyAppAggregate> shown_;
};

} // namespace energyui
