/*
 * Paints one sheet per colour scheme with push buttons, pop-up buttons and an open menu, laid out
 * as labelled rows. Each button in the grids is built in a small window of its own, put into its
 * state, checked, and painted onto the sheet at a place worked out from its column and a running
 * y. The open menu gets a larger stage, so that button and menu keep their on-screen positions to
 * each other. If a check refuses a window, the rest of the sheet is still painted, but it is not
 * saved and the run fails.
 */
#include "tools/shots/ControlsShots.h"
#include "tools/shots/ShotSupport.h"

#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

using namespace kit;

namespace shots {

namespace {

// Image pixels per layout unit along each side; all other sizes here are in layout units.
constexpr qreal kRatio = 2.0;
constexpr int kMargin = 24;
constexpr int kLabelWidth = 170;
// Eight of these columns take 896 units, which also leaves room for the four pop-up columns at
// 600. The sheet's width is worked out from the push columns alone.
constexpr int kPushColumnWidth = 112;
constexpr int kPopUpColumnWidth = 150;
constexpr int kRowHeight = 34;
constexpr int kHeaderHeight = 28;
constexpr int kMenuStageHeight = 230;

enum class State { normal, pressed, disabled, focused };
// The order here is the order of the columns on the sheet. The loops below count to 8 and 4 by
// hand, so another state means changing those numbers too.
constexpr State kStates[] = {State::normal, State::pressed, State::disabled, State::focused};

QString stateName(State state)
{
    // With no default branch, a compiler that warns about unhandled enumerators points here when a
    // state is added. The empty string is returned only for a value outside the enum.
    switch (state) {
    case State::normal:
        return QStringLiteral("Normal");
    case State::pressed:
        return QStringLiteral("Pressed");
    case State::disabled:
        return QStringLiteral("Disabled");
    case State::focused:
        return QStringLiteral("Focused");
    }
    return {};
}

QString styleName(PushButton::Style style)
{
    switch (style) {
    case PushButton::Style::bordered:
        return QStringLiteral("Bordered");
    case PushButton::Style::borderedProminent:
        return QStringLiteral("Bordered Prominent");
    case PushButton::Style::borderless:
        return QStringLiteral("Borderless");
    case PushButton::Style::plain:
        return QStringLiteral("Plain");
    }
    return {};
}

QString sizeName(ControlSize size)
{
    // Any size but small is labelled regular, so a further size would need a branch of its own.
    return size == ControlSize::small ? QStringLiteral("small") : QStringLiteral("regular");
}

// One control shown on its own in a window of `scheme`, so it can hold the keyboard focus; drawn onto the sheet.
struct Cell {
    // Owns the control created in it, so each control disappears with its cell at the end of the
    // loop step.
    QWidget window;
    explicit Cell(ColorScheme scheme)
    {
        setWindowColorScheme(&window, scheme);
        window.resize(kPopUpColumnWidth + 40, kRowHeight + 20);
    }
};

// Keeps an image and the painter open on it. Callers place things in layout units, and the image's
// device pixel ratio scales them to pixels.
class Sheet {
public:
    Sheet(QSize size, ColorScheme scheme)
        : scheme_(scheme), image_((QSizeF(size) * kRatio).toSize(), QImage::Format_ARGB32_Premultiplied)
    {
        // Set before the painter opens, so that the painter works in layout units: a sheet 1114
        // wide becomes an image of 2228 pixels.
        image_.setDevicePixelRatio(kRatio);
        image_.fill(systemColor(SystemColor::windowBackground, scheme));
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::TextAntialiasing);
    }

    void text(const QRectF& rect, const QString& text, bool heading = false)
    {
        // Font and pen are set on every call, so a heading leaves nothing behind for the next
        // label.
        painter_->setFont(heading ? systemFont(13, FontWeight::semibold) : systemFont(11));
        painter_->setPen(systemColor(heading ? SystemColor::label : SystemColor::secondaryLabel, scheme_));
        painter_->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // Draws `widget` (no window background) with its top-left at `at`.
    void draw(QWidget& widget, QPointF at)
    {
        // Saving and restoring the painter keeps the shift for one widget from adding to the shift
        // for the next.
        painter_->save();
        painter_->translate(at);
        widget.render(painter_.get(), QPoint(), QRegion(), QWidget::DrawChildren);
        painter_->restore();
    }

    QImage finish()
    {
        // Ends the painting before the image is handed out. The painter is gone afterwards, so
        // neither text() nor draw() may be called after this.
        painter_.reset();
        return image_;
    }

private:
    ColorScheme scheme_;
    QImage image_;
    // Declared after the image, so it is destroyed first; a painter must not outlive the image it
    // paints on.
    std::unique_ptr<QPainter> painter_;
};

// Gives `control` the keyboard focus as Tab would, in its own active window.
void focusFromKeyboard(QWidget& window, QWidget& control)
{
    window.show();
    // A widget holds the keyboard focus only while its window is the active one.
    QApplication::setActiveWindow(&window);
    // The window's activation arrives as an event; focus given before it would come in as the window's, not Tab's.
    QApplication::processEvents();
    // The activation focuses the first control for the window; Tab's focus is a change of its own.
    control.clearFocus();
    // The Tab reason reaches the control with its focus event, which lets it tell keyboard focus
    // from a click.
    control.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

} // namespace

platform::Result<QStringList, QString> renderControlsShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);

