/*
 * Lays out one numbered instruction as a fixed-size badge beside a wrapping text. Everything is
 * done in the constructor; the accessors only hand out what it made.
 */
#include "ui/settings/AccessibilityStepRow.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace kit;
using namespace foundation;

namespace settings {

AccessibilityStepRow::AccessibilityStepRow(int number, const QString& text, QWidget* parent)
    : QWidget(parent), number_(number)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);

    badge_ = new QLabel(formatLocalized(localized(QStringLiteral("%lld"), "Accessibility setup step number"), {number}),
                        this);
    badge_->setObjectName(QStringLiteral("stepBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    // Half of 18 is the style sheet's border radius of 9px, which makes the square a circle;
    // change the two together.
    badge_->setFixedSize(18, 18);
    badge_->setFont(systemFont(10, FontWeight::bold, FontDesign::rounded));
    // A style sheet takes literal channel values, so the colour is resolved here and passed as
    // three integers and a fractional alpha.
    const QColor fill = withOpacity(secondary, 0.35);
    badge_->setStyleSheet(
        QStringLiteral("QLabel { color: white; border-radius: 9px; background: rgba(%1, %2, %3, %4); }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alphaF()));
    line->addWidget(badge_, 0, Qt::AlignTop);

    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("stepText"));
    // Plain text, so a character such as < in a translation is shown as written and not read as
    // markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(systemFont(12));
    setTextSystemColor(text_, SystemColor::secondaryLabel);
    line->addWidget(text_, 1, Qt::AlignTop);
}

} // namespace settings
