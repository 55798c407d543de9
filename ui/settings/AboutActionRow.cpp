/*
 * Builds one row from leading to trailing edge: a boxed symbol, the title, a stretch and the
 * caller's control, all in the constructor.
 */
#include "ui/settings/AboutActionRow.h"

#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace kit;

namespace settings {

AboutActionRow::AboutActionRow(SymbolName icon, SystemColor iconColor, const QString& title, QWidget* control,
                               QWidget* parent)
    : QWidget(parent), control_(control)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(8);
    auto* iconBox = new QWidget(this);
    // A fixed box width keeps titles aligned from row to row, whichever symbol each one shows.
    iconBox->setFixedWidth(24);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new SymbolGlyph(std::move(icon), SymbolStyle{textStylePointSize(TextStyle::body)}, iconColor,
                                          SymbolGlyph::Fill::plain, iconBox),
                          0, Qt::AlignCenter);
    line->addWidget(iconBox);
    title_ = systemColorLabel(title, systemFont(textStylePointSize(TextStyle::subheadline), FontWeight::medium),
                              SystemColor::label, this);
    title_->setObjectName(QStringLiteral("aboutRowTitle"));
    line->addWidget(title_);
    // Takes up the spare width, which pushes the control to the trailing edge.
    line->addStretch(1);
    if (control_) {
        // Reparenting makes the row delete the control with itself; a null control leaves just the
        // symbol and title.
        control_->setParent(this);
        line->addWidget(control_);
    }
}

} // namespace settings
