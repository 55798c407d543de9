#pragma once

#include "ui/tutorial/TutorialEnvironment.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QLabel;

namespace tutorial {

// Why the application's icon may be missing from a crowded menu bar and how to make room: a header with
// "menubar.rectangle", a line on the hiding, and three captions, the last with a link to a menu-bar manager app.
// 300 points wide, in the application's language and locale.
//
// The link's target is a constant of the program, put into the translated text in place of "%@": a translation
// chooses the words around the link but not where it leads, and a click opens only that one address. Any other
// link a translation might carry is logged and ignored. Main thread only.
class MenuBarHelpPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    // The menu-bar manager app's public project page.
    static constexpr const char* kMenuBarManagerUrl = "https://github.com/jordanbaird/Ice";

    explicit MenuBarHelpPopover(const TutorialEnvironment& env, QWidget* parent = nullptr);

    // True for the one address the popover opens.
    static bool isAllowedLink(const QUrl& url);
    // Opens `link` through the environment when it is allowed; false (and a log line) otherwise.
    bool openLink(const QString& link);

    QLabel* managerLabel() const { return managerLabel_; }

private:
    TutorialEnvironment env_;
    QLabel* managerLabel_ = nullptr;
};

} // namespace tutorial
