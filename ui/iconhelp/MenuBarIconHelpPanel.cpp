/*
 * Handles what the panel does as a top-level window around a content widget that it sizes but
 * doesn't look into. Key presses look for buttons in the content, a left-button drag moves the
 * window, and a close ends in the closing() signal.
 */
#include "ui/iconhelp/MenuBarIconHelpPanel.h"

#include "ui/iconhelp/HelpCardWidgets.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace iconhelp {

MenuBarIconHelpPanel::MenuBarIconHelpPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content)
{
    setObjectName(QStringLiteral("menuBarIconHelpPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A close hides the panel but leaves the object alive, so its owner decides when it is
    // deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    // setParent() hides a widget, so the content has to be shown again.
    content_->show();
}

void MenuBarIconHelpPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    Q_EMIT closing();
}

void MenuBarIconHelpPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Buttons of replaced content that still await deletion are hidden, and isVisible() skips
        // them.
        for (HelpCardButton* button : findChildren<HelpCardButton*>()) {
            if (button->content().isDefault && button->isVisible()) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void MenuBarIconHelpPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // With a press at (500, 300) and the frame at (400, 250) the offset is (100, 50); moving to
    // (520, 310) then puts the frame at (420, 260).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MenuBarIconHelpPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - dragOffset_);
}

void MenuBarIconHelpPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
}

} // namespace iconhelp
