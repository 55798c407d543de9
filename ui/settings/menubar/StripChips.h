#pragma once

#include "devices/MenuBarDevicePin.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace devices {
class MenuBarDevicePinsManager;
} // namespace devices
class QLabel;
class QMimeData;
namespace kit {
class SymbolButton;
class SymbolGlyph;
} // namespace kit

namespace menubarpage {

// The strip's drag as the page holds it: the id of the item the user last started to drag (none while no strip drag
// is under way) and the token that marks the page's own drags.
struct StripDragState {
    std::optional<QString> draggedStripKey;
    QByteArray token;
};

// The drop target of one strip chip. Entering a chip during one of this strip's drags moves the dragged item to the
// chip's place at once, so the strip reorders live; the drop itself moves nothing and ends the drag. Anything that
// is not one of this strip's drags is refused. Main thread only; the state and the manager must outlive it.
class StripChipDropDelegate {
public:
    StripChipDropDelegate(QString targetKey, StripDragState& drag, devices::MenuBarDevicePinsManager& pinsManager);

    const QString& targetKey() const { return targetKey_; }
    void setTargetKey(const QString& key) { targetKey_ = key; }

    bool validateDrop(const QMimeData* mime) const;
    void dropEntered();
    Qt::DropAction dropUpdated() const { return Qt::MoveAction; }
    // Ends the drag (the key is cleared) and accepts it.
    bool performDrop();

private:
    QString targetKey_;
    StripDragState& drag_;
    devices::MenuBarDevicePinsManager& pinsManager_;
};

// A chip of the strip: a capsule that is a drag source and a drop target. Pressing and moving past the system's drag
// distance hands the chip to `startDrag`; drag events go to the chip's drop delegate.
class StripChip : public QWidget {
    Q_OBJECT
public:
    using StartDrag = std::function<void(StripChip&)>;

    StripChip(const QString& id, StripDragState& drag, devices::MenuBarDevicePinsManager& pinsManager,
              StartDrag startDrag, QWidget* parent = nullptr);

    QString id() const { return delegate_.targetKey(); }
    StripChipDropDelegate& delegate() { return delegate_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void setId(const QString& id) { delegate_.setTargetKey(id); }

private:
    StripChipDropDelegate delegate_;
    StartDrag startDrag_;
    std::optional<QPoint> pressedAt_;
};

// One pinned device: its kind's symbol, its name as stored in the pin (no level, no state) and a remove button.
class MenuBarPinChip final : public StripChip {
    Q_OBJECT
public:
    MenuBarPinChip(const devices::MenuBarDevicePin& pin, std::function<void()> onRemove, StripDragState& drag,
                   devices::MenuBarDevicePinsManager& pinsManager, StartDrag startDrag, QWidget* parent = nullptr);

    const devices::MenuBarDevicePin& pin() const { return pin_; }
    void setPin(const devices::MenuBarDevicePin& pin);
    kit::SymbolButton* removeButton() const { return remove_; }
    QLabel* nameLabel() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    devices::MenuBarDevicePin pin_;
    kit::SymbolGlyph* symbol_ = nullptr;
    QLabel* name_ = nullptr;
    kit::SymbolButton* remove_ = nullptr;
};

// The application's own icon in the strip: the logo (white in dark, black in light) and "Ambrel", in cyan. It has no
// remove button: the "Show Ambrel icon" switch takes it out of the strip.
class AmbrelIconChip final : public StripChip {
    Q_OBJECT
public:
    AmbrelIconChip(StripDragState& drag, devices::MenuBarDevicePinsManager& pinsManager, StartDrag startDrag,
                   QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace menubarpage
