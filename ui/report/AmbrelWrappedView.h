#pragma once

#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/report/WrappedDeckRules.h"
#include "ui/report/WrappedPieces.h"
#include "ui/report/WrappedReport.h"
#include "ui/report/WrappedTexts.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace report {

class WrappedCardFrame;

// The report's card deck: nine cards shown one at a time over a black backdrop under the window material and a glow
// of the card's tint, with nine progress segments and a close button above, a back button (from the second card
// on) and a next button ("Done" on the last card) below. Return and Left Arrow do what the two buttons do. A card
// that comes on screen is made anew, so its entrances, counts and charts play from the start; the leaving card
// fades up and away while the new one rises in, under a spring (0.5, 0.86).
//
// The deck writes nothing but the share opt-in, from the share card's switch; closing is whatever onDismiss does.
// Main thread.
class AmbrelWrappedView final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        const WrappedCardStyles* styles = nullptr;  // must outlive the deck; null: the deck keeps its own
        platform::UserDefaults* defaults = nullptr; // where the share opt-in lives; null: the switch stays off
        const WrappedIconShelf* icons = nullptr;    // the apps' icons; null: fallback tiles
        QLocale locale;                             // numbers, month names and durations
    };

    AmbrelWrappedView(WrappedReport report, std::function<void()> onDismiss, Context context,
                      QWidget* parent = nullptr);
    ~AmbrelWrappedView() override;

    const WrappedReport& report() const { return report_; }
    const QLocale& locale() const { return context_.locale; }
    int step() const { return state_.step(); }
    WrappedCard card() const { return state_.card(); }
    // The card frame on screen (the entering one during a transition).
    QWidget* currentCardFrame() const;
    // The segments' fill opacity as drawn now.
    double segmentOpacity(int index) const;
    // The tint of the card on screen, as the glow, outline and next capsule end up.
    QColor tint() const;

    // The next button and Return; the back button and Left Arrow.
    void next();
    void back();

    QSize sizeHint() const override { return {820, 600}; }
    QSize minimumSizeHint() const override { return {720, 540}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showCard(bool transition);
    void relayout();
    void stepChanged(int previous);
    QWidget* cardBody(WrappedCard card);
    const WrappedCardStyle& style(WrappedCard card) const;

    // The card contents.
    QWidget* introCard();
    QWidget* totalEnergyCard(const WrappedEnergyText& energy, std::int64_t charges);
    QWidget* topDrainerCard(const std::optional<WrappedReport::AppSummary>& app);
    QWidget* cyclesCard();
    QWidget* peakHourCard();
    QWidget* busiestMonthCard();
    QWidget* leaderboardCard();
    QWidget* healthCard(const WrappedReport::BatterySnapshot& snapshot, const WrappedHealthCategory& category);
    QWidget* shareCard();

    WrappedReport report_;
    std::function<void()> onDismiss_;
    Context context_;
    std::unique_ptr<WrappedCardStyles> ownStyles_;
    WrappedDeckState state_;

    QAbstractButton* close_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QAbstractButton* next_ = nullptr;
    QPointer<WrappedCardFrame> frame_;
    // The card on screen and those still leaving.
    std::vector<QPointer<WrappedCardFrame>> frames_;

    std::vector<std::unique_ptr<kit::AnimatedValue>> segments_;
    // 0 → 1 from the previous card's tint to this one's: the body's spring for the outline and the next capsule,
    // an ease-in-out of 0.6 s for the glow.
    QColor tintFrom_;
    QColor glowFrom_;
    kit::AnimatedValue tintMix_;
    kit::AnimatedValue glowMix_;
    kit::AnimatedValue backOpacity_;
};

} // namespace report
