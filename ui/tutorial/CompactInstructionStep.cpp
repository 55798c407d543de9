/*
 * Lays out one tutorial step as a row: a painted number badge, then a wrapping Markdown label that
 * takes the remaining width. The constructor builds everything once, and the number and text are
 * not changed afterwards.
 */
#include "ui/tutorial/CompactInstructionStep.h"

#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/tutorial/TutorialText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace tutorial {

namespace {

// Looks its accent colour up at each paint from the scheme in force, while the instruction's
// colour is fixed to the dark scheme when the step is built.
class NumberBadge final : public QWidget {
public:
    NumberBadge(QString number, QWidget* parent) : QWidget(parent), number_(std::move(number))
    {
        setObjectName(QStringLiteral("badge"));
        setFixedSize(CompactInstructionStep::kBadgeSide, CompactInstructionStep::kBadgeSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::controlAccent, colorSchemeOf(this)));
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(systemFont(11, FontWeight::bold));
        // The circle was filled with no pen; without a new one the number would not be drawn.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(rect()), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

} // namespace

CompactInstructionStep::CompactInstructionStep(QString number, QString text, QWidget* parent)
    : QWidget(parent), number_(std::move(number)), text_(std::move(text))
{
    setObjectName(QStringLiteral("CompactInstructionStep"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Reads the member, as the parameter of the same meaning has already been moved from.
    badge_ = new NumberBadge(number_, this);
    row->addWidget(badge_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    // The top margin lowers the first text line by 2 points against the badge, which is aligned to
    // the top of the row.
    column->setContentsMargins(0, 2, 0, 0);
    instruction_ = markdownLabel(text_, textStyleFont(TextStyle::caption1),
                                 systemColor(SystemColor::label, ColorScheme::dark), this);
    instruction_->setObjectName(QStringLiteral("instruction"));
    // A step has no link of its own; a translated one is shown as text.
    instruction_->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(instruction_);
    row->addLayout(column, 1);
}

} // namespace tutorial
