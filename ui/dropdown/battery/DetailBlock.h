#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtWidgets/QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
namespace battery {
class BatteryService;
} // namespace battery
namespace kit {
class SymbolGlyph;
} // namespace kit

namespace dropdownbattery {

class InfoButton;

// What the four detail blocks of the dropdown's battery section share: each observes the battery service and draws
// again from its current values on every change it publishes and on every change of appearance, keeping nothing
// derived in between. A block is a column, leading-aligned, 8 points between its rows. Main thread only; the service
// must outlive the block.
class DetailBlock : public QWidget {
    Q_OBJECT

public:
    // Draws the block from the service's values now.
    virtual void render() = 0;

protected:
    DetailBlock(battery::BatteryService& battery, QWidget* parent);

    // The title row: the status symbol, the title (14 points, semibold, primary), flexible space and the info button.
    void addTitleRow(kit::SymbolGlyph* icon, const QString& title, InfoButton* info);
    QBoxLayout* column() const { return column_; }

    // A plain-text label with an object name.
    QLabel* makeLabel(const char* objectName, const QFont& font);
    // The secondary texts' colour: the primary colour at `lightOpacity` in light appearance, the secondary colour
    // in dark.
    QColor secondaryTextColor(double lightOpacity) const;
    static void setLabelColor(QLabel* label, const QColor& color);

    void changeEvent(QEvent* event) override;

    battery::BatteryService& battery_;

private:
    QBoxLayout* column_ = nullptr;
};

} // namespace dropdownbattery
