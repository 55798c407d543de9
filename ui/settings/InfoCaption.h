#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace settings {

// The small caption of the settings pages and the insight cards: "info.circle" at 10 pt in the secondary colour at
// 70 % opacity, 5 pt apart from the text at 11 pt in the secondary colour at 95 % opacity, aligned on the first
// baseline. The text is shown as given (the caller has localized it) and wraps onto as many lines as it needs.
class InfoCaption : public QWidget {
    Q_OBJECT

public:
    explicit InfoCaption(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QLabel* textLabel() const { return label_; }

private:
    QLabel* label_ = nullptr;
};

} // namespace settings
