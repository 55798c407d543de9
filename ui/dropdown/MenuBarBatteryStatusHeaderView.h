#pragma once

#include "platform/NotificationCenter.h"
#include "ui/dropdown/BatteryStatusHeaderRules.h"
#include "ui/kit/Card.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace kit {
class SymbolGlyph;
} // namespace kit

namespace dropdown {

struct DropdownEnvironment;
class ChargeLimitInlineFooter;

namespace batteryheader {
class DrainingLink;
class LevelBar;
class LowPowerBadge;
class PercentageLine;
} // namespace batteryheader

// Text that keeps its nominal font while it fits in `maxLines` lines, then shrinks step by step down to
// `minimumScale` of its size, and only then elides: the system's minimum scale factor.
class ShrinkingLabel : public QWidget {
    Q_OBJECT

public:
    ShrinkingLabel(const QFont& font, int maxLines, double minimumScale, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);

    // The largest scale (1 down to minimumScale) at which the text fits `width` in maxLines lines; minimumScale
    // when even that does not fit.
    double fittingScale(double width) const;

    // As high as the lines the text takes at the current width (one before the first layout). The height follows
    // the width on resize instead of through height-for-width, which nested box layouts answer at widths the label
    // never gets.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont scaledFont(double scale) const;
    // The text's lines at `font` within `width`, wrapped at word boundaries, at most maxLines (the last elided).
    QStringList layoutLines(const QFont& font, double width, bool* fits = nullptr) const;

    QFont font_;
    int maxLines_;
    double minimumScale_;
    // The height the text takes at `width`.
    int heightAt(int width) const;

    QString text_;
    QColor color_;
};

// The card at the top of the dropdown on a Mac with a battery: the percentage in its level colour, the power
// state (or "Plugged In | Draining" while the Mac loses charge on the adapter), the time left or until full, the
// Low Power badge, the level bar with quarter ticks and the charge-limit marker, and, while charge management is
// on, the charge-limit footer.
//
// Every value is derived at each render from the battery and charging services; it re-renders when either
// publishes a change, a charging setting it shows changes, or its appearance changes. Its own state is the
// pointer over "Draining"; a click there posts kExpandBatteryInfoNotification. Main thread only; the environment
// outlives it.
class MenuBarBatteryStatusHeaderView : public kit::Card {
    Q_OBJECT

public:
    static constexpr const char* kExpandBatteryInfoNotification = "ambrelExpandBatteryInfo";

    explicit MenuBarBatteryStatusHeaderView(DropdownEnvironment& env, QWidget* parent = nullptr);

    // What the last render derived.
    const batteryheader::Inputs& inputs() const { return inputs_; }
    // Present only while charge management is on.
    ChargeLimitInlineFooter* footer() const { return footer_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    DropdownEnvironment& env_;
    batteryheader::Inputs inputs_;
    batteryheader::PercentageLine* percentage_ = nullptr;
    kit::SymbolGlyph* stateSymbol_ = nullptr;
    ShrinkingLabel* stateLabel_ = nullptr;
    QWidget* drainingRow_ = nullptr;
    ShrinkingLabel* pluggedIn_ = nullptr;
    batteryheader::DrainingLink* drainingLink_ = nullptr;
    ShrinkingLabel* timeLabel_ = nullptr;
    ShrinkingLabel* timeValue_ = nullptr;
    batteryheader::LowPowerBadge* lowPowerBadge_ = nullptr;
    batteryheader::LevelBar* levelBar_ = nullptr;
    ChargeLimitInlineFooter* footer_ = nullptr;
};

} // namespace dropdown
