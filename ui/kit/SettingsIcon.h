#pragma once

#include "ui/kit/SettingsContainerRules.h"

#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace kit {

// The icon of a card header or a row: a symbol or a template asset filled with the standard gradient of the tint,
// centred in its square frame; a row's icon also stands on a rounded tile of the tint at 15 % opacity.
class SettingsIcon final : public QWidget {
    Q_OBJECT

public:
    SettingsIcon(SymbolName symbol, QColor tint, std::optional<QString> customAsset, SettingsIconLook look,
                 bool withTile, QWidget* parent = nullptr);

    const SymbolName& symbol() const { return symbol_; }
    const std::optional<QString>& customAsset() const { return customAsset_; }
    const SettingsIconLook& look() const { return look_; }
    QColor tint() const { return tint_; }
    bool hasTile() const { return withTile_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName symbol_;
    QColor tint_;
    std::optional<QString> customAsset_;
    SettingsIconLook look_;
    bool withTile_;
};

} // namespace kit
