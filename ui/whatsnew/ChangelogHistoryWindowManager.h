#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace foundation {
class LocalizationManager;
} // namespace foundation

namespace whatsnew {

class ChangelogHistoryView;
class FloatingPanelWindow;
class WhatsNewManager;

// The release-notes history window, opened on request (the About page's version history). Each show() closes the
// window opened before and builds a fresh one over the manager's history, 520 × 640, floating and centred, in the
// language in effect at that moment. The view's close button closes it; so does its title bar, after which the
// window is gone and the next show() opens a new one. Main thread; the references must outlive the manager.
class ChangelogHistoryWindowManager : public QObject {
    Q_OBJECT
public:
    ChangelogHistoryWindowManager(WhatsNewManager& whatsNew, foundation::LocalizationManager& localization,
                                  QObject* parent = nullptr);
    ~ChangelogHistoryWindowManager() override;

    void show();
    // What the view's close button does: closes the window and forgets it.
    void dismiss();

    FloatingPanelWindow* window() const;
    ChangelogHistoryView* view() const;

private:
    WhatsNewManager& whatsNew_;
    foundation::LocalizationManager& localization_;
    QPointer<FloatingPanelWindow> window_;
};

} // namespace whatsnew