    const PushButton::Style pushStyles[] = {PushButton::Style::bordered, PushButton::Style::borderedProminent,
                                            PushButton::Style::borderless, PushButton::Style::plain};
    const ControlSize sizes[] = {ControlSize::regular, ControlSize::small};
    const PopUpButton::Style popUpStyles[] = {PopUpButton::Style::bordered, PopUpButton::Style::borderless};

    // Four styles times two sizes, matching the arrays above. These counts only size the sheet, so
    // a longer array with an old count would run off the bottom.
    const int pushRows = 4 * 2;
    const int popUpRows = 2 * 2;
    // 24 × 2 + 170 + 8 × 112 = 1114.
    const int width = kMargin * 2 + kLabelWidth + 8 * kPushColumnWidth;
    // Adds up the blocks in the order y walks through them below: 48 for the margins, 328 for the
    // push buttons, 16, 192 for the pop-ups, 16, then 28 and 230 for the menu, 858 in all. A step
    // added to y has to be added here as well.
    const int height = kMargin * 2 + (kHeaderHeight * 2 + pushRows * kRowHeight) + 16 +
                       (kHeaderHeight * 2 + popUpRows * kRowHeight) + 16 + kHeaderHeight + kMenuStageHeight;

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name =
            scheme == ColorScheme::dark ? QStringLiteral("controls-dark.png") : QStringLiteral("controls-light.png");
        Sheet sheet(QSize(width, height), scheme);
        // Holds the first refusal only. The lambda below cannot return from the function itself,
        // so the reason waits here until the sheet is complete.
        QString refused;
        // Checks the whole window but paints just the control. Once something has been refused,
        // later checks are skipped while the painting goes on.
        const auto shoot = [&](QWidget& window, QWidget& control, QPointF at) {
            if (refused.isEmpty())
                if (auto clean = checkNoStockControls(window, name); !clean) refused = clean.error();
            sheet.draw(control, at);
        };

        qreal y = kMargin;
        sheet.text(QRectF(kMargin, y, 300, kHeaderHeight), QStringLiteral("Push buttons"), true);
        y += kHeaderHeight;
        // Columns go in pairs, plain and then with a symbol: column 5 gives state 5 / 2 = 2,
        // Disabled, and being odd it has the symbol.
        for (int column = 0; column < 8; ++column)
            sheet.text(QRectF(kMargin + kLabelWidth + column * kPushColumnWidth, y, kPushColumnWidth, kHeaderHeight),
                       stateName(kStates[column / 2]) + (column % 2 ? QStringLiteral(" + symbol") : QString()));
        y += kHeaderHeight;
        for (const PushButton::Style style : pushStyles)
            for (const ControlSize size : sizes) {
                sheet.text(QRectF(kMargin, y, kLabelWidth, kRowHeight), styleName(style) + u' ' + sizeName(size));
                for (int column = 0; column < 8; ++column) {
                    const State state = kStates[column / 2];
                    Cell cell(scheme);
                    auto* button = new PushButton(QStringLiteral("Button"), style, size, &cell.window);
                    button->setObjectName(QStringLiteral("reviewPushButton"));
                    if (column % 2) button->setSymbol("gearshape"_sym);
                    // The cell has no layout to size the button, so it takes its own hint, read
                    // after the symbol is set so that the symbol can count.
                    button->resize(button->sizeHint());
                    if (state == State::pressed) button->setDown(true);
                    if (state == State::disabled) button->setEnabled(false);
                    if (state == State::focused) focusFromKeyboard(cell.window, *button);
                    // Centres the button in its row: one 24 high starts (34 - 24) / 2 = 5 below
                    // the row's top. Dividing by 2.0 keeps the half for odd heights.
                    const qreal top = y + (kRowHeight - button->height()) / 2.0;
                    shoot(cell.window, *button, QPointF(kMargin + kLabelWidth + column * kPushColumnWidth, top));
                }
                y += kRowHeight;
            }

