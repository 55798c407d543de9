#pragma once

#include "ui/kit/Animation.h"
#include "ui/whatsnew/WhatsNewModel.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QGraphicsOpacityEffect;
class QScrollArea;

namespace whatsnew {

// One entry of the sheet's item list: a feature row, or the divider above the items of a folded older release.
struct WhatsNewSheetRow {
    enum class Kind { item, divider };
    Kind kind = Kind::item;
    WhatsNewItem item; // for an item
    QString label;     // for a divider: the finished "Also new in <version>"
};

// The list the sheet shows: the record's visible items, then for each extra section with visible items its divider
// and those items. A section with none adds nothing, not even its divider.
std::vector<WhatsNewSheetRow> whatsNewSheetRows(const WhatsNewVersion& version);
// "Version <version>", localized.
QString whatsNewSubtitle(const QString& version);

// One item: its symbol on a 40-point tile of the accent at 16 %, the title and the wrapped description.
class WhatsNewFeatureRow : public QWidget {
    Q_OBJECT
public:
    WhatsNewFeatureRow(const WhatsNewItem& item, const QColor& accent, QWidget* parent = nullptr);
};

// A hairline, the label at its ideal size, a hairline: the heading of a folded release.
class WhatsNewSectionDivider : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewSectionDivider(const QString& label, QWidget* parent = nullptr);
};

// The sheet's green "Continue" button, as wide as it is given.
class WhatsNewContinueButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit WhatsNewContinueButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The What's New sheet: a dark panel 480 points wide and `windowHeight` tall with the application's icon, the
// record's title and "Version …", the scrolling item list and "Continue", which runs onDismiss. When it is first
// shown the header and button fade in over 0.6 s and the list 0.2 s later over 0.5 s; nothing else moves. The
// sheet records nothing. Main thread.
class WhatsNewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;

    WhatsNewView(WhatsNewVersion version, int windowHeight, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const WhatsNewVersion& version() const { return version_; }
    // The opacities the entrance animates: the header's and button's, and the list's.
    double animationProgress() const { return progress_.value(); }
    double featuresOpacity() const { return features_.value(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WhatsNewVersion version_;
    std::function<void()> onDismiss_;
    kit::AnimatedValue progress_;
    kit::AnimatedValue features_;
    QGraphicsOpacityEffect* headerOpacity_ = nullptr;
    QGraphicsOpacityEffect* buttonOpacity_ = nullptr;
    QGraphicsOpacityEffect* listOpacity_ = nullptr;
    bool entered_ = false;
};

} // namespace whatsnew
