/*
 * Renders the acknowledgements sheet in a throwaway window, once per colour scheme, and saves each
 * grab as a PNG. A pass builds the window, shows it, checks it for stock controls and only then
 * saves. The first step that fails ends the run with its reason, so the light image may already be
 * on disk when the dark pass fails.
 */
#include "tools/shots/AcknowledgementsShots.h"
#include "tools/shots/ShotSupport.h"

#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/settings/AcknowledgementsView.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

using namespace settings;
using namespace kit;

namespace shots {

platform::Result<QStringList, QString> renderAcknowledgementsShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("acknowledgements-dark.png")
                                                         : QStringLiteral("acknowledgements-light.png");
        // The sheet as the settings window presents it: on the window's background.
        QWidget window;
        setWindowColorScheme(&window, scheme);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, systemColor(SystemColor::windowBackground, scheme));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the sheet and lives on the stack, so both go at the end of the pass and
        // nothing carries over to the next scheme.
        layout->addWidget(new AcknowledgementsView({[] {}, {}}, defaultAckLibraries(), &window));
        window.setFixedSize(AcknowledgementsView::kWidth, AcknowledgementsView::kHeight);
        window.show();
        // Runs the pending show and layout events, so the check and the grab see the sheet laid
        // out.
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
