#pragma once

#include <QtWidgets/QWidget>

namespace iconhelp {

// The help card's window: borderless, translucent, floating above other windows, able to take the keyboard
// (Return presses the card's default button) and movable by dragging its background. It reports its closing
// by any route through closing(). The manager owns it.
class MenuBarIconHelpPanel final : public QWidget {
    Q_OBJECT
public:
    // Takes the card's content as its only child, filling the panel.
    explicit MenuBarIconHelpPanel(QWidget* content);

    QWidget* content() const { return content_; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace iconhelp
