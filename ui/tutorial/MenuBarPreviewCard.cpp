/*
 * Draws a small mock desktop with a menu bar and two tutorial steps, and keeps its sample icon in
 * line with the stored settings. The constructor builds the widgets and then observes the
 * settings; a change of setting or a choice in the picker leads to refresh(), which reads
 * everything anew and passes it to the hidden preview view that ScaledPreview paints from. The
 * menu bar is placed by hand through layoutMenuBar(), while the steps sit in layouts that
 * OffsetLayout shifts. Each step's button opens a popover, one of each kind at a time.
 */
#include "ui/tutorial/MenuBarPreviewCard.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WallpaperHelper.h"
#include "ui/menubar/MenuBarIconPicker.h"
#include "ui/menubar/MenuBarSettingKeys.h"
#include "ui/tutorial/MenuBarHelpPopover.h"
#include "ui/tutorial/RemoveBatteryIconTutorial.h"
#include "ui/tutorial/TutorialText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <utility>

using namespace menubar;
using namespace kit;
using namespace foundation;

namespace tutorial {

namespace {

// The mock desktop is dark whatever the application's appearance, so its secondary texts use the dark member.
constexpr ColorScheme kDesktopScheme = ColorScheme::dark;
// Multiplies the logo's point size, so the logo is laid out at its small size.
constexpr qreal kLogoScale = 0.81;
// Applied only when painting, so the sample keeps the room of its full size in the menu bar.
constexpr qreal kPreviewScale = 0.82;

// Shows the preview view (kept off screen, as the model of the sample) scaled about its centre, as a scale effect
// does: the layout keeps the view's own size. The sample is rendered at the device's resolution and then scaled.
class ScaledPreview final : public QWidget {
public:
    // Takes the preview view over as a child. It stays hidden and serves as the source of the
    // inputs and the size hint.
    ScaledPreview(MenuBarIconPreviewView* preview, qreal scale, QWidget* parent)
        : QWidget(parent), preview_(preview), scale_(scale)
    {
        preview_->setParent(this);
        preview_->setAttribute(Qt::WA_DontShowOnScreen);
        preview_->hide();
        // Clicks on the sample go to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The unscaled size on purpose: the scale changes what is painted, not the room it takes.
    QSize sizeHint() const override { return preview_->sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The sample is drawn from its own natural raster and scaled once: drawn under a scaled painter the battery
        // glyph loses its right end (nub and text edge).
        const auto sample = MenuBarIconPreviewView::sample(preview_->inputs(), kDesktopScheme);
        // Rendered well above the screen's resolution and scaled down smoothly: the glyph snaps its edges to whole
        // device pixels, which at a fraction of a pixel per point would cut it.
        const qreal ratio = std::max<qreal>(devicePixelRatioF(), 1.0) * 4;
        // The raster's resolution and the painted size are separate: at a device pixel ratio of 2
        // the image is rendered at 8 pixels per point, while `shown` is in points and decides how
        // large it appears.
        QImage image;
        QSizeF shown;
        // A battery is reduced by its own preview scale as well as by this widget's; a logo only
        // by the latter. A logo with an icon size of 20 is shown 20 * 0.82 = 16.4 points wide.
        if (const auto* icon = std::get_if<BatteryIconView>(&sample)) {
            const qreal scale = MenuBarIconPreviewView::kBatteryScale * scale_;
            image = icon->render(ratio);
            shown = icon->naturalRasterSize() * scale;
        } else {
            const auto& logo = std::get<StaticLogoIconView>(sample);
            const QSizeF side(logo.iconSize, logo.iconSize);
            image = logo.render(side, ratio);
            shown = side * scale_;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QRectF(rect()).center() - QPointF(shown.width(), shown.height()) / 2, shown), image);
    }

private:
    MenuBarIconPreviewView* preview_;
    qreal scale_;
};

// A plain button whose label is a symbol.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(const SymbolName& symbol, const SymbolStyle& style, QWidget* parent)
        : QAbstractButton(parent), symbol_(symbol), style_(style)
    {
        setCursor(Qt::PointingHandCursor);
        // The size is fixed here from the initial style. toSize() rounds to whole points, and the
        // two extra points leave an edge around the symbol: 11.4 by 11.4 becomes 13 by 13.
        setFixedSize(SymbolProvider::shared().naturalSize(symbol_, style_).toSize() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy, so the fading while the button is held down affects this paint alone.
        SymbolStyle style = style_;
        if (isDown()) style.color = withOpacity(style.color, 0.6);
        SymbolProvider::shared().paint(painter, QRectF(rect()), symbol_, style);
    }

private:
    SymbolName symbol_;
    SymbolStyle style_;
};

// Lays out one layout as if it stood where this one stands, then moves it by `offset` without taking or giving up
// room, as an offset does: the column's width stays the width its texts are laid out for.
class OffsetLayout final : public QLayout {
public:
    // Holds exactly one item, the layout given here; addItem() keeps the first and does not
    // replace it.
    OffsetLayout(QLayout* inner, QPoint offset) : offset_(offset)
    {
        setContentsMargins(0, 0, 0, 0);
        addItem(inner);
    }
    // A QLayout does not delete its items by itself, so the inner layout is deleted here. After
    // takeAt() the pointer is null and nothing happens.
    ~OffsetLayout() override { delete inner_; }

