#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <optional>

class BatteryService;
class QLabel;
class QPushButton;
class VisualEffectView;

// The content of the menu-bar extra until the dropdown exists: a small translucent rounded panel with
// the battery percentage, its power state and a button that quits the application. Shown below the
// status item. Main thread only; the battery service must outlive it.
class MenuBarPlaceholderPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 150;
    static constexpr int kCornerRadius = 12;
    // Space between the bottom of the menu bar and the panel, in points.
    static constexpr int kGapBelowItem = 5;

    MenuBarPlaceholderPanel(BatteryService& battery, std::optional<ColorScheme> appearance, QWidget* parent = nullptr);

    // Places the panel below the status item whose frame (Qt global coordinates) is anchor, kept on the
    // anchor's screen.
    void placeBelow(const QRect& anchor);
    // The top-left corner for a panel of size below anchor inside screen.
    static QPoint positionBelow(const QRect& anchor, const QSize& size, const QRect& screen);

    // "62%", "62% · Charging" and the like.
    QString percentText() const;
    QString stateText() const;

Q_SIGNALS:
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    BatteryService& battery_;
    VisualEffectView* material_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* quit_ = nullptr;
};
