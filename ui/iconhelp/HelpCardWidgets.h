#pragma once

#include "ui/iconhelp/MenuBarIconHelpCard.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace iconhelp {

// The small drawn pieces the help card is laid out from. Each draws itself in the colours it is given, so
// the card looks the same whatever the application's palette.

// Text that wraps to as many lines as it needs at the width it gets, with extra points between lines.
class WrappedText final : public QWidget {
    Q_OBJECT
public:
    WrappedText(QString text, QFont font, QColor color, double lineSpacing = 0, Qt::Alignment alignment = Qt::AlignLeft,
                QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The distance from the top to the first line's centre, for aligning a symbol with it.
    double firstLineCentre() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out at `width`; answers its height.
    double layoutHeight(double width, QPainter* painter = nullptr) const;

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_;
    Qt::Alignment alignment_;
};

// A system symbol at its natural size, optionally in a column of fixed width.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(kit::SymbolName name, kit::SymbolStyle style, double columnWidth = 0, QWidget* parent = nullptr);
    // Moves the symbol down so that its centre meets the centre of the first line of `text`.
    void alignToFirstLineOf(const WrappedText* text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolName name_;
    kit::SymbolStyle style_;
    double columnWidth_;
    double topOffset_ = 0;
};

// A push button as the system draws it in the dark appearance: bordered (a translucent light fill) or
// bordered prominent (filled in the tint, white text); a symbol and a title 5 points apart.
class HelpCardButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { regular, small };

    HelpCardButton(MenuBarIconHelpButton content, QColor tint, Size size, QWidget* parent = nullptr);

    const MenuBarIconHelpButton& content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    double symbolSize() const;
    double labelWidth() const;

    MenuBarIconHelpButton content_;
    QColor tint_;
    Size size_;
};

// A text-only button without a frame.
class PlainTextButton final : public QAbstractButton {
    Q_OBJECT
public:
    PlainTextButton(const QString& title, QFont font, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor color_;
};

// The application's icon, resizable with high-quality interpolation, in a square of `side` points.
class ApplicationIconView final : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationIconView(double side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace iconhelp