    void addItem(QLayoutItem* item) override
    {
        if (inner_ == nullptr) inner_ = item;
    }
    int count() const override { return inner_ ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? inner_ : nullptr; }
    QLayoutItem* takeAt(int index) override
    {
        if (index != 0) return nullptr;
        // Hands the item and its ownership to the caller and leaves the layout empty, so the
        // destructor does not delete it a second time.
        return std::exchange(inner_, nullptr);
    }
    // The size queries pass the inner layout's answers on unchanged; the offset is left out, so
    // the surrounding layout reserves room as if nothing had moved.
    QSize sizeHint() const override { return inner_ ? inner_->sizeHint() : QSize(); }
    QSize minimumSize() const override { return inner_ ? inner_->minimumSize() : QSize(); }
    QSize maximumSize() const override { return inner_ ? inner_->maximumSize() : QLayout::maximumSize(); }
    Qt::Orientations expandingDirections() const override
    {
        return inner_ ? inner_->expandingDirections() : Qt::Orientations();
    }
    // Has to be forwarded along with heightForWidth(): the step texts wrap, and without it a
    // narrow column would not get the height for their extra lines.
    bool hasHeightForWidth() const override { return inner_ && inner_->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return inner_ ? inner_->heightForWidth(width) : -1; }
    void invalidate() override
    {
        // The inner layout caches its own hints; if only this one were invalidated, a changed text
        // would still be measured at its old size.
        if (inner_) inner_->invalidate();
        QLayout::invalidate();
    }
    void setGeometry(const QRect& rect) override
    {
        // The base class records the unmoved rectangle, so geometry() stays the place the parent
        // assigned. Only the inner layout is shifted: a rectangle at x 40 with an offset of -27
        // puts it at x 13.
        QLayout::setGeometry(rect);
        if (inner_) inner_->setGeometry(rect.translated(offset_));
    }

private:
    QLayoutItem* inner_ = nullptr;
    QPoint offset_;
};

// A step's text: one line while the column has room for it, wrapped at word breaks when it has not (the onboarding's
// middle card, a longer translation), never cut at its edge. A wrapping QLabel asks for a narrower, balanced shape of
// its own, so the one-line width is what it asks for here.
class StepText final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // Rounded up with one point to spare, so that a fraction lost in layout does not wrap the
        // last word: an advance of 143.2 without margins gives 144 + 1 = 145.
        const int line = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1 +
                         margins.left() + margins.right() + 2 * margin();
        // The height is asked for at that same width, so width and height describe the same
        // one-line shape.
        return {line, heightForWidth(line)};
    }
};

