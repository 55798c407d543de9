#include "ui/kit/ModalAlertPanel.h"

#include "ui/kit/PushButton.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <vector>

int runModalAlert(const ModalAlert& alert)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || alert.buttons.isEmpty()) return -1;

    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Ambrel"));
    box.setIcon(alert.style == ModalAlert::Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(alert.title);
    box.setInformativeText(alert.message);
    std::vector<PushButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // The first button is the default one: prominent, and Return presses it.
        auto* button = new PushButton(alert.buttons[i],
                                      i == 0 ? PushButton::Style::borderedProminent : PushButton::Style::bordered);
        button->setFocusPolicy(Qt::StrongFocus);
        if (i == 0) button->setDefault(true);
        box.addButton(button, i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.push_back(button);
    }
    if (buttons.size() > 1) box.setEscapeButton(buttons.back());
    // A menu-bar application is rarely the active one when the user clicks into it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();

    const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return pressed == buttons.end() ? -1 : static_cast<int>(pressed - buttons.begin());
}
