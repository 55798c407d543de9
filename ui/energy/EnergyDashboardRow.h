#pragma once

#include "ui/energy/AppIcon.h"

#include "energy/EnergyModels.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/KeptPicture.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace energyui {

// The drawn pieces of the App Usage page shared by its cards and its list. Colours are resolved from the scheme
// the widget is drawn in at every paint, so each follows a change of appearance.

// A box of a fixed size whose content a function draws, for symbols in a colour at an opacity.
class PaintedBox final : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&, kit::ColorScheme)>;
    PaintedBox(QSizeF size, Painter paint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter paint_;
};
// A symbol at its natural size in `color` at `opacity`.
PaintedBox* symbolBox(const kit::SymbolName& symbol, double pointSize, kit::FontWeight weight, kit::SystemColor color,
                      double opacity, QWidget* parent = nullptr);

// The energy sections' header: the symbol at 11 points, medium, then 6 points on the upper-case title at 10
// points, semibold, tracked 0.4; with a trailing text (10 points, secondary) at the far end when one is set.
class DashboardSectionHeader final : public QWidget {
    Q_OBJECT
public:
    struct Tint {
        kit::SystemColor color = kit::SystemColor::secondaryLabel;
        double opacity = 1;
    };
    DashboardSectionHeader(kit::SymbolName symbol, QString title, Tint symbolTint, Tint titleTint,
                           QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& trailingText() const { return trailing_; }
    void setTrailingText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolName symbol_;
    QString title_;
    QString trailing_;
    Tint symbolTint_;
    Tint titleTint_;
};

// A line chart of one app's energy over the window, scaled to its own smallest and largest value and coloured by
// its largest (energydashboard::sparklinePoints, sparklineColor): the line at 1.5 points, the area under it at 15 %.
class Sparkline final : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(std::vector<double> values, QWidget* parent = nullptr);
    const std::vector<double>& values() const { return values_; }
    void setValues(std::vector<double> values);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintLine(QPainter& painter) const;

    std::vector<double> values_;
    // The drawn line, kept until its values, size or colours change: the list is repainted whenever the page relays
    // out or scrolls, and the antialiased area is the costliest part of a row to draw.
    kit::KeptPicture picture_;
};

// One row of the TOP ENERGY CONSUMERS list: icon, name over bundle identifier, the sparkline, the share over "of
// total", a chevron; a divider under it from 56 points in, unless it is the last. A click opens the app.
class EnergyDashboardRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit EnergyDashboardRow(energy::EnergyAppAggregate row, QWidget* parent = nullptr);
    const energy::EnergyAppAggregate& row() const { return row_; }
    // Shows another app (or new figures), so a reload reuses the rows it has.
    void setRow(energy::EnergyAppAggregate row);
    Sparkline* sparkline() const { return sparkline_; }
    void setShowsDivider(bool shows);
    bool showsDivider() const { return divider_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the sparkline goes: the width left between the texts and the share column.
    QRect sparklineRect() const;

    energy::EnergyAppAggregate row_;
    Sparkline* sparkline_ = nullptr;
    bool divider_ = false;
};

} // namespace energyui
