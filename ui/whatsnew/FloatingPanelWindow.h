#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

#include <optional>

namespace whatsnew {

// The windows of the release notes and the feedback form: a titled window whose title bar is transparent and hidden,
// so the content fills it and only the window controls show over it (close only: neither resizable nor
// miniaturisable), floating above ordinary windows (stays on top), movable by its background, at the content's fixed
// size. It says when it closes, however it was closed. Main thread.
class FloatingPanelWindow : public QWidget {
    Q_OBJECT
public:
    // Takes `content` as its child and its size; `title` names the window without being drawn.
    FloatingPanelWindow(QWidget* content, const QString& title, bool translucent = false);

    QWidget* content() const { return content_; }
    // Centres the window on the primary screen's available area, then shows, raises and activates it.
    void present();

Q_SIGNALS:
    // Just before the window closes: the title bar's button, close() from the owner, or the system.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* content_;
    std::optional<QPoint> dragOffset_;
};

} // namespace whatsnew
