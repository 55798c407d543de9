#pragma once

#include "ui/settings/AckLibrary.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QScrollArea;
namespace kit {
class PushButton;
} // namespace kit

namespace settings {

// The acknowledgements sheet, 460 × 540 points: a header with the title and a close symbol, a scrolling middle
// (introduction, one row per library, the two licence texts, a closing note) and a footer whose "Done" is the
// default button. The sheet holds no state and changes nothing: a library row or a licence link opens its address
// (one that does not parse does nothing, and the sheet stays open); the close symbol, "Done" and Return call
// onDismiss. Main thread only.
class AcknowledgementsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 540;

    struct Actions {
        std::function<void()> onDismiss;
        // Opens an address in the default browser; empty opens nothing.
        std::function<void(const QUrl&)> openURL;
    };

    explicit AcknowledgementsView(Actions actions, std::vector<AckLibrary> libraries = defaultAckLibraries(),
                                  QWidget* parent = nullptr);

    const std::vector<AckLibrary>& libraries() const { return libraries_; }
    // The rows in order, keyed by the library's name in their objectName ("ackLibrary.<name>").
    std::vector<QAbstractButton*> libraryRows() const;
    std::vector<QAbstractButton*> licenseLinks() const;
    QAbstractButton* closeButton() const { return close_; }
    kit::PushButton* doneButton() const { return done_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void open(const QString& address) const;

    Actions actions_;
    std::vector<AckLibrary> libraries_;
    QAbstractButton* close_ = nullptr;
    kit::PushButton* done_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace settings
