#pragma once

#include "ui/power/ChargerHistoryRowRules.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

namespace powerui {

// One remembered charger-and-cable pair in the chargers card: the connector's symbol, the name with a "Now" badge
// while plugged in, the subtitle, a bar of what the pair delivers against the card's shared scale, and the watts.
// Orange bar and watts when the pair holds the Mac back, a green bar otherwise. A pure view of its inputs; the card
// attaches the rename and forget actions (the whole row takes the context-menu click). `now` is the reference of
// the relative date, so previews and tests stay fixed.
class ChargerHistoryRow final : public QWidget {
    Q_OBJECT
public:
    ChargerHistoryRow(const ChargerHistoryRowInputs& inputs, const QDateTime& now, QWidget* parent = nullptr);

    const ChargerHistoryRowInputs& inputs() const { return inputs_; }
    bool isWeak() const { return ChargerHistoryRowRules::isWeak(inputs_); }
    QString displayTitle() const { return ChargerHistoryRowRules::displayTitle(inputs_); }
    QString subtitle() const { return ChargerHistoryRowRules::subtitle(inputs_, now_); }

    // The colours in the row's current appearance, as painted.
    QColor barFillColor() const;
    QColor wattsColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChargerHistoryRowInputs inputs_;
    QDateTime now_;
};

} // namespace powerui
