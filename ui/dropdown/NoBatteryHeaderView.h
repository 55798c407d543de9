#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace platform {
class UserDefaults;
}

namespace dropdown {

// The capsule's look in one state and appearance.
struct NoBatteryCapsuleLook {
    kit::SymbolName symbol;
    QColor symbolColor;
    QColor textColor;
    QColor fill;

    friend bool operator==(const NoBatteryCapsuleLook&, const NoBatteryCapsuleLook&) = default;
};
NoBatteryCapsuleLook noBatteryCapsuleLook(bool isExpanded, kit::ColorScheme scheme);

// A one-line text in the system font fitted to a width: first shrunk, down to `minimumScale` of its size, then cut
// with an ellipsis.
struct FittedLine {
    double pointSize = 0;
    QString text;

    friend bool operator==(const FittedLine&, const FittedLine&) = default;
};
FittedLine fitLine(const QString& text, double pointSize, kit::FontWeight weight, qreal width, double minimumScale);

// The dropdown's header on a Mac without a battery: the application's icon and name, and a capsule button, "No
// built-in battery", that opens and closes a one-paragraph explainer below. Whether it is open is stored under
// kExpanded (absent: closed) and followed when the key changes; opening grows the header to the explainer's height
// and fades the text in along the sections' spring, closing removes it at once. Main thread; the defaults must
// outlive the view.
class NoBatteryHeaderView : public QWidget {
    Q_OBJECT

public:
    // Read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kExpanded{"noBatteryExplainerExpanded", false,
                                                          platform::settingread::macBool};
    static constexpr int kIconSize = 26;

    explicit NoBatteryHeaderView(platform::UserDefaults& defaults, QWidget* parent = nullptr);
    ~NoBatteryHeaderView() override;

    bool isExpanded() const { return expanded_; }
    // The explainer's text, also the capsule's tooltip.
    static QString explainerText();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Capsule;

    void setExpanded(bool expanded);
    // Shows the share `share` of the explainer's height, and its text at that opacity.
    void reveal(double share);
    void applyColors();

    platform::Setting<bool> expandedSetting_;
    bool expanded_ = false;
    Capsule* capsule_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* explainer_ = nullptr;
    QGraphicsOpacityEffect* explainerOpacity_ = nullptr;
    // 0 closed … 1 open while the explainer opens; the spring may carry it a little past 1.
    kit::AnimatedValue revealed_{this, 1};
    platform::ObserverToken observer_;
};

} // namespace dropdown
