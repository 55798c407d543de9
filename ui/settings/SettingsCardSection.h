#pragma once

#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
namespace kit {
class SettingsIcon;
} // namespace kit

namespace settings {

// The card behind a settings section's rows, over the whole of `card`: a translucent control background, a faint
// shadow and a hairline outline. For the card's own paintEvent.
void paintSettingsCard(QWidget& card);

// A titled section of a settings page: a header line (tinted icon, title, optional trailing view) and under it a
// rounded card holding the section's rows. Pure presentation: it reads nothing and does nothing; the caller hands
// in every text, colour and the content.
//
// `title` is a localization key (its English text), looked up when the section is built; a caller that has looked it
// up already passes the translation, which matches no key and shows itself. The section takes ownership of `content`
// and `headerTrailing`.
class SettingsCardSection : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title;
        kit::SymbolName icon;
        QColor iconColor;
        std::optional<QString> customAsset; // an image asset's name; replaces the symbol when set
        QWidget* content = nullptr;         // the rows; may be null for an empty card
        QWidget* headerTrailing = nullptr;  // pushed to the header's trailing edge when set
    };

    explicit SettingsCardSection(Fields fields, QWidget* parent = nullptr);
    SettingsCardSection(const QString& title, kit::SymbolName icon, QColor iconColor, QWidget* content,
                        QWidget* parent = nullptr);

    const QString& titleKey() const { return titleKey_; }
    QLabel* titleLabel() const { return titleLabel_; }
    kit::SettingsIcon* headerIcon() const { return icon_; }
    QWidget* header() const { return header_; }
    // The rounded card; its layout holds `content`.
    QWidget* card() const { return card_; }
    QWidget* content() const { return content_; }
    QWidget* headerTrailing() const { return headerTrailing_; }

private:
    QString titleKey_;
    QWidget* header_ = nullptr;
    kit::SettingsIcon* icon_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* headerTrailing_ = nullptr;
};

} // namespace settings
