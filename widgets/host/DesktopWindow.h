#pragma once

#include "widgets/host/EditWidgetPanel.h"
#include "widgets/host/WidgetHost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// The host's desktop: every placed widget side by side on a wallpaper, repainted when the host renders (only the
// widgets redrawn, when nothing else changed); a click on a widget is the host's click; a secondary click opens its
// Edit Widget panel.
namespace widgethost {

class DesktopWindow final : public QWidget {
    Q_OBJECT
public:
    explicit DesktopWindow(WidgetHost& host, QWidget* parent = nullptr);

    // Where each widget lies, in window points.
    struct Slot {
        QString id;
        QRectF rect;
    };
    std::vector<Slot> widgetSlots() const;
    // The whole desktop as an image (the review shots).
    static QImage renderDesktop(const std::vector<WidgetHost::Shown>& widgets, const HostEnvironment& env,
                                qreal ratio = 2);
    static QSizeF desktopSize(const std::vector<WidgetHost::Shown>& widgets);

    // Opens the Edit Widget panel of widget `id` (one at a time: another widget's replaces it).
    EditWidgetPanel* editWidget(const QString& id);
    EditWidgetPanel* editPanel() const { return editor_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void hostChanged();

    WidgetHost& host_;
    // Widgets redrawn since the last repaint was asked for.
    QStringList redrawn_;
    QPointer<EditWidgetPanel> editor_;
};

} // namespace widgethost