// Our own desktop picture for when the bundle has none: a dusk gradient with a soft green light.
void paintDefaultWallpaper(QPainter& painter, const QRectF& rect)
{
    QLinearGradient sky(rect.topLeft(), rect.bottomRight());
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    sky.setColorAt(0.55, QColor(0x2c, 0x6e, 0x73));
    sky.setColorAt(1, QColor(0xd9, 0x9a, 0x5b));
    painter.fillRect(rect, sky);
    // The light is centred on the bottom edge, a fifth of the way across: for a width of 400 at x
    // 80, with a radius of 320.
    QRadialGradient glow(QPointF(rect.left() + rect.width() * 0.2, rect.bottom()), rect.width() * 0.8);
    glow.setColorAt(0, QColor(0x04, 0xbb, 0x66, 90));
    // The same green with zero opacity, so the light fades out without changing hue.
    glow.setColorAt(1, QColor(0x04, 0xbb, 0x66, 0));
    painter.fillRect(rect, glow);
}

QLabel* stepText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new StepText(parent);
    // StepText::sizeHint() measures the characters of text() as they stand, which matches what is
    // drawn only for plain text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel draws its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// An image drawn to fill `rect` with its aspect ratio kept, centred (content mode fill).
QRectF aspectFill(QSizeF image, const QRectF& rect)
{
    // An empty size has no proportions to keep, so the whole rectangle is used.
    if (image.isEmpty()) return rect;
    // The result may reach beyond `rect`, and the caller has to clip it: 1600 by 1000 into 400 by
    // 200 gives 400 by 250, with 25 points over at the top and bottom.
    image.scale(rect.size(), Qt::KeepAspectRatioByExpanding);
    return QRectF(rect.center() - QPointF(image.width(), image.height()) / 2, image);
}

} // namespace

// Takes a snapshot of the stored settings. Later changes do not reach it, so refresh() reads a new
// one each time.
MenuBarPreviewSettings MenuBarPreviewSettings::read(const platform::UserDefaults& defaults)
{
    MenuBarPreviewSettings s;
    s.staticLogoColor = storedStaticLogoColor(defaults);
    s.batteryIconAppearance = storedBatteryIconAppearance(defaults, kBatteryIconAppearanceSetting);
    s.minimalStatusColors = menubar::kMinimalStatusColors.readFrom(defaults);
    s.batteryIndicatorAppearance = storedBatteryIconAppearance(defaults, kBatteryIndicatorAppearanceSetting);
    s.batteryIndicatorStatusColors = menubar::kBatteryIndicatorStatusColors.readFrom(defaults);
    s.hideMenuBarText = menubar::kHideMenuBarText.readFrom(defaults);
    s.menuBarIconSize = storedMenuBarIconSize(defaults);
    return s;
}

// Has to name the same settings that read() uses: the card observes these keys, and a setting
// missing here would change without the sample being redrawn. The icon type is not among them; the
// card adds its key separately.
const std::array<const char*, 7>& MenuBarPreviewSettings::keys()
{
    static const std::array<const char*, 7> kKeys{
        kStaticLogoColorSetting.name,
        kBatteryIconAppearanceSetting.name,
        menubar::kMinimalStatusColors.name,
        kBatteryIndicatorAppearanceSetting.name,
        menubar::kBatteryIndicatorStatusColors.name,
        menubar::kHideMenuBarText.name,
        kMenuBarIconSizeSetting.name,
    };
    return kKeys;
}

MenuBarIconPreviewView::Inputs menuBarPreviewInputs(MenuBarIconType iconType, const MenuBarPreviewSettings& settings)
{
    // The battery indicator has its own appearance and status colour settings; every other type
    // takes the general pair, even one that makes no use of it.
    const bool indicator = iconType == MenuBarIconType::batteryIndicator;
    MenuBarIconPreviewView::Inputs inputs;
    inputs.iconType = iconType;
    inputs.logoColor = settings.staticLogoColor;
    inputs.appearance = indicator ? settings.batteryIndicatorAppearance : settings.batteryIconAppearance;
    inputs.useStatusColors = indicator ? settings.batteryIndicatorStatusColors : settings.minimalStatusColors;
    // The setting says to hide the text and the input says to show it, hence the negation.
    inputs.showText = !settings.hideMenuBarText;
    inputs.scale = scaleFactor(settings.menuBarIconSize, iconType);
    inputs.heightScale = heightScale(settings.menuBarIconSize, iconType);
    return inputs;
}

