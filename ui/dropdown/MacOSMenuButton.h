#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace dropdown {

// The colours of a menu row's text and chevron in one appearance (the icon has the caller's colour).
struct MacOSMenuButtonColors {
    QColor title;
    QColor subtitle;
    QColor chevron;

    friend bool operator==(const MacOSMenuButtonColors&, const MacOSMenuButtonColors&) = default;
};
MacOSMenuButtonColors macOSMenuButtonColors(kit::ColorScheme scheme);

// The menu-style row of the dropdown: a symbol in an 18-point frame, the title with an optional second line (which
// wraps onto more lines where the row is too narrow for it, the row growing to fit: heightForWidth), and
// an optional trailing chevron, 12 points apart, padded 12 points at the sides and 10 above and below. The whole
// row, empty space included, is the button; it draws no background and no hover highlight, as the panel's command
// rows do. Texts are shown as given (the caller localizes them). Main thread.
class MacOSMenuButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 10;
    static constexpr int kSpacing = 12;
    static constexpr int kIconFrame = 18;
    static constexpr int kTextSpacing = 1;

    // `action` runs once per click, on the main thread; an empty one does nothing.
    MacOSMenuButton(kit::SymbolName icon, QString title, std::optional<QString> subtitle, kit::DynamicColor iconColor,
                    bool showChevron, std::function<void()> action, QWidget* parent = nullptr);

    const kit::SymbolName& icon() const { return icon_; }
    const QString& title() const { return title_; }
    const std::optional<QString>& subtitle() const { return subtitle_; }
    const kit::DynamicColor& iconColor() const { return iconColor_; }
    bool showsChevron() const { return showChevron_; }

    // Where the parts sit in the row's own coordinates (the text block is the title and subtitle together).
    QRectF iconFrame() const;
    QRectF titleFrame() const;
    std::optional<QRectF> subtitleFrame() const;
    std::optional<QRectF> chevronFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The title's and subtitle's column in a row `rowWidth` wide, and their height together there.
    qreal textColumnWidth(qreal rowWidth) const;
    qreal textBlockHeight(qreal rowWidth) const;
    qreal subtitleHeight(qreal columnWidth) const;
    qreal rowHeight(qreal textBlock) const;
    QSizeF chevronSize() const;

    kit::SymbolName icon_;
    QString title_;
    std::optional<QString> subtitle_;
    kit::DynamicColor iconColor_;
    bool showChevron_;
    std::function<void()> action_;
};

} // namespace dropdown
