#pragma once

#include "ui/kit/Animation.h"
#include "ui/whatsnew/WhatsNewModel.h"

#include <QtCore/QLocale>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QGraphicsOpacityEffect;
namespace kit {
class FoldingBox;
} // namespace kit

namespace whatsnew {

// The release date as a card shows it: the locale's medium date, no time.
QString changelogDateText(const QDateTime& releaseDate, const QLocale& locale);

// The header of a card: the version capsule (green for the latest), the version and date, the "Latest" badge and a
// chevron that turns down while the card is open, over a faint fill while open. A click toggles the card.
class VersionCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    VersionCardHeader(const WhatsNewVersion& version, bool isLatest, bool expanded, const QLocale& locale,
                      QWidget* parent = nullptr);

    // 0 collapsed … 1 open: the chevron's quarter turn and the fill's 3 %.
    double openAmount() const { return open_.value(); }
    void setOpen(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString version_;
    QString date_;
    bool isLatest_;
    kit::AnimatedValue open_;
};

// One release of the history: its header and, while open, one row per visible item, each with an icon tile coloured by
// its place in the list (changelogAccentColor). Only the first card of a list is the latest and starts open; cards
// open and close independently, with a 0.25 s ease-in-out.
class VersionCard : public QWidget {
    Q_OBJECT
public:
    VersionCard(const WhatsNewVersion& version, bool isLatest, bool startsExpanded, const QLocale& locale,
                QWidget* parent = nullptr);

    bool isLatest() const { return isLatest_; }
    bool isExpanded() const { return expanded_; }
    void toggle();
    VersionCardHeader* header() const { return header_; }

private:
    bool isLatest_;
    bool expanded_;
    VersionCardHeader* header_ = nullptr;
    kit::FoldingBox* notes_ = nullptr;
};

// The history window's content, 520 × 640: the application's icon, "Release Notes" and a close button, a divider,
// then one VersionCard per release, newest first, with dividers between. The header and the list fade in over 0.4 s
// when first shown. The close button calls onDismiss and nothing else.
class ChangelogHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 640;

    // locale: the language in effect when the window opened, for the dates.
    ChangelogHistoryView(std::function<void()> onDismiss, const std::vector<WhatsNewVersion>& versions,
                         const QLocale& locale, QWidget* parent = nullptr);

    double animationProgress() const { return progress_.value(); }
    std::vector<VersionCard*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> onDismiss_;
    kit::AnimatedValue progress_;
    bool entered_ = false;
};

} // namespace whatsnew
