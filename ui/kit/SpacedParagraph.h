#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

class QTextLayout;

namespace kit {

// A wrapping paragraph with extra space between its lines, which QLabel cannot set; as tall as its width needs
// (height for width). Its text is also its accessible name.
class SpacedParagraph final : public QWidget {
public:
    // lineSpacing: points added between lines, on top of the font's own leading.
    SpacedParagraph(QString text, const QFont& font, DynamicColor color, qreal lineSpacing, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // Layouts that honour heightForWidth give the real height; this only keeps the paragraph from collapsing.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kPreferredWidth = 340;
    static constexpr int kMinimumWidth = 120;

    qreal lay(QTextLayout& layout, int width) const;

    QString text_;
    DynamicColor color_;
    qreal lineSpacing_;
};

} // namespace kit
