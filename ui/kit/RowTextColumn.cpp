#include "ui/kit/RowTextColumn.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace kit {

RowTextColumn::RowTextColumn(int spacing, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rowTexts"));
    lines_ = new QVBoxLayout(this);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(spacing);
}

void RowTextColumn::addText(QLabel* label, bool wraps)
{
    // At the top of its box, should a layout ever hand it more height than its text needs.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    if (wraps) {
        // Preferred, not Minimum: the label's minimum height is then one line, and its height for its width (which
        // the layouts ask once the width is known) decides the rest. The policy comes first: setWordWrap marks it
        // height-for-width, and a policy set afterwards would drop that mark.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        label->setWordWrap(true);
    }
    // The layout adopts a label made elsewhere; a plain setParent would leave it hidden, and so out of every
    // size the layouts compute, until the column is shown.
    lines_->addWidget(label);
}

void RowTextColumn::addLine(QLayout* line)
{
    lines_->addLayout(line);
}

void RowTextColumn::placeIn(QBoxLayout* row, Qt::Alignment vertical)
{
    // Only a vertical alignment: the column keeps the full width the row gives it.
    row->addWidget(this, 1, vertical & Qt::AlignVertical_Mask);
}

} // namespace kit
