/*
 * Shows a labelled pop-up of icon styles and keeps value_ in step with its selection. Each item
 * carries its style as an int in the item data, and lookups go through that data, not the row
 * position. A user's choice arrives by the button's activated signal, updates value_ and is then
 * announced, while the owner's change comes through setValue. Item texts are filled in apart from
 * the items, so a language change rewrites them and leaves the selection alone.
 */
#include "ui/menubar/MenuBarIconPicker.h"

#include "foundation/Localized.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace kit;
using namespace foundation;

namespace menubar {

namespace {

constexpr qreal kCornerRadius = 12;

} // namespace

MenuBarIconPicker::MenuBarIconPicker(MenuBarIconType value, QWidget* parent) : QWidget(parent), value_(value)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("pickerLabel"));
    row->addWidget(label);
    row->addStretch(1);
    combo_ = new PopUpButton(this);
    combo_->setObjectName(QStringLiteral("iconTypeMenu"));
    for (const MenuBarIconType type : allMenuBarIconTypes())
        combo_->addItem(QString(), static_cast<int>(type));
    row->addWidget(combo_);
    // Has to follow the loop and the label's creation: the items were added with empty texts, and
    // the label is found among the children by its object name.
    retranslate();
    combo_->setCurrentIndex(combo_->findData(static_cast<int>(value_)));
    connect(combo_, &PopUpButton::activated, this, [this](int index) {
        const auto chosen = static_cast<MenuBarIconType>(combo_->itemData(index).toInt());
        if (chosen == value_) return;
        value_ = chosen;
        Q_EMIT valueChanged(value_);
    });
}

void MenuBarIconPicker::setValue(MenuBarIconType value)
{
    if (value == value_) return;
    // Set before the index moves, so that the activated handler, if it ran now, would find no
    // difference and emit nothing.
    value_ = value;
    combo_->setCurrentIndex(combo_->findData(static_cast<int>(value_)));
}

void MenuBarIconPicker::retranslate()
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("pickerLabel")))
        label->setText(localized(QStringLiteral("Appearance"), "Menu bar icon style picker label"));
    for (int i = 0; i < combo_->count(); ++i) {
        const auto type = static_cast<MenuBarIconType>(combo_->itemData(i).toInt());
        combo_->setItemText(i, displayName(type));
        // The menu shows each style's description on a second line.
        combo_->setItemDescription(i, description(type));
    }
}

void MenuBarIconPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = systemColor(SystemColor::label, colorSchemeOf(this));
    // The half-unit inset keeps the 1-wide outline inside the widget: at width 200 the path runs
    // from 0.5 to 199.5 and the stroke covers 0 to 200.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, kCornerRadius);
    painter.fillPath(shape, withOpacity(primary, 0.1));
    painter.setPen(QPen(withOpacity(primary, 0.2), 1));
    painter.drawPath(shape);
}

void MenuBarIconPicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace menubar
