#pragma once

#include "ui/power/ChargerChainRules.h"

#include <QtWidgets/QWidget>

namespace powerui {

// The body of one link's popover: the symbol and title, the facts as label and value rows in a soft box, and the
// sentence on why the link behaves as it does. 270 points wide; it grows to fit its text. The popover window
// around it draws the material, the arrow and the shadow.
class ChargerLinkDetail final : public QWidget {
    Q_OBJECT
public:
    using Content = ChargerLinkContent;

    static constexpr int kWidth = 270;

    explicit ChargerLinkDetail(const Content& content, QWidget* parent = nullptr);

    const Content& content() const { return content_; }
    void setContent(const Content& content);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    Content content_;
};

} // namespace powerui