// Both functions keep a reference to `defaults`, which must therefore outlive the binding and
// whatever holds a copy of it.
MenuBarIconTypeBinding MenuBarIconTypeBinding::stored(platform::UserDefaults& defaults)
{
    return {[&defaults] { return storedMenuBarIconType(defaults); },
            [&defaults](MenuBarIconType type) { kMenuBarIconTypeSetting.writeTo(defaults, rawValue(type)); }};
}

// Builds the menu bar, the steps and the optional picker, then connects the buttons and observers
// last, when everything refresh() touches exists.
MenuBarPreviewCard::MenuBarPreviewCard(MenuBarIconTypeBinding menuBarIconType, bool showAppearanceSelector,
                                       platform::UserDefaults& defaults, const TutorialEnvironment& env,
                                       WallpaperHelper* wallpaper, QWidget* parent)
    : QWidget(parent), binding_(std::move(menuBarIconType)), defaults_(defaults), env_(env), wallpaper_(wallpaper)
{
    setObjectName(QStringLiteral("MenuBarPreviewCard"));
    // Asks the member, as the parameter has been moved from. A binding without a getter yields the
    // default type, here and in refresh().
    const MenuBarIconType type = binding_.get ? binding_.get() : kDefaultMenuBarIconType;

    // The mock menu bar along the top: a row outside the layout, moved up by kMenuBarLift (the card clips it).
    menuBar_ = new QWidget(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    auto* bar = new QHBoxLayout(menuBar_);
    bar->setSpacing(0);
    bar->setContentsMargins(0, 0, 0, 0);
    const SymbolStyle logoStyle{textStylePointSize(TextStyle::body) * kLogoScale, FontWeight::regular,
                                withOpacity(Qt::white, 0.9)};
    auto* logo = symbolLabel("apple.logo"_sym, logoStyle, menuBar_);
    logo->setContentsMargins(14, 6, 12, 6);
    bar->addWidget(logo, 0, Qt::AlignVCenter);
    bar->addStretch();
    // Made without a parent; ScaledPreview adopts it in the next statement but one.
    preview_ = new MenuBarIconPreviewView(menuBarPreviewInputs(type, MenuBarPreviewSettings::read(defaults_)));
    preview_->setObjectName(QStringLiteral("preview"));
    previewHost_ = new ScaledPreview(preview_, kPreviewScale, menuBar_);
    auto* previewBox = new QHBoxLayout;
    previewBox->setContentsMargins(12, 6, 12, 6);
    previewBox->addWidget(previewHost_);
    bar->addLayout(previewBox);

    // The instructions, pushed to the bottom.
    auto* instructions = new QVBoxLayout(this);
    instructions->setContentsMargins(16, 16, 16, 16);
    // Takes up all spare height, so the steps and the picker stay at the bottom however tall the
    // card is.
    instructions->addStretch();

    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    block->setContentsMargins(16, 8, 0, 8);
    // makeStep() also fills in the button pointer, so helpButton_ and tutorialButton_ are valid
    // only after these two calls.
    QWidget* first = makeStep(
        "1.circle"_sym, localized(QStringLiteral("Control Ambrel from the menu bar"), "Menu bar preview step 1"),
        localized(QStringLiteral("Don't see it?"), "Menu bar preview step 1 help link"), 19, &helpButton_);
    QWidget* second =
        makeStep("2.circle"_sym,
                 localized(QStringLiteral("Remove default battery icon from menu bar"), "Menu bar preview step 2"),
                 localized(QStringLiteral("Click to see quick tutorial"), "Menu bar preview step 2 tutorial link"), 18,
                 &tutorialButton_);
    helpButton_->setObjectName(QStringLiteral("helpButton"));
    tutorialButton_->setObjectName(QStringLiteral("tutorialButton"));
    // The first step sits 27 points left of the centre line.
    auto* firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->addWidget(first, 0, Qt::AlignHCenter);
    block->addLayout(new OffsetLayout(firstRow, QPoint(-27, 0)));
    // Outside the inner OffsetLayout, so the second step stays on the block's centre line.
    block->addWidget(second, 0, Qt::AlignHCenter);

    // The block is centred, then moved 25 points left and 5 up.
    auto* blockRow = new QHBoxLayout;
    blockRow->setContentsMargins(0, 0, 0, 0);
    blockRow->addStretch();
    blockRow->addLayout(block);
    blockRow->addStretch();
    // The offsets add up: the first step ends up 27 + 25 = 52 points left of where centring alone
    // would put it, the second 25.
    instructions->addLayout(new OffsetLayout(blockRow, QPoint(-25, -5)));

    if (showAppearanceSelector) {
        picker_ = new MenuBarIconPicker(type, this);
        picker_->setObjectName(QStringLiteral("picker"));
        connect(picker_, &MenuBarIconPicker::valueChanged, this, [this](MenuBarIconType chosen) {
            // The choice is written first and read back by refresh(). The call is made here
            // because a binding need not store its value under an observed key. Without a setter,
            // the refresh returns the picker to the bound type.
            if (binding_.set) binding_.set(chosen);
            refresh();
        });
        instructions->addWidget(picker_);
    }
    // The menu bar was created before the steps and the picker, and later siblings lie on top of
    // earlier ones, so it is raised above them.
    menuBar_->raise();

    connect(helpButton_, &QAbstractButton::clicked, this, &MenuBarPreviewCard::showHelpPopover);
    connect(tutorialButton_, &QAbstractButton::clicked, this, &MenuBarPreviewCard::showVideoTutorial);

    // The icon type's key plus the seven from keys(), so a change made elsewhere in the
    // application also reaches the sample.
    std::vector<QString> keys{kMenuBarIconTypeSetting.key()};
    for (const char* key : MenuBarPreviewSettings::keys())
        keys.push_back(QString::fromLatin1(key));
    for (const QString& key : keys)
        observers_.push_back(defaults_.observe(key, [this](const QString&, const platform::Value&) { refresh(); }));
    // A new wallpaper affects only the painted background, so a repaint is enough. The helper may
    // be null; the card then paints one of its own pictures.
    if (wallpaper_) connect(wallpaper_, &WallpaperHelper::currentWallpaperChanged, this, [this] { update(); });
}

MenuBarPreviewCard::~MenuBarPreviewCard()
{
    // Popovers are windows of their own; they go with the card.
    delete helpPopover_.data();
    // Both are deleted in the destructor's body, while the members that the closed handlers write
    // to still exist. With no popover open the pointer is null and delete does nothing.
    delete tutorialPopover_.data();
}

// Makes one step: a row with the symbol and title, and under it the hint with a question mark
// button, which is returned through `button` and later serves as the popover's anchor. `hintInset`
// indents the second row to bring the hint under the title, past the symbol; any fraction is
// dropped.
QWidget* MenuBarPreviewCard::makeStep(const SymbolName& symbol, const QString& title, const QString& hint,
                                      qreal hintInset, QAbstractButton** button)
{
    const QColor titleColor = withOpacity(Qt::white, 0.8);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, kDesktopScheme);
    const QFont caption = textStyleFont(TextStyle::caption1);
    const QFont caption2 = textStyleFont(TextStyle::caption2);

    auto* step = new QWidget(this);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(
        symbolLabel(symbol, {textStylePointSize(TextStyle::caption1), FontWeight::regular, titleColor}, step), 0,
        Qt::AlignVCenter);
    auto* titleLabel = stepText(title, caption, titleColor, step);
    titleLabel->setObjectName(QStringLiteral("stepTitle"));
    first->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch at the end of each row keeps its contents together at the leading edge when the
    // other row is wider.
    first->addStretch();
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->setContentsMargins(static_cast<int>(hintInset), 0, 0, 0);
    auto* hintLabel = stepText(hint, caption2, secondary, step);
    hintLabel->setObjectName(QStringLiteral("stepHint"));
    second->addWidget(hintLabel, 0, Qt::AlignVCenter);
    *button = new SymbolButton("questionmark.circle"_sym,
                               {textStylePointSize(TextStyle::caption2), FontWeight::regular, secondary}, step);
    second->addWidget(*button, 0, Qt::AlignVCenter);
    second->addStretch();
    column->addLayout(second);
    return step;
}

void MenuBarPreviewCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The menu bar belongs to no layout, so nothing else adjusts its width when the card is
    // resized.
    layoutMenuBar();
}

void MenuBarPreviewCard::layoutMenuBar()
{
    // The negative y puts the top of the row outside the card, where a child widget is cut off.
    // The height comes from the size hint, so this also runs after a change to the sample.
    menuBar_->setGeometry(0, -kMenuBarLift, width(), menuBar_->sizeHint().height());
}

// Brings the sample and the picker in line with the binding and the stored settings. The order
// counts: the new inputs alter the size hint, updateGeometry() makes the row's layout drop the old
// one, and only then can layoutMenuBar() measure the row.
void MenuBarPreviewCard::refresh()
{
    const MenuBarIconType type = binding_.get ? binding_.get() : kDefaultMenuBarIconType;
    preview_->setInputs(menuBarPreviewInputs(type, MenuBarPreviewSettings::read(defaults_)));
    // The picker is touched only when it differs, which is the case when the type was changed
    // somewhere other than in the picker.
    if (picker_ && picker_->value() != type) picker_->setValue(type);
    previewHost_->updateGeometry();
    layoutMenuBar();
    // The preview view itself is hidden, so the host that paints for it has to be repainted
    // explicitly.
    previewHost_->update();
}

