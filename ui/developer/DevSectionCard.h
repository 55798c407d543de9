#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPainter;
class QVBoxLayout;

namespace developer {

// The look every developer tool sits on: a continuous rounded rectangle of radius 8 filled with the tint at 5 % and
// outlined with it at 18 %, 1 point wide.
void paintDevCardStyle(QPainter& painter, const QRectF& bounds, const QColor& tint);

// A widget drawn with the developer card style of its tint, in the window's appearance; the charging card uses it
// directly, DevSectionCard through inheritance.
class DevCardFrame : public QWidget {
    Q_OBJECT

public:
    explicit DevCardFrame(kit::SystemColor tint, QWidget* parent = nullptr);
    kit::SystemColor tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    kit::SystemColor tint_;
};

// A symbol at a point size and weight in a system colour, centred in a fixed frame; `gradient` fills it with the
// colour's standard gradient.
class DevSymbolView final : public QWidget {
public:
    DevSymbolView(kit::SymbolName name, double pointSize, kit::FontWeight weight, kit::SystemColor color, QSize frame,
                  QWidget* parent = nullptr, bool gradient = false);
    // The symbol's natural size at that point size, rounded up.
    static QSize naturalFrame(const kit::SymbolName& name, double pointSize, kit::FontWeight weight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    kit::SymbolName name_;
    double pointSize_;
    kit::FontWeight weight_;
    kit::SystemColor color_;
    bool gradient_;
};

// A label whose text colour is a system colour of the window's appearance.
class DevLabel final : public QLabel {
public:
    DevLabel(const QString& text, const QFont& font, kit::SystemColor color, QWidget* parent = nullptr);
    void setColor(kit::SystemColor color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply();
    kit::SystemColor color_;
    bool applying_ = false;
};

// A developer card: a header of a 14-point symbol column in the tint's gradient, the title (as passed in, never
// looked up) and an optional trailing view; an optional wrapping subtitle; then the card's content. Padded 8 points,
// the three parts 8 apart, on the card style of its tint.
class DevSectionCard : public DevCardFrame {
    Q_OBJECT

public:
    DevSectionCard(const kit::SymbolName& icon, const QString& title, kit::SystemColor tint,
                   const std::optional<QString>& subtitle = std::nullopt, QWidget* parent = nullptr);

    // The view at the trailing end of the header (a badge); replaces an earlier one.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return trailing_; }
    // Where the card's tools go: a leading-aligned stack, 6 points apart unless its user says otherwise.
    QVBoxLayout* contentLayout() const { return content_; }
    QString title() const { return title_; }
    const kit::SymbolName& icon() const { return icon_; }

private:
    kit::SymbolName icon_;
    QString title_;
    QHBoxLayout* header_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QWidget* trailing_ = nullptr;
};

// The compact full-width button of the developer tools: the symbol in a 14-point column, the title on one line
// (elided at the tail, as passed in), leading-aligned, at the mini size; bordered, or filled with the tint when
// prominent. A press anywhere on its row runs the action, on the main thread.
class DevActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    DevActionButton(const kit::SymbolName& icon, const QString& title, kit::SystemColor tint, bool prominent,
                    std::function<void()> action, QWidget* parent = nullptr);

    const kit::SymbolName& icon() const { return icon_; }
    kit::SystemColor tint() const { return tint_; }
    // For a button whose look follows a state (the Intel layout switch).
    void setTint(kit::SystemColor tint)
    {
        tint_ = tint;
        update();
    }
    bool isProminent() const { return prominent_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    kit::SymbolName icon_;
    kit::SystemColor tint_;
    bool prominent_;
    std::function<void()> action_;
};

} // namespace developer
