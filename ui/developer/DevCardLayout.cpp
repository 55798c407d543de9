/*
 * Small builders that the developer cards share, plus the routine that empties a layout for a
 * rebuild. The builders return widgets that already have a Qt parent, so the caller places them in
 * a layout but doesn't delete them. Colours are looked up for the parent's scheme at the moment of
 * the call.
 */
#include "ui/developer/DevCardLayout.h"

#include "ui/developer/DevSectionCard.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace kit;

namespace developer {

namespace devcardlayout {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setContentsMargins(0, 1, 0, 1);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, systemColor(SystemColor::separator, colorSchemeOf(parent)));
    line->setPalette(p);
    return line;
}

void clearLayout(QLayout* layout)
{
    // takeAt hands over ownership of the item but not of its widget, so both are disposed of
    // separately; taking index 0 until null avoids shifting indexes.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred deletion lets a widget survive until control returns to the event loop, even if
        // its own signal led to the clearing.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        // A nested layout is its own item, so its contents are cleared first and the delete below
        // then frees the layout itself.
        if (QLayout* child = item->layout()) clearLayout(child);
        delete item;
    }
}

SwitchRow switchRow(const QString& label, SystemColor tint, QWidget* parent, const char* name)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* toggle = new SettingsSwitch(systemColor(tint, colorSchemeOf(parent)), SettingsSwitch::Size::mini, row);
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setText(label);
    line->addWidget(toggle);
    auto* text = new DevLabel(label, systemFont(10), SystemColor::label, row);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return {row, toggle};
}

ModernSlider* miniSlider(int maximum, SystemColor accent, QWidget* parent, const char* name,
                         ModernSlider::Binding binding)
{
    auto* slider = new ModernSlider(std::move(binding), 0, maximum, 1, accent, parent);
    slider->setObjectName(QString::fromLatin1(name));
    return slider;
}

QWidget* hbox(QWidget* parent, int spacing, std::initializer_list<QWidget*> widgets, bool stretch)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        // Moves ownership to the row, so callers may pass widgets made without a parent.
        widget->setParent(row);
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(true);
        line->addWidget(widget);
    }
    if (stretch) line->addStretch(1);
    return row;
}

} // namespace devcardlayout

} // namespace developer
