#pragma once

#include "ui/settings/SettingsPage.h"

#include <QtWidgets/QAbstractButton>

namespace settings {

// One row of the settings sidebar: the page's badge and title. The selected row sits on the ultra-thin material with
// a tint and a gradient border; a dimmed row is drawn greyscale at 0.45 opacity and still clicks. A click emits
// clicked(); the window selects the page. Main thread only.
class SettingsSidebarItem final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarItem(SettingsPage page, QWidget* parent = nullptr);

    SettingsPage page() const { return page_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintRow(QPainter& painter) const;

    SettingsPage page_;
    QString title_;
    bool selected_ = false;
    bool dimmed_ = false;
};

} // namespace settings
