/*
 * Checks what the kit's widgets paint, how they react to events and when they hold subscriptions.
 * The painting tests grab a widget or fill an image and then read single pixels, with wide
 * lightness bounds instead of exact colours. Show, hide, enter and leave are triggered directly,
 * so their effects can be checked on the next line without an event loop. Publisher counts its own
 * listeners, which lets the first WhileShown test watch a subscription come and go from outside.
 */
#include "ui/kit/Card.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace kit;

namespace {

void saveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    image.save(dir + u'/' + name);
}

// A window of `scheme` holding `content` on a plain background, grabbed as an image.
QImage grabOn(QWidget& window, ColorScheme scheme)
{
    // The scheme is set before the window is shown, so its first painting already uses it.
    // Handling the pending events lets the layout and the painting settle before the grab.
    setWindowColorScheme(&window, scheme);
    window.setAutoFillBackground(true);
    window.resize(240, 120);
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

TEST(Card, DrawsItsOutlineOverItsContent)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new Card(&window);
    layout->addWidget(card);
    auto* label = new QLabel(QStringLiteral("Battery Health"));
    label->setObjectName(QStringLiteral("title"));
    card->contentLayout()->addWidget(label);

    const QImage light = grabOn(window, ColorScheme::light);
    saveScreenshot(light, QStringLiteral("card-light.png"));

    // The outline stays the topmost child, above content added after it.
    EXPECT_EQ(card->children().last()->isWidgetType() ? card->children().last() : nullptr,
              card->findChildren<QWidget*>().last());
    // Qt keeps child widgets in stacking order with the topmost last, so the label must not be the
    // last one although it was added after the card was built.
    EXPECT_NE(card->findChildren<QWidget*>().last(), label);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("title")), label);
    EXPECT_TRUE(card->shape().contains(QRectF(card->rect()).center()));
    EXPECT_FALSE(card->shape().contains(QPointF(0.5, 0.5)));
}

TEST(Card, FollowsItsWindowsAppearance)
{
    QWidget lightWindow;
    (new QVBoxLayout(&lightWindow))->addWidget(new Card(&lightWindow));
    QWidget darkWindow;
    (new QVBoxLayout(&darkWindow))->addWidget(new Card(&darkWindow));

    const QImage light = grabOn(lightWindow, ColorScheme::light);
    const QImage dark = grabOn(darkWindow, ColorScheme::dark);
    saveScreenshot(dark, QStringLiteral("card-dark.png"));

    const QPoint middle(light.width() / 2, light.height() / 2);
    EXPECT_GT(QColor(light.pixel(middle)).lightness(), 200);
    EXPECT_LT(QColor(dark.pixel(middle)).lightness(), 100);
}

TEST(VisualEffectView, MaterialsAreLightInLightAndDarkInDark)
{
    for (const VisualEffectMaterial material : {VisualEffectMaterial::menu, VisualEffectMaterial::popover,
                                                VisualEffectMaterial::ultraThin, VisualEffectMaterial::hudWindow}) {
        QImage onGrey(20, 20, QImage::Format_ARGB32_Premultiplied);
        QPainterPath shape;
        shape.addRect(0, 0, 20, 20);
        // The grey is filled in again for each scheme, or the second would be painted over the
        // first. The painter is ended by hand because the return value is read from the image
        // before the painter's destructor would run.
        const auto paintIn = [&](ColorScheme scheme) {
            onGrey.fill(QColor(128, 128, 128));
            QPainter painter(&onGrey);
            paintMaterial(painter, shape, material, VisualEffectBlendingMode::withinWindow, scheme);
            painter.end();
            return QColor(onGrey.pixel(10, 10)).lightness();
        };
        EXPECT_GT(paintIn(ColorScheme::light), 128) << static_cast<int>(material);
        EXPECT_LT(paintIn(ColorScheme::dark), 128) << static_cast<int>(material);
    }
}

