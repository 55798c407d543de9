#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <vector>

namespace widgetpages {

// The small controls of the widget playground that the UI kit has no counterpart for: a checkbox, a segmented
// control and a column of radio buttons, drawn in the manner of the Mac's and in the scheme their window shows.

// A checkbox with its title: a 14 pt rounded box, filled with the accent colour and a check mark when on.
class PlaygroundCheckbox final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlaygroundCheckbox(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One choice of several, shown as a row of segments (a segmented control) or a column of radio buttons. Emits
// activated with the index of a choice the user picks; setCurrentIndex(-1) marks none.
class PlaygroundChoice final : public QWidget {
    Q_OBJECT

public:
    enum class Style { segmented, radio };

    PlaygroundChoice(Style style, QStringList titles, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    const QStringList& titles() const { return titles_; }
    // Picks a choice as a click does.
    void activate(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF itemRect(int index) const;

    Style style_;
    QStringList titles_;
    int current_ = -1;
};

} // namespace widgetpages
