#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QWidget>

namespace kit {
class SymbolGlyph;
} // namespace kit

namespace onboarding {

// A text of at most `maxLines` lines that first shrinks, down to `minimumScale` of its size, to fit them, and is cut
// after the last line only then. Its height follows its text (height for width); never clipped.
class FittingText final : public QWidget {
    Q_OBJECT

public:
    FittingText(QString text, QFont font, kit::SystemColor color, int maxLines, double minimumScale,
                QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The font the text is drawn in at `width`: the given one, or a smaller one that fits maxLines.
    QFont fittedFont(double width) const;
    // Lines the text takes at `width` in `font`.
    int lineCount(const QFont& font, double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    kit::SystemColor color_;
    int maxLines_;
    double minimumScale_;
};

// A row of the onboarding actions card: a symbol in its colour in a 24 pt frame, a title (subheadline semibold, two
// lines, shrinking to 0.8) over a subtitle (caption, secondary, two lines, shrinking to 0.85), and a control at the
// trailing end drawn in the secondary colour. The caller passes the texts as shown (localized).
class OnboardingActionRow final : public QWidget {
    Q_OBJECT

public:
    // Takes `control` (may be null) as its child.
    OnboardingActionRow(kit::SymbolName icon, kit::SystemColor iconColor, const QString& title, const QString& subtitle,
                        QWidget* control, QWidget* parent = nullptr);

    FittingText* title() const { return title_; }
    FittingText* subtitle() const { return subtitle_; }
    QWidget* control() const { return control_; }
    kit::SymbolGlyph* icon() const { return icon_; }

private:
    kit::SymbolGlyph* icon_ = nullptr;
    FittingText* title_ = nullptr;
    FittingText* subtitle_ = nullptr;
    QWidget* control_ = nullptr;
};

} // namespace onboarding
