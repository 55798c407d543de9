// What the host writes at rest: an in-process host over the modern bundle on the manual scheduler, its snapshot set by
// the test, and every file of its state folder stamped (inode and modification time) before and after each step. And
// what its desktop repaints when one widget is redrawn, read back from the offscreen window's backing store.

#include "fakes/FakeDarwinNotifyCenter.h"
#include "support/HandBackScheduler.h"
#include "support/PictureChecks.h"

#include "platform/ManualScheduler.h"
#include "platform/WidgetCenter.h"
#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/WidgetHost.h"
#include "widgets/host/WidgetHostRender.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using namespace widgethost;

using Stamps = std::map<QString, std::pair<ino_t, std::int64_t>>;

class WidgetHostWritesTest : public ::testing::Test {
private:
    // Declared first, so destroyed last: the host's pool threads may still be loading a snapshot while the host goes.
    std::mutex mutex_;
    widgetmodel::WidgetSnapshot snapshot_;
    std::optional<QString> backgroundStyle_;

protected:
    WidgetHostWritesTest()
    {
        snapshot_ = widgetmodel::WidgetSnapshot::sample(scheduler.now());
        widgetext::WidgetBundleInputs inputs;
        inputs.os = {26, 0, 0};
        inputs.services.now = [this] { return clock.now(); };
        inputs.services.load = [this] {
            const std::lock_guard lock(mutex_);
            return snapshot_;
        };
        inputs.services.backgroundStyle = [this] {
            const std::lock_guard lock(mutex_);
            return backgroundStyle_;
        };
        inputs.notices = &notices;
        inputs.after = [](std::int64_t, std::function<void()>) {};
        bundle = widgetext::makeWidgetBundle(std::move(inputs));
    }

    void start()
    {
        WidgetHost::Options options;
        options.stateFolder = folder.path();
        host = std::make_unique<WidgetHost>(*bundle, handBack, clock, notices, options, [](const QString&) {});
        host->start();
    }

    void setMacPercent(std::int64_t percent)
    {
        const std::lock_guard lock(mutex_);
        snapshot_.mac->percent = percent;
    }
    void setBackgroundStyle(const QString& style)
    {
        const std::lock_guard lock(mutex_);
        backgroundStyle_ = style;
    }

    bool settle(const std::function<bool()>& done) { return handBack.runUntil(done, 30s); }

    QJsonObject run(const QString& name, const QStringList& arguments = {})
    {
        QJsonObject out;
        bool answered = false;
        host->handle({name, arguments}, [&](const QJsonObject& reply) {
            out = reply;
            answered = true;
        });
        EXPECT_TRUE(settle([&] { return answered; })) << name.toStdString();
        return out;
    }

    // Every widget shows an entry of a timeline asked for at the current time.
    bool everyTimelineAnsweredNow()
    {
        const QString now = clock.now().toString(Qt::ISODateWithMs);
        const QJsonArray widgets = run(QStringLiteral("list")).value(QLatin1String("widgets")).toArray();
        return !widgets.isEmpty() && std::all_of(widgets.begin(), widgets.end(), [&](const QJsonValue& w) {
            return w.toObject().value(QLatin1String("entryDate")).toString() == now;
        });
    }
    // Asks for every timeline again a second later and runs until each answer is shown.
    void reloadAndSettle()
    {
        scheduler.advance(1s);
        run(QStringLiteral("reload"));
        ASSERT_TRUE(settle([&] { return everyTimelineAnsweredNow(); }));
    }

