#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

namespace platform {
class UserDefaults;
template <typename T> struct SettingKey;
} // namespace platform

namespace kit {

// The switch-style toggle of the settings pages: a capsule filled with the tint while on, its knob sliding to the
// trailing end. Checkable; the label is hidden (the row beside it names it), but kept as the accessible name.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Size { regular, mini };

    explicit SettingsSwitch(QColor tint, Size size = Size::regular, QWidget* parent = nullptr);

    QColor tint() const { return tint_; }
    // Sets the state without emitting toggled/clicked: for following a stored value the user did not change.
    void setCheckedSilently(bool checked);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    Size size_;
};

// Binds the switch to a stored Boolean: it shows the value now, writes each flip of the user's (toggled) to the key,
// and follows a change from anywhere else (another page, another process, a defaults write) without emitting. The
// binding lives as long as the switch; defaults must outlive it.
void bindSwitch(SettingsSwitch* toggle, platform::UserDefaults& defaults, const platform::SettingKey<bool>& key);

} // namespace kit
