#pragma once

#include <QtWidgets/QWidget>

#include <optional>

namespace onboarding {

// The completion page's card: its content centred in a column, 16 pt in from every side, on a rounded rectangle
// (radius 12) of white at 0.06 outlined in white at 0.1. As wide as its container allows; at least `minimumHeight`
// high when one is given, else as high as its content asks.
class CompletionCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 16;
    static constexpr double kCornerRadius = 12;

    // Takes `content` as its child.
    CompletionCard(QWidget* content, std::optional<int> minimumHeight = std::nullopt, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

} // namespace onboarding
