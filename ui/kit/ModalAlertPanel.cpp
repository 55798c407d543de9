#include "ui/kit/ModalAlertPanel.h"

#include "ui/kit/PushButton.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace foundation;

namespace kit {

namespace {

bool canAsk(const ModalAlert& alert)
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !alert.buttons.isEmpty();
}

void bringForward(QWidget& box)
{
    // A menu-bar application is rarely the active one when the user clicks into it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
}

// An alert with an accessory secure field, laid out as the Mac's alert panel: icon, bold title, informative text,
// the field, then the buttons at the trailing edge with the default one last on the right.
ModalAlertAnswer runWithSecureField(const ModalAlert& alert)
{
    QDialog box;
    box.setWindowTitle(QStringLiteral("Ambrel"));
    auto* columns = new QHBoxLayout(&box);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    auto* icon = new QLabel(&box);
    const QStyle::StandardPixmap pixmap =
        alert.style == ModalAlert::Style::warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(box.style()->standardIcon(pixmap).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    columns->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* title = new QLabel(alert.title, &box);
    title->setFont(systemFont(13, FontWeight::bold));
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    if (!alert.message.isEmpty()) {
        auto* message = new QLabel(alert.message, &box);
        message->setFont(systemFont(11));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        column->addWidget(message);
    }
    auto* field = new QLineEdit(&box);
    field->setObjectName(QStringLiteral("alertSecureField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(*alert.secureFieldPlaceholder);
    field->setFixedSize(200, 24);
    column->addWidget(field);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    int pressed = -1;
    // Shown right to left, so the first (default) button stands at the trailing edge.
    for (qsizetype i = alert.buttons.size() - 1; i >= 0; --i) {
        auto* button = new PushButton(alert.buttons[i],
                                      i == 0 ? PushButton::Style::borderedProminent : PushButton::Style::bordered,
                                      ControlSize::regular, &box);
        if (i == 0) button->setDefault(true);
        QObject::connect(button, &QAbstractButton::clicked, &box, [&box, &pressed, index = int(i)] {
            pressed = index;
            box.done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
        });
        buttonRow->addWidget(button);
    }
    column->addSpacing(6);
    column->addLayout(buttonRow);
    columns->addLayout(column, 1);
    box.setMinimumWidth(360);

    bringForward(box);
    field->setFocus();
    // Escape (QDialog's reject) counts as the last button, as the alert's escape button.
    if (box.exec() == QDialog::Rejected && pressed < 0 && alert.buttons.size() > 1)
        pressed = static_cast<int>(alert.buttons.size() - 1);
    return ModalAlertAnswer{pressed, field->text()};
}

} // namespace

int runModalAlert(const ModalAlert& alert)
{
    return runModalAlertPanel(alert).button;
}

ModalAlertAnswer runModalAlertPanel(const ModalAlert& alert)
{
    if (!canAsk(alert)) return {};
    if (alert.secureFieldPlaceholder) return runWithSecureField(alert);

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
    bringForward(box);
    box.exec();

    const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return ModalAlertAnswer{pressed == buttons.end() ? -1 : static_cast<int>(pressed - buttons.begin()), QString()};
}

} // namespace kit