    QJsonObject tree(const QString& id) const
    {
        QFile file(folder.filePath(QStringLiteral("renders/") + id + QStringLiteral(".json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    Stamps stamps() const
    {
        Stamps out;
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                out[QDir(folder.path()).relativeFilePath(path)] = {
                    st.st_ino, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
        }
        return out;
    }
    // The files that were written, made or removed since `before`, but for the log of the reloads the test asks for.
    QStringList writtenSince(Stamps before) const
    {
        Stamps after = stamps();
        for (Stamps* s : {&before, &after})
            s->erase(QString::fromLatin1(kReloadsLog));
        QStringList out;
        for (const auto& [path, stamp] : after)
            if (!before.contains(path) || before.at(path) != stamp) out << path;
        for (const auto& [path, stamp] : before)
            if (!after.contains(path)) out << path;
        return out;
    }

    QByteArray placedBytes() const
    {
        QFile file(folder.filePath(QString::fromLatin1(kPlacedFile)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    platform::ManualScheduler scheduler;
    testing_support::HandBackScheduler handBack{scheduler};
    HostClock clock{scheduler};
    FakeDarwinNotifyCenter notices;
    QTemporaryDir folder;
    std::unique_ptr<widgetext::WidgetBundle> bundle;
    std::unique_ptr<WidgetHost> host;
};

TEST_F(WidgetHostWritesTest, StepsThatDrawTheSameTreeWriteNothingAndAChangeWritesOnlyItsWidget)
{
    start();
    // Without the Mac, the batteries widget does not show what the Mac widget shows.
    const QString batteries = run("place", {"batteries", "systemMedium", "includeMac=false"}).value("id").toString();
    const QString mac = run("place", {"mac", "systemSmall"}).value("id").toString();
    const QString device = run("place", {"device", "systemSmall"}).value("id").toString();
    ASSERT_TRUE(settle([&] {
        return !tree(batteries).value("isPlaceholder").toBool(true) && !tree(mac).value("isPlaceholder").toBool(true) &&
               !tree(device).value("isPlaceholder").toBool(true);
    }));
    ASSERT_TRUE(tree(mac).value("content").toObject().contains("children"));

    // The minute's repaint, then new timelines of the same snapshot.
    const Stamps rest = stamps();
    scheduler.advance(60s);
    reloadAndSettle();
    EXPECT_EQ(writtenSince(rest), QStringList()) << "nothing changed, nothing is written";
    EXPECT_EQ(run("render-now").value("ok").toBool(), true);
    EXPECT_EQ(writtenSince(rest).size(), 6) << "asked to, the host writes every picture";

    const Stamps before = stamps();
    const QJsonObject macBefore = tree(mac);
    setMacPercent(12);
    reloadAndSettle();
    QStringList written = writtenSince(before);
    written.sort();
    EXPECT_EQ(written, (QStringList{"renders/" + mac + ".json", "renders/" + mac + ".png"}));
    EXPECT_NE(tree(mac).value("content"), macBefore.value("content"));

    // The background style is read at every drawing: the minute's repaint shows a new one, though no tree changed.
    const Stamps styled = stamps();
    setBackgroundStyle("clear");
    scheduler.advance(60s);
    written = writtenSince(styled);
    written.sort();
    EXPECT_EQ(written, (QStringList{"renders/" + batteries + ".json", "renders/" + batteries + ".png",
                                    "renders/" + mac + ".json", "renders/" + mac + ".png",
                                    "renders/" + device + ".json", "renders/" + device + ".png"}));
}

// A stored widget this bundle does not offer (the other bundle's kind, a size its kind lacks here) is not shown, and
// stays stored: loading rewrites nothing, and the next change writes it back as it was.
TEST_F(WidgetHostWritesTest, WidgetsRefusedAtLoadStayInPlacedJson)
{
    const QByteArray stored = R"({"widgets":[
        {"id":"w1","kind":"io.tarnwick.ambrel.widget.batteries","family":"systemMedium","values":{}},
        {"id":"w2","kind":"io.tarnwick.ambrel.widget.device","family":"systemLarge","values":{"device":"dev:1"}},
        {"id":"w7","kind":"io.tarnwick.ambrel.widget.later","family":"systemSmall","values":{"x":true}}]})";
    {
        QFile file(folder.filePath(QString::fromLatin1(kPlacedFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    start();
    ASSERT_TRUE(settle([&] { return !tree("w1").value("isPlaceholder").toBool(true); }));
    EXPECT_EQ(placedBytes(), stored) << "loading rewrote placed.json";
    const QJsonArray shown = run("list").value("widgets").toArray();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).toObject().value("id").toString(), QStringLiteral("w1"));

    EXPECT_EQ(run("place", {"mac", "systemSmall"}).value("id").toString(), QStringLiteral("w8"))
        << "a new widget takes no refused widget's id";
    const auto reread = parsePlaced(placedBytes());
    ASSERT_TRUE(reread);
    const auto original = parsePlaced(stored);
    std::vector<PlacedWidget> expected = original.value().widgets;
    expected.insert(expected.begin() + 1, reread.value().widgets.at(1));
    ASSERT_EQ(reread.value().widgets.size(), 4u);
    EXPECT_EQ(reread.value().widgets.at(1).id, QStringLiteral("w8"));
    EXPECT_EQ(reread.value().widgets, expected) << placedBytes().toStdString();

    // The application's mirror holds only the widgets shown.
    QFile configurations(folder.filePath(QStringLiteral("configurations.json")));
    ASSERT_TRUE(configurations.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::toWidgetConfigurations(configurations.readAll()).value().size(), 2u);
}

// Only the redrawn widget's slot is repainted; what the window then shows is what a full repaint draws.
TEST_F(WidgetHostWritesTest, ARedrawnWidgetRepaintsItsSlotAsAFullRepaintWouldDrawIt)
{
    start();
    const QString mac = run("place", {"mac", "systemSmall"}).value("id").toString();
    const QString device = run("place", {"device", "systemSmall"}).value("id").toString();
    ASSERT_TRUE(settle([&] {
        return !tree(mac).value("isPlaceholder").toBool(true) && !tree(device).value("isPlaceholder").toBool(true);
    }));
    DesktopWindow desktop(*host);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    const auto shown = [&] { return desktop.screen()->grabWindow(desktop.winId()).toImage(); };
    const QImage before = shown();

    setMacPercent(12);
    reloadAndSettle();
    QCoreApplication::sendPostedEvents(); // the window's update request
    const QImage after = shown();
    // A gradient rasterised inside a clip may round a channel by one.
    EXPECT_EQ(differingShare(after, desktop.grab().toImage().convertToFormat(after.format()), 2), 0)
        << "the partial repaint left something stale";
    std::map<QString, QRect> slots;
    for (const DesktopWindow::Slot& slot : desktop.widgetSlots())
        slots[slot.id] = slot.rect.toAlignedRect();
    EXPECT_GT(differingShare(after.copy(slots.at(mac)), before.copy(slots.at(mac))), 0);
    EXPECT_EQ(after.copy(slots.at(device)), before.copy(slots.at(device)));
}

// Pictures are painted on a pooled thread, where Qt does not split the fills again, and the call returns once the
// picture is done; called from that thread (a nested paint), it paints in place rather than waiting on itself.
TEST(PaintOnPooledThreadTest, PaintsOnAPooledThreadAndReturnsWithThePicture)
{
    QThread* painter = nullptr;
    QThread* nested = nullptr;
    QImage picture;
    paintOnPooledThread([&] {
        painter = QThread::currentThread();
        paintOnPooledThread([&] { nested = QThread::currentThread(); });
        picture = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
    });
    EXPECT_NE(painter, QThread::currentThread());
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(painter));
    EXPECT_EQ(nested, painter);
    EXPECT_EQ(picture.pixel(399, 399), qRgb(255, 0, 0));
}

// A render's file decodes to the very picture painted, its translucent edges and density included, and so does a
// widget-sized picture of noise, which deflate cannot shrink.
TEST(EncodePngTest, DecodesToThePicturePaintedWithItsAlphaAndDensity)
{
    QImage ellipse(37, 21, QImage::Format_ARGB32_Premultiplied);
    ellipse.fill(Qt::transparent);
    {
        QPainter painter(&ellipse);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(30, 144, 255, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(2.5, 1.5, 31, 17));
    }
    ellipse.setDotsPerMeterX(5669);
    ellipse.setDotsPerMeterY(5669);

    QImage noise(728, 340, QImage::Format_ARGB32);
    quint32 state = 2463534242u;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            noise.setPixel(x, y, state);
        }

    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"a small ellipse at 144 dpi", ellipse},
        {"a widget-sized picture of noise", noise},
        {"the noise premultiplied, as a render is", noise.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"the noise in a colour table", noise.convertToFormat(QImage::Format_Indexed8)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = encodePng(c.picture);
        ASSERT_FALSE(file.isEmpty());
        const QImage decoded = QImage::fromData(file, "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), c.picture.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(decoded.dotsPerMeterX(), c.picture.dotsPerMeterX());
    }
    EXPECT_TRUE(encodePng(QImage()).isEmpty());
}

} // namespace
