#pragma once

#include "ui/kit/Animation.h"

#include <QtWidgets/QWidget>

class QAbstractButton;
class QLabel;

namespace devicespage {

// One question of the Devices page's troubleshooting card: the question line, clickable across its whole padded
// area, with a chevron that turns half a turn while the answer shows; the answer, read as inline markdown (links,
// emphasis) with its line breaks and bullets as written, below it while expanded. Starts collapsed; pressing the line
// toggles it, the chevron turning over 0.2 s ease-in-out. The question is shown as typed. Main thread only.
class FAQRow final : public QWidget {
    Q_OBJECT
public:
    // Both texts already translated.
    FAQRow(const QString& question, const QString& answer, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void toggle();

    QAbstractButton* questionButton() const { return question_; }
    QLabel* answerLabel() const { return answer_; }
    // The chevron's turn: 0 collapsed, 1 expanded (half a turn).
    double chevronTurn() const { return turn_.value(); }

Q_SIGNALS:
    // A link in the answer was clicked.
    void linkActivated(const QString& link);

private:
    bool expanded_ = false;
    QAbstractButton* question_ = nullptr;
    QLabel* answer_ = nullptr;
    kit::AnimatedValue turn_{this};
};

} // namespace devicespage
