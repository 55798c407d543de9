/*
 * Builds the column that the battery detail blocks share and decides when a block draws again. A
 * block fills the column with its title row and labels, and its render() puts the current values
 * into them. That method is reached by three routes: the callback given to WhileShown, a service
 * change connected through that same helper, and a palette change, which calls it directly.
 */
#include "ui/dropdown/battery/DetailBlock.h"

#include "battery/BatteryService.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace battery;

namespace dropdownbattery {

DetailBlock::DetailBlock(BatteryService& battery, QWidget* parent) : QWidget(parent), battery_(battery)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // render() has no implementation yet while this constructor runs, so it is passed on inside
    // lambdas instead of being called here; the subclass must have created its labels before the
    // first call arrives.
    auto* whileShown = new WhileShown(this, [this] { render(); });
    whileShown->connect(&battery_, &BatteryService::changed, [this] { render(); });
}

void DetailBlock::addTitleRow(SymbolGlyph* icon, const QString& title, InfoButton* info)
{
    auto* row = new QHBoxLayout;
    // The platform's default spacing between the items of a row.
    row->setSpacing(8);
    icon->setObjectName(QStringLiteral("statusIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* heading = systemColorLabel(title, systemFont(14, FontWeight::semibold), SystemColor::label, this);
    heading->setObjectName(QStringLiteral("title"));
    row->addWidget(heading, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(info, 0, Qt::AlignVCenter);
    column_->addLayout(row);
}

QLabel* DetailBlock::makeLabel(const char* objectName, const QFont& font)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColor(label, systemColor(SystemColor::label, colorSchemeOf(this)));
    return label;
}

QColor DetailBlock::secondaryTextColor(double lightOpacity) const
{
    const ColorScheme scheme = colorSchemeOf(this);
    return scheme == ColorScheme::light ? withOpacity(systemColor(SystemColor::label, scheme), lightOpacity)
                                        : systemColor(SystemColor::secondaryLabel, scheme);
}

void DetailBlock::setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    // A render may ask for the colour the label already has; leaving early spares the label a
    // palette event and a repaint.
    if (palette.color(QPalette::WindowText) == color) return;
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void DetailBlock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are resolved for one appearance when they are set, so a palette change has to set
    // them anew.
    if (event->type() == QEvent::PaletteChange) render();
}

} // namespace dropdownbattery
