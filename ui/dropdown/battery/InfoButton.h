#pragma once

#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/SymbolButton.h"

#include <QtCore/QPointer>

#include <optional>

namespace dropdownbattery {

// The info icon at the end of each detail block's title row: "info.circle" at 12 points in the secondary colour.
// A click opens a popover below it (arrow on its top edge) holding the block's symbol and title, when both are given,
// over the message in a scroll area 300 points high, in a frame 320 points wide. The click only opens: the popover
// closes the platform's way (a click elsewhere, Escape), and the click that closes it never reopens it.
//
// The texts are shown as given (the caller localizes them). The popover goes with the button. Main thread only.
class InfoButton final : public kit::SymbolButton {
    Q_OBJECT

public:
    static constexpr int kPopoverWidth = 320;
    static constexpr int kScrollHeight = 300;

    InfoButton(std::optional<kit::SymbolName> icon, std::optional<QString> title, QString message,
               QWidget* parent = nullptr);
    ~InfoButton() override;

    bool showingPopover() const { return popover_ != nullptr; }
    // The open popover, else null.
    kit::AnchoredPopover* popover() const { return popover_; }

    // Builds the popover's content: what the popover shows, also for pictures of it.
    static QWidget* makePopoverContent(const std::optional<kit::SymbolName>& icon, const std::optional<QString>& title,
                                       const QString& message);

private:
    void showPopover();

    std::optional<kit::SymbolName> icon_;
    std::optional<QString> title_;
    QString message_;
    QPointer<kit::AnchoredPopover> popover_;
};

} // namespace dropdownbattery
