/*
 * Composes the status item from fixed pins with the application's own renderer and paints it onto
 * a plain strip the height of a menu bar, once light and once dark. No window is involved: the
 * result is an image, tinted first when the renderer returns a template. Sizes are in points until
 * the strip is allocated, where the scale turns them into pixels.
 */
#include "tools/shots/MenuBarPinsShots.h"
#include "tools/shots/ShotSupport.h"

#include "app/StatusItemImage.h"
#include "foundation/LogManager.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

namespace shots {

using namespace app;
using namespace devices;
using namespace foundation;
using namespace menubar;

namespace {

constexpr qreal kScale = 2;
constexpr double kBarHeight = 24;
constexpr double kMargin = 14;

MenuBarDevicePin pin(const char* id, const char* name, DeviceKind kind)
{
    return {{QString::fromLatin1(id)}, QString::fromLatin1(name), kind, std::nullopt, {}};
}

// Pins and segments describe the same three devices and are matched by id and order, so a device
// added to one list belongs in the other too. Icon index 1 leaves one device before the icon and
// two after it.
StatusItemImageInput pinnedInput(bool dark)
{
    StatusItemImageInput input;
    input.settings.menuBarDevicePinBars = true;
    input.level = 76;
    input.menuBarIsDark = dark;
    input.pins = {pin("hid:mouse", "Magic Mouse", DeviceKind::magicMouse),
                  pin("kvc:buds", "AirPods Pro", DeviceKind::airpodsPro2),
                  pin("hid:keyboard", "Magic Keyboard", DeviceKind::magicKeyboard)};
    input.ambrelIconIndex = 1;
    // The strip as the views draw any list; the manager itself hides a missing pin while another one shows.
    input.segments = {
        {QStringLiteral("hid:mouse"), QStringLiteral("magicmouse"), 54, false, false, true},
        {QStringLiteral("kvc:buds"), QStringLiteral("airpods.pro"), 15, true, false, true},
        {QStringLiteral("hid:keyboard"), QStringLiteral("keyboard"), std::nullopt, false, true, false},
    };
    return input;
}

} // namespace

platform::Result<QStringList, QString> renderMenuBarPinsShots(const QString& dir)
{
    using Outcome = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Outcome::failure(QStringLiteral("cannot create ") + dir);
    LogManager::Environment memoryOnly;
    // With no folder to offer, the log has nowhere on disk to write.
    memoryOnly.applicationSupportFolder = [] { return std::optional<QString>(); };
    LogManager log(memoryOnly);
    const StatusItemImageRenderer renderer(log);
    QStringList written;
    for (const bool dark : {false, true}) {
        const StatusItemImageInput input = pinnedInput(dark);
        const auto item = renderer.composeStatusItemImage(input, StaticLogoColor::automatic,
                                                          BatteryIconAppearance::automatic, false, kScale);
        if (!item) return Outcome::failure(QStringLiteral("the status item did not draw"));
        const QSizeF itemSize = item->image.deviceIndependentSize();
        // An item 60 points wide gives (60 + 28) * 2 = 176 pixels by 48. The ratio set below lets
        // the painter go on working in points.
        QImage shot(QSize(qRound((itemSize.width() + 2 * kMargin) * kScale), qRound(kBarHeight * kScale)),
                    QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(kScale);
        // A new QImage holds undefined pixels, so the strip is filled before anything is drawn on
        // it.
        shot.fill(dark ? QColor(38, 38, 40) : QColor(236, 236, 238));
        QPainter painter(&shot);
        QImage ink = item->image;
        if (item->isTemplate) {
            // A template is drawn by the bar in its own ink, as the system does.
            QPainter tint(&ink);
            // SourceIn keeps the alpha of the image and replaces its colour, so the shape survives
            // the fill.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(QPointF(), itemSize), dark ? Qt::white : Qt::black);
        }
        // Centres the item vertically: one 22 points high starts 1 point from the top.
        painter.drawImage(QPointF(kMargin, (kBarHeight - itemSize.height()) / 2), ink);
        painter.end();
        const QString name = dark ? QStringLiteral("menubar-pins-dark.png") : QStringLiteral("menubar-pins-light.png");
        if (const auto saved = saveShot(shot, QDir(dir).filePath(name)); !saved) return Outcome::failure(saved.error());
        written << name;
    }
    return Outcome::success(written);
}

} // namespace shots
