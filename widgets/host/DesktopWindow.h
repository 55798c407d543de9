#pragma once

#include "widgets/host/WidgetHost.h"

#include <QtWidgets/QWidget>

// The host's desktop: every placed widget side by side on a wallpaper, repainted when the host renders; a click on a
// widget is the host's click.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WidgetHost& host_;
};

} // namespace widgethost
