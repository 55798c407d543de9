#pragma once

#include <QtWidgets/QWidget>

class QBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace kit {

// The texts of a settings row (a title over a subtitle, and what else a row stacks under them): lines packed from
// the top, `spacing` points apart. Placed in its row with a vertical alignment, the column takes exactly the height
// its lines need at the width it gets, so height the row has for its tile or control stays above and below the
// texts instead of opening between them.
//
// Why: a word-wrapped QLabel guesses its size hint from the text alone, as if wrapped at about twenty characters
// when it fits on one line (QLabelPrivate::sizeForWidth), and a row that takes that guess as the label's minimum
// or that lets the label grow shows a one-line subtitle centred in a box several lines tall. Here a wrapping
// label counts only by its height for the width it gets, and no line grows.
class RowTextColumn final : public QWidget {
    Q_OBJECT

public:
    explicit RowTextColumn(int spacing, QWidget* parent = nullptr);

    // Adds `label` (reparented to the column) as the next line; with `wraps` it wraps onto as many lines as the
    // width needs.
    void addText(QLabel* label, bool wraps);
    // Adds a line of several widgets (a title beside its badge, a row of buttons).
    void addLine(QLayout* line);

    // Adds the column to `row` with stretch 1 at `vertical` (Qt::AlignVCenter or Qt::AlignTop).
    void placeIn(QBoxLayout* row, Qt::Alignment vertical);

private:
    QVBoxLayout* lines_ = nullptr;
};

} // namespace kit
