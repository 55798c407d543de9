#include "ui/energy/AppIcon.h"

#include "energy/EnergyModels.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

using namespace kit;
using namespace energy;

namespace energyui {

namespace {

QString bundleInitial(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive)) name.chop(4);
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// The first letter or digit of a display name, upper-cased; nothing for a name without one.
std::optional<QString> displayInitial(const QString& name)
{
    for (const QChar c : name)
        if (c.isLetterOrNumber()) return QString(c).toUpper();
    return std::nullopt;
}

// The initial of an identifier's last dotted part ("com.example.sync" gives "S"), "?" when it has no letter.
QString identifierInitial(const QString& bundleId)
{
    return displayInitial(bundleId.section(QLatin1Char('.'), -1)).value_or(QStringLiteral("?"));
}

} // namespace

void paintAppIcon(QPainter& painter, const QRectF& box, const QString& bundleId, const std::optional<QString>& appPath,
                  ColorScheme scheme, const QString& displayName)
{
    const AppIconSource source = appIconSource(bundleId, appPath);
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A letter tile in the app's accent colour, as an app bundle's icon is drawn here.
    const auto letterTile = [&](const QString& initial) {
        const EnergyAccentColor accent = appAccentColor(bundleId);
        const QColor color = QColor::fromRgbF(static_cast<float>(accent.red), static_cast<float>(accent.green),
                                              static_cast<float>(accent.blue));
        const QRectF tile = square.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
        painter.fillPath(continuousRoundedRect(tile, tile.width() * 0.225),
                         standardGradient(color, tile.topLeft(), tile.bottomLeft()));
        painter.setPen(Qt::white);
        painter.setFont(systemFont(side * 0.5, FontWeight::semibold, FontDesign::rounded));
        painter.drawText(tile, Qt::AlignCenter, initial);
    };
    switch (source.kind) {
    case AppIconSource::Kind::fileIcon:
        letterTile(displayInitial(displayName).value_or(bundleInitial(source.path)));
        break;
    case AppIconSource::Kind::gearSymbol:
        // The pair of gears fills its box edge to edge; inset it to an app icon's visual size.
        SymbolProvider::shared().paintFitted(
            painter, square.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1), "gearshape.2"_sym,
            {side * 0.8, FontWeight::regular, systemColor(SystemColor::secondaryLabel, scheme)});
        break;
    case AppIconSource::Kind::genericApp:
        // An app without a bundle on disk gets the same tile: the outlined "app" symbol, small beside a title, reads
        // as an unchecked checkbox.
        letterTile(displayInitial(displayName).value_or(identifierInitial(bundleId)));
        break;
    }
    painter.restore();
}

} // namespace energyui
