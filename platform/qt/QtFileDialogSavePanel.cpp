/*
 * Opens a non-modal save dialog and later hands the completion the chosen path, or nullopt when it
 * is cancelled, unless the owner is gone by then.
 */
#include "platform/qt/QtFileDialogSavePanel.h"

#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>

#include <memory>
#include <utility>

namespace platform {

void QtFileDialogSavePanel::run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion)
{
    // The dialog has no parent, so WA_DeleteOnClose is what frees it. It is also the context of
    // the connection below, which ends with it.
    auto* dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.allowedExtensions.isEmpty()) {
        QStringList patterns;
        // The extensions png and jpg give the single filter "*.png *.jpg", and png becomes the
        // suffix for a name typed without one.
        for (const QString& extension : request.allowedExtensions)
            patterns << QStringLiteral("*.") + extension;
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
        dialog->setDefaultSuffix(request.allowedExtensions.front());
    }
    dialog->selectFile(request.proposedName);
    // Whichever way the dialog closes, the completion runs once.
    auto pending = std::make_shared<SavePanelCompletion>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, pending, owner = std::move(owner), extensions = request.allowedExtensions](int result) {
                         // Taken out of pending before it is called, so a second finished signal
                         // finds nothing to run.
                         SavePanelCompletion done = std::exchange(*pending, {});
                         if (!done || !owner.alive()) return;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
                             done(SavePanel::withAllowedExtension(files.front(), extensions));
                         else
                             done(std::nullopt);
                     });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

} // namespace platform
