#pragma once

#include "platform/Workspace.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QLabel;
namespace kit {
class PushButton;
} // namespace kit

namespace energyui {

// What Quit would ask to quit for bundleId among the running applications, as the terminator chooses them
// (AppTerminator::matchingApps): none when nothing matches, so Quit is not offered; an empty list when the app itself
// runs; otherwise the names of the dotted parents or children that would quit instead, which the confirmation names
// (an application without a name by its bundle identifier).
std::optional<QStringList> quitOtherApps(const std::vector<platform::RunningApplication>& running,
                                         const QString& bundleId);

// The question asked before an app is quit, shared by the insight cards and the app's detail page: the title, the
// warning that unsaved work could be lost, the applications that will quit instead of the app shown (when there are
// any), then Cancel and the red Quit. It only asks: its owner shows it, hides it and acts on the two buttons. Main
// thread.
class QuitConfirmation final : public QWidget {
    Q_OBJECT

public:
    explicit QuitConfirmation(QWidget* parent = nullptr);

    // The texts for one question. With an app name they name it ("Quit Orbit?", "Quit Orbit"); without, they speak
    // of "the app".
    void setQuestion(const std::optional<QString>& appName, const QStringList& otherApps);

    kit::PushButton* cancelButton() const { return cancel_; }
    kit::PushButton* quitButton() const { return quit_; }

Q_SIGNALS:
    void cancelled();
    void confirmed();

private:
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* apps_ = nullptr;
    kit::PushButton* cancel_ = nullptr;
    kit::PushButton* quit_ = nullptr;
};

} // namespace energyui