        y += 16;
        sheet.text(QRectF(kMargin, y, 300, kHeaderHeight), QStringLiteral("Pop-up buttons"), true);
        y += kHeaderHeight;
        for (int column = 0; column < 4; ++column)
            sheet.text(QRectF(kMargin + kLabelWidth + column * kPopUpColumnWidth, y, kPopUpColumnWidth, kHeaderHeight),
                       stateName(kStates[column]) +
                           (kStates[column] == State::pressed ? QStringLiteral(" (menu open)") : QString()));
        y += kHeaderHeight;
        for (const PopUpButton::Style style : popUpStyles)
            for (const ControlSize size : sizes) {
                sheet.text(QRectF(kMargin, y, kLabelWidth, kRowHeight),
                           (style == PopUpButton::Style::bordered ? QStringLiteral("Bordered")
                                                                  : QStringLiteral("Borderless")) +
                               u' ' + sizeName(size));
                for (int column = 0; column < 4; ++column) {
                    const State state = kStates[column];
                    Cell cell(scheme);
                    auto* popUp = new PopUpButton(style, size, &cell.window);
                    popUp->setObjectName(QStringLiteral("reviewPopUpButton"));
                    for (const char* title : {"Automatic", "Light", "Dark"})
                        popUp->addItem(QString::fromLatin1(title), QString::fromLatin1(title));
                    popUp->setCurrentIndex(0);
                    // Bordered buttons get one common width, 20 less than their column, while
                    // borderless ones stay as wide as their hint asks.
                    popUp->setFixedWidth(style == PopUpButton::Style::bordered ? 130 : popUp->sizeHint().width());
                    popUp->resize(popUp->width(), popUp->sizeHint().height());
                    if (state == State::disabled) popUp->setEnabled(false);
                    if (state == State::focused) focusFromKeyboard(cell.window, *popUp);
                    // The pressed look comes from really opening the menu, with the window shown
                    // first. Only the button is painted in this grid, not its menu.
                    if (state == State::pressed) {
                        cell.window.show();
                        popUp->showMenu();
                    }
                    const qreal top = y + (kRowHeight - popUp->height()) / 2.0;
                    shoot(cell.window, *popUp, QPointF(kMargin + kLabelWidth + column * kPopUpColumnWidth, top));
                    // Called for every state, though only the pressed one opened a menu, so that
                    // no menu is still open when its cell goes.
                    popUp->hideMenu();
                }
                y += kRowHeight;
            }

        y += 16;
        sheet.text(QRectF(kMargin, y, 400, kHeaderHeight), QStringLiteral("Open pop-up menu"), true);
        y += kHeaderHeight;
        {
            // The menu opens over the button with the chosen item over its title; the stage leaves room above.
            QWidget stage;
            setWindowColorScheme(&stage, scheme);
            stage.resize(width - 2 * kMargin, kMenuStageHeight);
            auto* popUp = new PopUpButton(&stage);
            popUp->setObjectName(QStringLiteral("reviewOpenPopUpButton"));
            popUp->addHeading(QStringLiteral("Menu Bar Icon"));
            popUp->addItem(QStringLiteral("Battery Indicator"), 0, QStringLiteral("Shows the charge level and state"));
            popUp->addItem(QStringLiteral("Minimal"), 1, QStringLiteral("Just the percentage"), "bolt.fill"_sym);
            popUp->addSeparator();
            popUp->addItem(QStringLiteral("Ambrel Logo"), 2, QStringLiteral("The app's logo, tinted"));
            popUp->setCurrentIndex(2);
            popUp->setFixedWidth(170);
            // The same 40 and 80 are used again when the button is painted below; the two places
            // have to change together.
            popUp->move(40, 80);
            popUp->resize(170, popUp->sizeHint().height());
            stage.show();
            QApplication::processEvents();
            popUp->showMenu();
            PopUpMenu* menu = popUp->menu();
            // Unlike a refused check, this ends the run at once, as there is nothing to paint
            // without the menu.
            if (!menu) return Rendered::failure(name + QStringLiteral(": the pop-up menu did not open"));
            // Counted from zero over all five entries, heading and separator included, 4 is the
            // last one.
            menu->setHighlightedIndex(4);
            QApplication::processEvents();
            shoot(stage, *popUp, QPointF(kMargin + 40, y + 80));
            if (refused.isEmpty())
                if (auto clean = checkNoStockControls(*menu, name); !clean) refused = clean.error();
            // Takes the menu's place relative to the stage from the screen: a stage at (200, 100)
            // and a menu at (230, 130) give (30, 30), which is then added to the stage's origin on
            // the sheet.
            const QPoint offset = menu->pos() - stage.mapToGlobal(QPoint(0, 0));
            sheet.draw(*menu, QPointF(kMargin + offset.x(), y + offset.y()));
            popUp->hideMenu();
        }

        // Comes before the save, so a refused sheet writes no file; a light sheet saved earlier
        // stays when the dark one is refused.
        if (!refused.isEmpty()) return Rendered::failure(refused);
        const auto saved = saveShot(sheet.finish(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
