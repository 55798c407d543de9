#pragma once

#include "ui/power/ChargerChainRules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

class QHBoxLayout;
namespace kit {
class AnchoredPopover;
} // namespace kit

namespace powerui {

class ChargerLinkDetail;

// The charging chain of one charger check: three chips (charger, cable, Mac) joined by short connectors, the weak
// link in orange with a dashed connector in front of the cable. A click on a chip opens that link's popover under
// it; at most one is open, a click on another chip moves it there and a second click on the same chip closes it.
// The view owns no service: the caller hands it plain inputs through setInputs whenever they change, and any
// open popover follows at once. The Mac chip shows only while the snapshot knows the Mac's maximum. Main thread.
class ChargerChainView final : public QWidget {
    Q_OBJECT
public:
    using Link = ChargerChainLink;

    explicit ChargerChainView(QWidget* parent = nullptr);
    explicit ChargerChainView(const ChargerChainInputs& inputs, QWidget* parent = nullptr);
    ~ChargerChainView() override;

    const ChargerChainInputs& inputs() const { return inputs_; }
    void setInputs(const ChargerChainInputs& inputs);

    // The link whose popover is open; none while none is.
    std::optional<Link> openLink() const { return open_; }
    // The link whose chip is under the pointer.
    std::optional<Link> hoveredLink() const { return hovered_; }

    // What a click on the chip does: opens its popover, or closes it when it is the open one.
    void toggle(Link link);
    // Opens the popover of `link`, closing another one first.
    void openPopover(Link link);
    void closePopover();

    // The chip of a link (hidden for the Mac without a known maximum), and the open popover's window and content.
    QWidget* chip(Link link) const;
    QWidget* popover() const;
    ChargerLinkDetail* popoverDetail() const;

Q_SIGNALS:
    void openLinkChanged(std::optional<ChargerChainLink> link);
    void hoveredLinkChanged(std::optional<ChargerChainLink> link);

private:
    class Chip;
    class Connector;

    void refresh();
    void chipHovered(Link link, bool hovered);
    void popoverClosed(Link link);
    void dismissPopover();

    ChargerChainInputs inputs_;
    std::optional<Link> open_;
    std::optional<Link> hovered_;
    std::array<Chip*, 3> chips_{};
    std::array<Connector*, 2> connectors_{};
    QPointer<kit::AnchoredPopover> popover_;
};

} // namespace powerui
