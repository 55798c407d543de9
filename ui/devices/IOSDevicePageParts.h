#pragma once

#include "ui/devices/IOSDevicePageRules.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class QWidget;
namespace kit {
class Card;
} // namespace kit

namespace devicesui {

// The blocks the "iPhone & iPad" page and the sample behind its Intel notice are both built from, so the sample
// looks exactly like the live page it stands for.
namespace detail {

kit::DynamicColor primary();
kit::DynamicColor secondary();
QFont trackedFont(double pointSize, kit::FontWeight weight, qreal tracking);

// The rounded rectangle the page's blocks sit on: primary colour at 5 %, continuous corners, no outline.
kit::Card* roundedPanel(QWidget* parent, int padding, kit::DynamicColor fill = primary().opacity(0.05),
                        kit::DynamicColor stroke = dynamicColor(kit::SystemColor::clear), qreal radius = 14);
// A column without margins.
QWidget* vstack(QWidget* parent, int spacing);
// The statistics cards side by side, equally wide.
QWidget* statRow(const std::vector<IOSStatFigure>& figures, QWidget* parent);

// The copy button of a copyable row: "doc.on.doc" in the secondary colour, a green "checkmark" while its value
// is the one last copied.
class CopyButton final : public kit::SymbolButton {
public:
    CopyButton(QString value, QWidget* parent);

    const QString& value() const { return value_; }
    static int width();
    void showCopied(bool copied);

private:
    QString value_;
};

// What a section card's controls do; the notice's sample passes none (its figures have no explanation and no
// copyable row).
struct SectionActions {
    // The explanation shows from the start.
    bool expanded = false;
    // The info button was pressed; the explanation is the widget to show or hide.
    std::function<void(QWidget* explanation)> toggleInfo;
    // Each copy button as it is made, for its owner to connect and keep.
    std::function<void(CopyButton* button)> copyButtonMade;
};

// A section: its symbol and title, an info button with its explanation when there is one, then the label and value
// rows, a copy button on the copyable ones.
QWidget* sectionCard(const IOSSectionFigure& section, QWidget* parent, const SectionActions& actions = {});

} // namespace detail

} // namespace devicesui