TEST(VisualEffectView, BlursItsBackdrop)
{
    QImage stripes(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Stripes four pixels wide: column 17 gives 17 / 4 = 4, even and black, and column 21 gives 5,
    // odd and white. Those are the two columns compared below, so without a blur they would lie
    // far apart.
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) {
            stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    VisualEffectView view(VisualEffectMaterial::ultraThin);
    view.resize(40, 40);
    view.setBackdrop(stripes);

    const QImage image = view.grab().toImage();

    // Neighbouring stripes blend into each other instead of staying black and white.
    const int left = QColor(image.pixel(17, 20)).lightness();
    const int right = QColor(image.pixel(21, 20)).lightness();
    EXPECT_LT(std::abs(left - right), 60);
}

TEST(HoverTracker, FollowsEnterAndLeave)
{
    QWidget widget;
    auto* tracker = new HoverTracker(&widget);
    std::vector<bool> changes;
    QObject::connect(tracker, &HoverTracker::hoveredChanged, [&](bool hovered) { changes.push_back(hovered); });

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&widget, &enter);
    // The second enter finds the tracker already hovered and must not be reported again, so three
    // events leave two changes.
    QApplication::sendEvent(&widget, &enter);
    EXPECT_TRUE(tracker->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);

    EXPECT_FALSE(tracker->isHovered());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

} // namespace

// A publisher for WhileShown: a signal and a count of the slots listening to it.
class Publisher final : public QObject {
    Q_OBJECT
public:
    // QObject::receivers() is protected, so the count needs a member of the class. It looks the
    // signal up by its text, which has to match the declaration below.
    int listeners() const { return receivers(SIGNAL(published())); }
Q_SIGNALS:
    void published();
};

TEST(WhileShown, SubscribesWhileItsViewIsShownAndCatchesUpOnEachShowing)
{
    Publisher publisher;
    QWidget window;
    auto* view = new QWidget(&window);
    int catchUps = 0;
    int heard = 0;
    auto* whileShown = new WhileShown(view, [&] { ++catchUps; });
    whileShown->connect(&publisher, &Publisher::published, [&] { ++heard; });
    EXPECT_EQ(publisher.listeners(), 0) << "a view in a window never shown holds nothing";

    window.show();
    EXPECT_EQ(publisher.listeners(), 1);
    EXPECT_EQ(catchUps, 1);
    Q_EMIT publisher.published();
    EXPECT_EQ(heard, 1);

    // Its window closing hides the view too.
    window.hide();
    EXPECT_FALSE(whileShown->isSubscribed());
    EXPECT_EQ(publisher.listeners(), 0);
    // Published with nobody listening: `heard` stays at 1, and the next showing makes up for it by
    // running the catch-up.
    Q_EMIT publisher.published();
    EXPECT_EQ(heard, 1);

    window.show();
    EXPECT_EQ(catchUps, 2) << "what was published meanwhile is caught up once";
    EXPECT_EQ(publisher.listeners(), 1);
    // The view hidden on its own, in a window that stays.
    view->hide();
    EXPECT_EQ(publisher.listeners(), 0);
    // A deleted QObject leaves its parent's list of children, so the window does not delete the
    // view a second time.
    delete view;
    EXPECT_EQ(publisher.listeners(), 0);
}

TEST(WhileShown, AViewAlreadyShownIsSubscribedAtOnce)
{
    Publisher publisher;
    QWidget view;
    view.show();
    int catchUps = 0;
    auto* whileShown = new WhileShown(&view, [&] { ++catchUps; });
    // add() takes a function that subscribes and hands back a token holding the way to undo it.
    // The view is already visible, so the function runs at once, while the catch-up does not:
    // nothing can have been missed yet.
    whileShown->add([&] {
        const auto connection = QObject::connect(&publisher, &Publisher::published, &view, [] {});
        return platform::ObserverToken([connection] { QObject::disconnect(connection); });
    });
    EXPECT_EQ(publisher.listeners(), 1);
    EXPECT_EQ(catchUps, 0);
}

#include "WidgetTest.moc"