void MenuBarPreviewCard::showHelpPopover()
{
    // While the popover is open, a further click on the button changes nothing.
    if (helpPopover_) return;
    helpPopover_ = new AnchoredPopover(new MenuBarHelpPopover(env_), helpButton_,
                                       AnchoredPopover::ArrowEdge::topOrBottom, ColorScheme::dark);
    // Closing the popover clears the state at once; the window itself is deleted a moment later.
    connect(helpPopover_, &AnchoredPopover::closed, this, [this] { helpPopover_ = nullptr; });
    // Shown only after the closed handler is connected, so the pointer is cleared however soon the
    // popover closes.
    helpPopover_->present();
}

void MenuBarPreviewCard::showVideoTutorial()
{
    // Guarded by its own pointer, independently of the help popover.
    if (tutorialPopover_) return;
    tutorialPopover_ = new AnchoredPopover(new RemoveBatteryIconTutorial(env_), tutorialButton_,
                                           AnchoredPopover::ArrowEdge::topOrBottom, ColorScheme::dark);
    connect(tutorialPopover_, &AnchoredPopover::closed, this, [this] { tutorialPopover_ = nullptr; });
    tutorialPopover_->present();
}

// Paints the background under the child widgets: a picture clipped to the rounded card, a dark
// veil, then a thin border.
void MenuBarPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    const QPainterPath shape = continuousRoundedRect(bounds, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    // Takes the user's wallpaper if there is a helper with a usable image, else the bundled
    // picture, else the painted gradient. Each missing piece leads on to the next choice, so the
    // card is not left empty.
    if (wallpaper_ && wallpaper_->currentWallpaper() && !wallpaper_->currentWallpaper()->isNull()) {
        const QImage& image = *wallpaper_->currentWallpaper();
        painter.drawImage(aspectFill(image.deviceIndependentSize(), bounds), image);
    } else if (const auto ratio = imageAssetAspectRatio(QString::fromLatin1(kWallpaperAsset))) {
        // Only the proportions matter to aspectFill(), so a size of ratio by 1 stands for the
        // picture.
        paintImageAsset(painter, aspectFill(QSizeF(*ratio, 1), bounds), QString::fromLatin1(kWallpaperAsset));
    } else {
        paintDefaultWallpaper(painter, bounds);
    }
    // Darkens whichever picture was chosen, so the white texts stand out against bright ones too.
    painter.fillRect(bounds, withOpacity(Qt::black, 0.25));
    // Drops the clip before the border is drawn, as its edge would otherwise cut into the line
    // along the corners.
    painter.restore();
    strokePath(painter, continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius),
               withOpacity(Qt::white, 0.1), 1);
}

} // namespace tutorial
