#include "ui/kit/ModalAlertPanel.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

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
    std::vector<QPushButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i)
        buttons.push_back(box.addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.setDefaultButton(buttons.front());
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
