#include "ui/kit/OpenPanel.h"

#include <QtWidgets/QFileDialog>

#include <memory>

namespace kit {

void presentOpenPanel(const OpenPanelRequest& request, QWidget* parent, OpenPanelCompletion completion)
{
    auto* dialog = new QFileDialog(parent, request.message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    // Whichever way the panel closes, the completion runs once.
    auto pending = std::make_shared<OpenPanelCompletion>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        OpenPanelCompletion done = std::exchange(*pending, {});
        if (!done) return;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
            done(files.front());
        else
            done(std::nullopt);
    });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

} // namespace kit
