#pragma once

#include "ui/settings/charging/ChargingPageRules.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging

namespace chargingpage {

// The two blocks of the macOS charge-limit mode: the note under the Charge Limit card, which links to the Battery
// pane, and the strip that closes the card with what macOS is doing. Neither holds state; the page rebuilds both
// on every change of the charging service or the battery model.

// The note's link: wrapped text at 11.5 pt in the secondary colour at 80 %, underlined in the secondary colour at
// 35 %. While the pointer is over it the pointing-hand cursor sits on the application's cursor stack; it is taken
// off again when the pointer leaves, and also when the link is hidden or destroyed while hovered, so the cursor is
// always left as it was found.
class NativeLimitLink final : public QAbstractButton {
    Q_OBJECT
public:
    explicit NativeLimitLink(const QString& text, QWidget* parent = nullptr);
    ~NativeLimitLink() override;

    // The pointing hand is on the cursor stack.
    bool pushesCursor() const { return pushed_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pushCursor();
    void popCursor();
    bool pushed_ = false;
};

// "apple.logo" beside the two texts and the link; the link runs `openSettings`.
class NativeLimitNote final : public QWidget {
    Q_OBJECT
public:
    explicit NativeLimitNote(std::function<void()> openSettings, QWidget* parent = nullptr);
    NativeLimitLink* link() const { return link_; }

private:
    NativeLimitLink* link_ = nullptr;
};

// The title above the subtitle, 2 pt apart: 13 pt semibold primary, 11.5 pt secondary wrapping.
QWidget* statusTextColumn(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

// The strip: the row's symbol on a badge, its title and subtitle, on the row's colour at 7 % with the bottom
// corners rounded.
class NativeLimitFooter final : public QWidget {
    Q_OBJECT
public:
    explicit NativeLimitFooter(NativeLimitFooterRow row, QWidget* parent = nullptr);
    const NativeLimitFooterRow& row() const { return row_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NativeLimitFooterRow row_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// The footer as of now: asks the service for its hold state once.
NativeLimitFooter* nativeLimitFooter(const charging::ChargingService& service, const battery::BatteryService* battery,
                                     QWidget* parent = nullptr);

} // namespace chargingpage
