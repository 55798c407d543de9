/*
 * Renders the release-notes sheet, the changelog history and the translation feedback form from
 * real widgets, and saves them as PNG files. Each section builds its window, puts it in the wanted
 * state and passes it to `save`, which shows, checks and grabs it. The first failure ends the run:
 * files already saved stay on disk, but their paths are not returned.
 */
#include "tools/shots/WhatsNewShots.h"
#include "tools/shots/StockControlCheck.h"

#include "platform/ManualScheduler.h"
#include "tools/shots/ShotSupport.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/whatsnew/ChangelogHistoryView.h"
#include "ui/whatsnew/TranslationFeedbackView.h"
#include "ui/whatsnew/WhatsNewHistory.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewView.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

using namespace foundation;
using namespace whatsnew;
using namespace kit;

namespace shots {

namespace {

using Saved = platform::Result<QString, QString>;

Saved save(QWidget& window, const QString& dir, const QString& name)
{
    // The window is shown and its pending events are processed before the check and the grab, so
    // both see it laid out. The check precedes `saveShot`, so a window that fails it neither
    // claims nor writes its file.
    window.show();
    QApplication::processEvents();
    if (auto clean = checkNoStockControls(window, name); !clean) return Saved::failure(clean.error());
    return saveShot(window.grab(), QDir(dir).filePath(name));
}

// What lies behind a translucent window: a soft desktop in the scheme's tones.
class Desktop final : public QWidget {
public:
    explicit Desktop(ColorScheme scheme) : scheme_(scheme) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        if (scheme_ == ColorScheme::dark) {
            gradient.setColorAt(0, QColor(0x1E, 0x2A, 0x44));
            gradient.setColorAt(1, QColor(0x3A, 0x1F, 0x3D));
        } else {
            gradient.setColorAt(0, QColor(0xC9, 0xE4, 0xF6));
            gradient.setColorAt(1, QColor(0xF3, 0xD9, 0xE6));
        }
        painter.fillRect(rect(), gradient);
    }

private:
    ColorScheme scheme_;
};

} // namespace

platform::Result<QStringList, QString> renderWhatsNewShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QStringList written;
    const std::vector<WhatsNewVersion> table = whatsNewVersionHistory();

    // A user last on 1.5.6 gets 1.6.2, 1.6.1 and 1.6 on one sheet.
    {
        // Takes the first three entries, so the table must be newest first and hold at least
        // three. A release added at the front shifts which versions the sheet merges.
        std::vector<WhatsNewVersion> unseen(table.begin(), table.begin() + 3);
        const WhatsNewVersion sheet = WhatsNewManager::mergeVersions(unseen, table.front());
        // The height follows the merged sheet's item count, not that of the newest version alone.
        WhatsNewView view(sheet, WhatsNewWindowManager::windowHeight(sheet.totalVisibleItemCount()), {});
        const auto saved = save(view, dir, QStringLiteral("whatsnew.png"));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        window.setFixedSize(ChangelogHistoryView::kWidth, ChangelogHistoryView::kHeight);
        // `window` owns the view and deletes it at the end of the iteration. The fixed locale
        // keeps the picture independent of the machine's language settings.
        new ChangelogHistoryView([] {}, table, QLocale(QStringLiteral("en_US")), &window);
        const auto saved = save(window, dir, QStringLiteral("history-%1.png").arg(schemeName(scheme)));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Declared before `desktop`, so it is destroyed after it: the form, a child of `desktop`,
        // holds on to a living scheduler until its end.
        platform::ManualScheduler scheduler;
        Desktop desktop(scheme);
        // The form's window is always dark, whatever lies behind it.
        setWindowColorScheme(&desktop, ColorScheme::dark);
        // The extra 80 is twice the 40 the form is moved by, which leaves an even strip of desktop
        // around it.
        desktop.setFixedSize(TranslationFeedbackView::kWidth + 80, TranslationFeedbackView::kHeight + 80);
        // Both callbacks do nothing, so the form can send nothing from here.
        auto* form = new TranslationFeedbackView(
            AppLanguage::de, [](int, const QString&, const std::vector<TranslationIssueTag>&, auto) {}, [] {},
            scheduler, &desktop);
        form->move(40, 40);
        form->setRating(4);
        form->toggleIssue(TranslationIssueTag::tooFormal);
        form->findChild<QPlainTextEdit*>()->setPlainText(
            QStringLiteral("„Ladelimit“ reads a little stiff in the menu."));
        // The name carries the scheme of the desktop behind, as the form itself looks dark in both
        // pictures.
        const auto saved = save(desktop, dir, QStringLiteral("feedback-%1.png").arg(schemeName(scheme)));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
