#pragma once

#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace platform {
class UserDefaults;
template <typename T> struct SettingKey;
} // namespace platform

namespace kit {

class SettingsIcon;
class SettingsSwitch;

// One row of a settings card: an icon tile, a title with a one-sentence explanation under it, and the caller's
// control at the trailing end. No background, divider or hover of its own; rows touch directly in a card. Pure
// presentation: what the row does lives in `content`.
//
// `title` and `subtitle` are localization keys (their English texts), looked up when the row is built (an already
// translated text matches no key and shows itself). Both texts
// wrap onto as many lines as the width needs, making the row taller; they stay 1 pt apart (RowTextColumn), and the
// pair, the tile and the control each stay vertically centred.
// The row takes ownership of `content`.
class ModernSettingsRow : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        SymbolName icon;
        QColor iconColor;
        QString title;
        QString subtitle;
        std::optional<QString> customAsset; // replaces the symbol when set; then iconSize has no effect
        double iconSize = 16;               // points
        QWidget* content = nullptr;
    };

    explicit ModernSettingsRow(Fields fields, QWidget* parent = nullptr);
    // The common form: no asset, icon size 16.
    ModernSettingsRow(SymbolName icon, QColor iconColor, const QString& title, const QString& subtitle,
                      QWidget* content, QWidget* parent = nullptr);

    const QString& titleKey() const { return titleKey_; }
    const QString& subtitleKey() const { return subtitleKey_; }
    SettingsIcon* iconTile() const { return icon_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    QWidget* content() const { return content_; }

private:
    QString titleKey_;
    QString subtitleKey_;
    SettingsIcon* icon_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    QWidget* content_ = nullptr;
};

// A row whose control is a switch bound to a stored Boolean (bindSwitch), tinted like the row's icon. A page that
// does more on a flip than store it observes the key itself.
struct SettingSwitchRow {
    struct Fields {
        SymbolName icon;
        QColor tint;   // the icon's and the switch's
        QString title; // localization keys, as ModernSettingsRow's
        QString subtitle;
        const char* switchName; // the switch's object name
        double iconSize = 16;   // points
    };
    ModernSettingsRow* row;
    SettingsSwitch* toggle;
};
SettingSwitchRow settingSwitchRow(platform::UserDefaults& defaults, const platform::SettingKey<bool>& key,
                                  SettingSwitchRow::Fields fields, QWidget* parent = nullptr);

// The divider between two rows of a settings card: a 1 pt line inset 16 pt on both sides.
QWidget* settingsRowDivider(QWidget* parent = nullptr);

} // namespace kit
