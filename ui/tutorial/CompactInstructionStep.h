#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace tutorial {

// One numbered step of the removal tutorial: a 16-point accent circle with the number verbatim (11 pt bold,
// white), then the instruction (caption, inline Markdown, wrapping over as many lines as it needs, 2
// points lower), pushed to the leading edge; the badge stays at the top of the row. Main thread only.
class CompactInstructionStep final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBadgeSide = 16;

    // number: shown as it stands; text: the instruction, already in the application's language (inline Markdown).
    CompactInstructionStep(QString number, QString text, QWidget* parent = nullptr);

    const QString& number() const { return number_; }
    const QString& text() const { return text_; }
    QLabel* instructionLabel() const { return instruction_; }
    QWidget* badge() const { return badge_; }

private:
    QString number_;
    QString text_;
    QWidget* badge_ = nullptr;
    QLabel* instruction_ = nullptr;
};

} // namespace tutorial
