#pragma once

#include "ui/kit/ModernSlider.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <initializer_list>

class QFrame;
class QLayout;
class QWidget;
namespace kit {
class SettingsSwitch;
} // namespace kit

namespace developer {

// The rows the developer cards build their tools from.
namespace devcardlayout {

// A one-point separator line in the window's separator colour.
QFrame* divider(QWidget* parent);

// Empties a layout, deleting its widgets (later) and nested layouts: a card rebuilding a list that follows a model.
void clearLayout(QLayout* layout);

// A mini switch of the tint with its label at 10 points beside it, wrapping; the switch is named `name`.
struct SwitchRow {
    QWidget* row;
    kit::SettingsSwitch* toggle;
};
SwitchRow switchRow(const QString& label, kit::SystemColor tint, QWidget* parent, const char* name);

// The kit's slider over 0…maximum in whole steps, in an accent colour, bound to `binding`.
kit::ModernSlider* miniSlider(int maximum, kit::SystemColor accent, QWidget* parent, const char* name,
                              kit::ModernSlider::Binding binding);

// A row of the widgets, `spacing` apart, reparented to it; labels wrap so a long one never pushes the row past the
// card. With stretch, the widgets keep to the leading end.
QWidget* hbox(QWidget* parent, int spacing, std::initializer_list<QWidget*> widgets, bool stretch = false);

} // namespace devcardlayout

} // namespace developer
