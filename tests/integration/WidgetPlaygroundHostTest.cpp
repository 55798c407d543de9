// The playground's background setter and the real widget host: the style it stores in the app group's suite is the
// one the plug-in reads at its next render, so "Clear (no background)" leaves the container empty.

#include "support/WidgetHostTest.h"

#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetCenter.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeWidgetBridge.h"
#include "tests/fakes/FakeWidgetCenter.h"
#include "ui/kit/PopUpButton.h"
#include "ui/widgets/WidgetPlaygroundView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

class WidgetPlaygroundHostTest : public testing_support::WidgetHostTest {
protected:
    // The host's picture of widget `id` once it differs from `before`.
    QImage nextRender(const QString& id, const QImage& before) const
    {
        const QString path = renderPath(id, ".png");
        QImage image;
        waitForFile(path, [&] {
            image = QImage(path);
            return !image.isNull() && image != before;
        });
        return image != before ? image : QImage();
    }
};

TEST_F(WidgetPlaygroundHostTest, ClearBackgroundReachesTheHostsNextRender)
{
    // A snapshot so the widget draws its content, not its setup message; no simulated Mac, so the system is named.
    writeSnapshot(0);
    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    const QJsonObject placed = command({QStringLiteral("place"), QStringLiteral("mac"), QStringLiteral("systemSmall")});
    ASSERT_TRUE(placed.value(QLatin1String("ok")).toBool()) << QJsonDocument(placed).toJson().toStdString();
    const QString id = placed.value(QLatin1String("id")).toString();
    const QImage regular = firstRealRender(id);
    ASSERT_FALSE(regular.isNull());
    EXPECT_GT(marginAlpha(regular), 200) << "the regular material fills the container";

    // The playground over the app group's own suite file, the one the plug-in reads.
    const QString group = QString::fromLatin1(platform::Paths::kAppGroup);
    platform::UserDefaults suite(group, *platform::Platform::defaultsFilePath(home_.paths(), group));
    platform::UserDefaults standard(QStringLiteral("standard"), home_.file(QStringLiteral("standard.json")));
    platform::ManualScheduler scheduler;
    FakeWidgetBridge bridge;
    FakeWidgetCenter center;
    FakeFileRevealer revealer;
    widgetpages::WidgetPlaygroundView view(
        widgetpages::WidgetPlaygroundView::Dependencies{standard, &suite, scheduler, bridge, center, revealer,
                                                        [this] { return std::optional<QString>(container_); }, 26});
    view.backgroundPicker()->activated(view.backgroundPicker()->findData(QStringLiteral("clear")));
    EXPECT_EQ(platform::UserDefaults::ReadOnly(suite.filePath()).stringForKey(QStringLiteral("widgetBackgroundStyle")),
              QStringLiteral("clear"));
    EXPECT_EQ(bridge.publications(), QStringList{QStringLiteral("playground-bg (forced)")});

    // The reload the forced publication asks for.
    ASSERT_TRUE(command({QStringLiteral("reload")}).value(QLatin1String("ok")).toBool());
    const QImage clear = nextRender(id, regular);
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(marginAlpha(clear), 0) << "no container background";
}

} // namespace
