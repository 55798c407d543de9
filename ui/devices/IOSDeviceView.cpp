#include "ui/devices/IOSDeviceView.h"

#include "devices/mobile/IOSDeviceService.h"
#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SpacedTextLayout.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The developer's first name in the notice's signature, a product setting.
constexpr const char* kDeveloperFirstName = "Tom";
constexpr const char* kContactLinkColor = "4F6BF6";

constexpr double kSampleBlurRadius = 9;
constexpr double kSampleSaturation = 0.85;
constexpr double kSampleOpacity = 0.45;
// Room around the notice card for its shadow (radius 26, 10 points down).
constexpr int kNoticeShadowMargin = 20;

DynamicColor primary()
{
    return dynamicColor(SystemColor::label);
}

DynamicColor secondary()
{
    return dynamicColor(SystemColor::secondaryLabel);
}

QFont trackedFont(double pointSize, FontWeight weight, qreal tracking)
{
    QFont font = systemFont(pointSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// A label whose text colour follows the window's appearance.
class PageLabel : public QLabel {
public:
    PageLabel(const QString& text, const QFont& font, DynamicColor color, QWidget* parent)
        : QLabel(text, parent), color_(color)
    {
        setFont(font);
        setTextFormat(Qt::PlainText);
        apply();
    }

    void setColor(DynamicColor color)
    {
        color_ = color;
        apply();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) apply();
    }
    void showEvent(QShowEvent* event) override
    {
        apply();
        QLabel::showEvent(event);
    }

private:
    void apply()
    {
        const QColor color = color_.resolve(colorSchemeOf(this));
        if (palette().color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }

    DynamicColor color_;
};

// One system symbol at its natural size (or in a box of a fixed width), tinted; `opacity` is read at every paint.
class SymbolView final : public QWidget {
public:
    SymbolView(SymbolName name, SymbolStyle style, DynamicColor color, QWidget* parent, qreal width = 0)
        : QWidget(parent), name_(std::move(name)), style_(style), color_(color)
    {
        const QSizeF natural = SymbolProvider::shared().naturalSize(name_, style_);
        setFixedSize(static_cast<int>(std::ceil(width > 0 ? width : natural.width())),
                     static_cast<int>(std::ceil(natural.height())));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::function<qreal()> opacity;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (opacity) painter.setOpacity(opacity());
        SymbolStyle style = style_;
        style.color = color_.resolve(colorSchemeOf(this));
        SymbolProvider::shared().paint(painter, QRectF(rect()), name_, style);
    }

private:
    SymbolName name_;
    SymbolStyle style_;
    DynamicColor color_;
};

// A text that acts as a plain-style button (the notice's contact link): centred, wrapping, pointing hand.
class LinkLabel final : public PageLabel {
public:
    LinkLabel(const QString& text, const QFont& font, DynamicColor color, std::function<void()> action, QWidget* parent)
        : PageLabel(text, font, color, parent), action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setAlignment(Qt::AlignHCenter);
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

// A wrapping paragraph with extra space between its lines, which QLabel cannot set; as tall as its width needs.
class Paragraph final : public QWidget {
public:
    Paragraph(QString text, const QFont& font, DynamicColor color, qreal lineSpacing, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), color_(color), lineSpacing_(lineSpacing)
    {
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(text_);
    }

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return static_cast<int>(std::ceil(lay(layout, width)));
    }
    QSize sizeHint() const override { return {kPreferredWidth, heightForWidth(kPreferredWidth)}; }
    // Layouts that honour heightForWidth give the real height; this only keeps the paragraph from collapsing.
    QSize minimumSizeHint() const override { return {kMinimumWidth, heightForWidth(kPreferredWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color_.resolve(colorSchemeOf(this)));
        QTextLayout layout;
        lay(layout, width());
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    static constexpr int kPreferredWidth = 340;
    static constexpr int kMinimumWidth = 120;

    qreal lay(QTextLayout& layout, int width) const
    {
        return layOutSpacedText(layout, text_, font(), width, lineSpacing_);
    }

    QString text_;
    DynamicColor color_;
    qreal lineSpacing_;
};

// The rounded rectangle the page's blocks sit on: primary colour at 5 %, continuous corners, no outline.
Card* roundedPanel(QWidget* parent, int padding, DynamicColor fill = primary().opacity(0.05),
                   DynamicColor stroke = dynamicColor(SystemColor::clear), qreal radius = 14)
{
    Card::Style style;
    style.cornerRadius = radius;
    style.material = std::nullopt;
    style.fill = fill;
    style.stroke = stroke;
    style.strokeWidth = stroke == dynamicColor(SystemColor::clear) ? 0 : 1;
    style.padding = QMargins(padding, padding, padding, padding);
    return new Card(style, parent);
}

// The sample under the notice, blurred, desaturated and faded, as one effect over the whole sample.
class VeilEffect final : public QGraphicsEffect {
public:
    explicit VeilEffect(QObject* parent) : QGraphicsEffect(parent) {}

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const qreal reach = 2 * kSampleBlurRadius;
        return rect.adjusted(-reach, -reach, reach, reach);
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull()) return;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        desaturate(image);
        const QImage blurred = blurredImage(image, kSampleBlurRadius * ratio);
        const QPoint grown((blurred.width() - image.width()) / 2, (blurred.height() - image.height()) / 2);
        const QTransform transform = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->setOpacity(painter->opacity() * kSampleOpacity);
        painter->drawImage(offset - grown, blurred);
        painter->setWorldTransform(transform);
    }

private:
    // Each pixel moved towards its luminance, as a saturation of 0.85 does; premultiplied values mix linearly.
    static void desaturate(QImage& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                const double luma = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
                const auto mix = [luma](int c) {
                    return std::clamp(static_cast<int>(std::lround(luma + kSampleSaturation * (c - luma))), 0, 255);
                };
                line[x] = qRgba(std::min(mix(qRed(p)), qAlpha(p)), std::min(mix(qGreen(p)), qAlpha(p)),
                                std::min(mix(qBlue(p)), qAlpha(p)), qAlpha(p));
            }
        }
    }
};

QWidget* statCard(const IOSStatFigure& figure, QWidget* parent)
{
    Card* card = roundedPanel(parent, 13);
    card->setObjectName(QStringLiteral("statCard"));
    card->setProperty("statKey", figure.key);
    card->setMinimumHeight(92);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(6);
    // One height for the row whether or not it holds an info button, so the values line up across the row.
    auto* topRow = new QWidget(card);
    topRow->setFixedHeight(static_cast<int>(std::ceil(SymbolProvider::boxHeight(10))) + 4);
    auto* top = new QHBoxLayout(topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(5);
    const DynamicColor accent = dynamicColor(figure.accent);
    top->addWidget(new SymbolView(figure.icon, {10, FontWeight::semibold}, accent, topRow));
    top->addWidget(new PageLabel(figure.label, trackedFont(9, FontWeight::semibold, 0.5), secondary(), topRow));
    top->addStretch(1);
    if (!figure.help.isEmpty()) {
        auto* info = new SymbolButton("info.circle"_sym, 10, FontWeight::regular, secondary().opacity(0.8), topRow, 2);
        info->setObjectName(QStringLiteral("infoButton"));
        info->setToolTip(figure.help);
        top->addWidget(info);
    }
    layout->addWidget(topRow);
    auto* value = new PageLabel(figure.value, systemFont(23, FontWeight::semibold), accent, card);
    value->setObjectName(QStringLiteral("statValue"));
    layout->addWidget(value);
    auto* caption = new PageLabel(figure.caption, systemFont(10, FontWeight::medium), secondary(), card);
    caption->setObjectName(QStringLiteral("statCaption"));
    layout->addWidget(caption);
    layout->addStretch(1);
    return card;
}

QWidget* statRow(const std::vector<IOSStatFigure>& figures, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("statRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const IOSStatFigure& figure : figures)
        layout->addWidget(statCard(figure, row), 1);
    return row;
}

QWidget* vstack(QWidget* parent, int spacing)
{
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return stack;
}

} // namespace

// The copy button of a copyable row: "doc.on.doc" in the secondary colour, a green "checkmark" while its value
// is the one last copied.
class IOSDeviceView::CopyButton final : public SymbolButton {
public:
    CopyButton(QString value, QWidget* parent)
        : SymbolButton("doc.on.doc"_sym, 9, FontWeight::semibold, secondary(), parent), value_(std::move(value))
    {
        setObjectName(QStringLiteral("copyButton"));
        setToolTip(localized(QStringLiteral("Copy"), "IOSDeviceView copyable row help"));
    }

    const QString& value() const { return value_; }
    static int width() { return static_cast<int>(std::ceil(SymbolProvider::boxHeight(9) + 6)); }
    void showCopied(bool copied)
    {
        if (copied)
            setSymbol("checkmark"_sym, dynamicColor(SystemColor::green));
        else
            setSymbol("doc.on.doc"_sym, secondary());
    }

private:
    QString value_;
};

// The header's pull-down: a capsule (primary at 8 %) holding the selected name and "chevron.up.chevron.down",
// with one item per device.
class IOSDeviceView::DevicePicker final : public QAbstractButton {
public:
    explicit DevicePicker(IOSDeviceView& view, QWidget* parent) : QAbstractButton(parent), view_(view)
    {
        setObjectName(QStringLiteral("devicePicker"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QAbstractButton::clicked, this, &DevicePicker::openMenu);
    }

    void setDevices(const std::vector<IOSDevice>& devices, const QString& label)
    {
        label_ = label;
        setText(label);
        items_.clear();
        for (const IOSDevice& device : devices)
            items_.push_back(
                {PopUpItem::Kind::item, device.marketingName, device.udid, {}, iosDeviceSymbol(device), true, {}});
        // A menu still open lists what was there when it opened.
        if (menu_) menu_->close();
        updateGeometry();
        update();
    }

    // The kit's menu under the capsule, drawn in the scheme the window has as it opens.
    void openMenu()
    {
        if (menu_) menu_->close();
        auto* menu = new PopUpMenu(items_, -1, ControlSize::regular, colorSchemeOf(this), this);
        menu->setObjectName(QStringLiteral("devicePickerMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu, &PopUpMenu::chosen, this, [this, items = items_](int index) {
            if (index >= 0 && index < static_cast<int>(items.size())) view_.selectDevice(items[index].data.toString());
        });
        menu_ = menu;
        menu->pullDown(mapToGlobal(QPointF(0, height() + 2)), width());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        const QSizeF chevron =
            SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, {9, FontWeight::semibold});
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label_) + 5 + chevron.width() + 20)),
                     static_cast<int>(std::ceil(std::max(metrics.height(), chevron.height()) + 10)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor label = systemColor(SystemColor::label, scheme);
        const QRectF box = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(label, isDown() ? 0.14 : 0.08));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QSizeF chevron =
            SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, {9, FontWeight::semibold});
        const QRectF text = box.adjusted(10, 0, -(10 + 5 + chevron.width()), 0);
        painter.setFont(labelFont());
        painter.setPen(label);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label_);
        SymbolProvider::shared().paint(painter,
                                       QRectF(box.right() - 10 - chevron.width(),
                                              box.center().y() - chevron.height() / 2, chevron.width(),
                                              chevron.height()),
                                       "chevron.up.chevron.down"_sym, {9, FontWeight::semibold, label});
    }

private:
    static QFont labelFont() { return systemFont(12, FontWeight::medium); }

    IOSDeviceView& view_;
    std::vector<PopUpItem> items_;
    QPointer<PopUpMenu> menu_;
    QString label_;
};

IOSDeviceView::IOSDeviceView(IOSDeviceService& service, Environment environment, QWidget* parent)
    : IOSDeviceView(IOSDevicePageState::of(service), std::move(environment), parent)
{
    service_ = &service;
    connect(&service, &IOSDeviceService::changed, this, [this] { setState(IOSDevicePageState::of(*service_)); });
}

IOSDeviceView::IOSDeviceView(IOSDevicePageState state, Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), state_(std::move(state)),
      copyFeedback_(env_.scheduler, [this] { updateCopyFeedback(); })
{
    setObjectName(QStringLiteral("IOSDeviceView"));
    build();
    forceIntelObserver_ = env_.defaults.observe(developersettings::kForceIntelIOSView.key(),
                                                [this](const QString&, const platform::Value&) { render(); });
    render();
}

IOSDeviceView::~IOSDeviceView() = default;

void IOSDeviceView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    subtitle_ = new PageLabel(localized(QStringLiteral("Battery health, cycles, and lifetime stats for a connected "
                                                       "iPhone or iPad."),
                                        "IOSDeviceView header subtitle"),
                              systemFont(12), secondary(), this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setWordWrap(true);
    header->addWidget(subtitle_, 1, Qt::AlignVCenter);
    picker_ = new DevicePicker(*this, this);
    header->addWidget(picker_, 0, Qt::AlignVCenter);
    auto* refresh = new SymbolButton("arrow.clockwise"_sym, 12, FontWeight::semibold, secondary(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(localized(QStringLiteral("Refresh"), "IOSDeviceView refresh button help"));
    connect(refresh, &QAbstractButton::clicked, this, &IOSDeviceView::refresh);
    refreshButton_ = refresh;
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_);
    layout->addStretch(1);
}

void IOSDeviceView::setState(IOSDevicePageState state)
{
    if (state == state_) return;
    state_ = std::move(state);
    render();
}

void IOSDeviceView::selectDevice(const QString& udid)
{
    selectedUDID_ = udid;
    render();
}

bool IOSDeviceView::showsIntelNotice() const
{
    return showsIntelUnsupportedNotice(env_.appleSiliconVariant,
                                       developersettings::kForceIntelIOSView.readFrom(env_.defaults));
}

void IOSDeviceView::refresh()
{
    // The button is disabled while a refresh runs, and the service ignores a second one anyway.
    if (state_.isRefreshing) return;
    if (service_) service_->refresh();
    Q_EMIT refreshRequested();
}

void IOSDeviceView::render()
{
    renderHeader();
    const bool notice = showsIntelNotice();
    const std::optional<IOSDevice> selected = selectedDevice();
    const std::optional<QString> selection = selected ? std::optional(selected->udid) : std::nullopt;
    // The notice's sample reads no device data; the live page is rebuilt only when what it shows changed.
    if (body_ && notice == bodyShowsNotice_ &&
        (notice || (renderedState_ == state_ && renderedSelection_ == selection)))
        return;
    bodyShowsNotice_ = notice;
    renderedState_ = state_;
    renderedSelection_ = selection;
    rebuildBody();
}

void IOSDeviceView::renderHeader()
{
    picker_->setVisible(showsIOSDevicePicker(state_.devices));
    picker_->setDevices(state_.devices, iosDevicePickerLabel(selectedDevice()));
    refreshButton_->setEnabled(!state_.isRefreshing);
}

void IOSDeviceView::rebuildBody()
{
    copyButtons_.clear();
    reportButton_ = nullptr;
    pulsing_.clear();
    if (body_) {
        bodyLayout_->removeWidget(body_);
        delete body_.data();
    }
    body_ = bodyShowsNotice_ ? intelUnsupportedView() : liveBody();
    bodyLayout_->addWidget(body_);
    updateCopyFeedback();
}

QWidget* IOSDeviceView::liveBody()
{
    QWidget* body = vstack(this, 18);
    body->setObjectName(QStringLiteral("livePage"));
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    const std::optional<IOSDevice> selected = selectedDevice();
    for (const IOSMessageCard& card : iosMessageCards(state_, selected))
        layout->addWidget(messageCard(card));
    if (!selected) return body;
    layout->addWidget(deviceCard(*selected));
    if (selected->pairing.kind() != IOSPairingState::Kind::ready || !selected->battery) return body;
    layout->addWidget(statRow(iosBatteryStats(*selected, *selected->battery), body));
    for (const IOSSectionFigure& section : iosBatterySections(*selected, *selected->battery))
        layout->addWidget(sectionCard(section));
    layout->addWidget(reportButton(*selected));
    return body;
}

QWidget* IOSDeviceView::messageCard(const IOSMessageCard& message)
{
    const DynamicColor tint = dynamicColor(message.tint);
    Card* card = roundedPanel(this, 16, tint.opacity(0.09), tint.opacity(0.22));
    card->setObjectName(QStringLiteral("messageCard"));
    card->setProperty("kind", static_cast<int>(message.kind));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new SymbolView(message.icon, {20, FontWeight::regular}, tint, card, 28);
    if (message.kind == IOSMessageCard::Kind::connecting) {
        icon->opacity = [this] { return 0.45 + 0.55 * (1 - pulse_); };
        pulsing_.emplace_back(icon);
    }
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* title = new PageLabel(message.title, systemFont(13, FontWeight::semibold), primary(), card);
    title->setObjectName(QStringLiteral("messageTitle"));
    title->setWordWrap(true);
    auto* body = new PageLabel(message.text, systemFont(12), secondary(), card);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(title);
    text->addWidget(body);
    row->addLayout(text, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* IOSDeviceView::deviceCard(const IOSDevice& device)
{
    Card* card = roundedPanel(this, 16);
    card->setObjectName(QStringLiteral("deviceCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(
        new SymbolView(iosDeviceSymbol(device), {34, FontWeight::regular}, primary().opacity(0.82), card, 44));
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* name = new PageLabel(device.name.isEmpty() ? device.marketingName : device.name,
                               systemFont(18, FontWeight::semibold), primary(), card);
    name->setObjectName(QStringLiteral("deviceName"));
    text->addWidget(name);
    QStringList details;
    if (!device.name.isEmpty() && device.name != device.marketingName) details << device.marketingName;
    if (const QString system = iosDeviceSystemLine(device); !system.isEmpty()) details << system;
    auto* line = new PageLabel(details.join(QStringLiteral(" · ")), systemFont(11), secondary(), card);
    line->setObjectName(QStringLiteral("deviceDetails"));
    text->addWidget(line);
    row->addLayout(text, 1);

    // How the device is reached, as a small capsule.
    const bool wifi = device.connection == IOSDevice::Connection::wifi;
    auto* connection = new QWidget(card);
    auto* capsule = new QHBoxLayout(connection);
    capsule->setContentsMargins(9, 4, 9, 4);
    capsule->setSpacing(4);
    capsule->addWidget(
        new SymbolView(wifi ? "wifi"_sym : "cable.connector"_sym, {10, FontWeight::semibold}, secondary(), connection));
    capsule->addWidget(new PageLabel(IOSDevice::rawValue(device.connection), systemFont(11, FontWeight::medium),
                                     secondary(), connection));
    Card* pill = roundedPanel(card, 0, primary().opacity(0.06), dynamicColor(SystemColor::clear), 10);
    pill->contentLayout()->addWidget(connection);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* IOSDeviceView::sectionCard(const IOSSectionFigure& section)
{
    Card* card = roundedPanel(this, 16);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setProperty("sectionKey", section.key);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new SymbolView(section.icon, {12, FontWeight::semibold}, dynamicColor(section.tint), card));
    header->addWidget(new PageLabel(section.title, systemFont(13, FontWeight::semibold), primary(), card));
    header->addStretch(1);
    QWidget* explanation = nullptr;
    if (!section.explanation.isEmpty()) {
        auto* label = new PageLabel(section.explanation, systemFont(11), secondary(), card);
        label->setObjectName(QStringLiteral("explanation"));
        label->setWordWrap(true);
        label->setVisible(expandedInfo_.count(section.key) > 0);
        explanation = label;
        auto* info = new SymbolButton("info.circle"_sym, 11, FontWeight::regular, secondary().opacity(0.8), card);
        info->setObjectName(QStringLiteral("infoButton"));
        info->setToolTip(localized(QStringLiteral("What these figures mean"), "IOSDeviceView section info help"));
        connect(info, &QAbstractButton::clicked, this,
                [this, key = section.key, explanation] { toggleInfo(key, explanation); });
        header->addWidget(info);
    }
    layout->addLayout(header);
    if (explanation) layout->addWidget(explanation);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(7);
    // Values line up whether or not their row has a copy button.
    const bool anyCopyable =
        std::any_of(section.rows.begin(), section.rows.end(), [](const IOSRowFigure& row) { return row.copyable; });
    for (const IOSRowFigure& row : section.rows) {
        QWidget* line = copyableRow(row.label, row.value, row.copyable, card);
        if (anyCopyable && !row.copyable)
            static_cast<QHBoxLayout*>(line->layout())->addSpacing(CopyButton::width() + 6);
        rows->addWidget(line);
    }
    layout->addLayout(rows);
    return card;
}

QWidget* IOSDeviceView::copyableRow(const QString& label, const QString& value, bool copyable, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("copyableRow"));
    // Rows with and without a copy button are equally tall.
    row->setMinimumHeight(CopyButton::width());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new PageLabel(label, systemFont(12), secondary(), row));
    layout->addStretch(1);
    auto* shown = new PageLabel(value, systemFont(12, FontWeight::medium), primary(), row);
    shown->setObjectName(QStringLiteral("rowValue"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown);
    if (copyable) {
        auto* button = new CopyButton(value, row);
        connect(button, &QAbstractButton::clicked, this, [this, value] { copyToPasteboard(value); });
        layout->addWidget(button);
        copyButtons_.emplace_back(button);
    }
    return row;
}

QWidget* IOSDeviceView::reportButton(const IOSDevice& device)
{
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // A capsule-shaped text button, as the page's other plain-style controls.
    class ReportButton final : public QAbstractButton {
    public:
        explicit ReportButton(QWidget* parent) : QAbstractButton(parent)
        {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::NoFocus);
        }
        QSize sizeHint() const override
        {
            const QFontMetricsF metrics(systemFont(12, FontWeight::medium));
            return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 15 + 5 + 28)),
                         static_cast<int>(std::ceil(metrics.height() + 12)));
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const ColorScheme scheme = colorSchemeOf(this);
            const bool copied = property("copied").toBool();
            const QColor label = systemColor(SystemColor::label, scheme);
            const QColor accent = copied ? systemColor(SystemColor::green, scheme) : label;
            const QRectF box(rect());
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(label, isDown() ? 0.14 : 0.08));
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            const SymbolName symbol = copied ? "checkmark"_sym : "doc.on.doc"_sym;
            const QSizeF icon = SymbolProvider::shared().naturalSize(symbol, {11, FontWeight::semibold});
            SymbolProvider::shared().paint(
                painter, QRectF(14, box.center().y() - icon.height() / 2, icon.width(), icon.height()), symbol,
                {11, FontWeight::semibold, accent});
            painter.setFont(systemFont(12, FontWeight::medium));
            painter.setPen(accent);
            painter.drawText(box.adjusted(14 + icon.width() + 5, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    };
    auto* button = new ReportButton(holder);
    button->setObjectName(QStringLiteral("copyReportButton"));
    button->setToolTip(localized(QStringLiteral("Copies every figure of this device as text, for a support mail."),
                                 "IOSDeviceView copy report help"));
    connect(button, &QAbstractButton::clicked, this, [this, device] { copyReport(device); });
    layout->addWidget(button);
    reportButton_ = button;
    return holder;
}

void IOSDeviceView::toggleInfo(const QString& key, QWidget* explanation)
{
    const bool expand = expandedInfo_.count(key) == 0;
    if (expand)
        expandedInfo_.insert(key);
    else
        expandedInfo_.erase(key);
    if (explanation) explanation->setVisible(expand);
}

void IOSDeviceView::copyToPasteboard(const QString& value)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(value);
    }
    copyFeedback_.copied(value);
}

void IOSDeviceView::copyReport(const IOSDevice& device)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(iosDeviceReport(device));
    }
    copiedReport_ = true;
    reportReset_ = env_.scheduler.schedule(IOSCopyFeedback::kDuration, [this] {
        copiedReport_ = false;
        updateCopyFeedback();
    });
    updateCopyFeedback();
}

void IOSDeviceView::updateCopyFeedback()
{
    for (const QPointer<CopyButton>& button : copyButtons_)
        if (button) button->showCopied(copyFeedback_.value() == button->value());
    if (reportButton_) {
        reportButton_->setText(copiedReport_ ? localized(QStringLiteral("Copied"), "IOSDeviceView copy report feedback")
                                             : localized(QStringLiteral("Copy Report"), "IOSDeviceView copy report"));
        reportButton_->setProperty("copied", copiedReport_);
        reportButton_->updateGeometry();
        reportButton_->update();
    }
}

QWidget* IOSDeviceView::intelUnsupportedView()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("intelUnsupportedView"));
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);

    // The sample: fixed values, no device data; it takes no clicks and the veil draws it blurred and faded.
    QWidget* sample = vstack(view, 18);
    sample->setObjectName(QStringLiteral("samplePreview"));
    auto* layout = static_cast<QVBoxLayout*>(sample->layout());
    Card* device = roundedPanel(sample, 16);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(14);
    deviceRow->addWidget(
        new SymbolView("iphone.gen3"_sym, {34, FontWeight::regular}, primary().opacity(0.82), device, 44));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(new PageLabel(localized(QStringLiteral("iPhone 15 Pro"), "IOSDeviceView sample device name"),
                                   systemFont(18, FontWeight::semibold), primary(), device));
    names->addWidget(
        new PageLabel(localized(QStringLiteral("iOS 18.5 · 256 GB"), "IOSDeviceView sample device details"),
                      systemFont(11), secondary(), device));
    deviceRow->addLayout(names);
    deviceRow->addStretch(1);
    device->contentLayout()->addLayout(deviceRow);
    layout->addWidget(device);
    layout->addWidget(statRow(
        {
            {QStringLiteral("health"),
             "heart.fill"_sym,
             QStringLiteral("HEALTH"),
             QStringLiteral("94%"),
             QStringLiteral("Apple: 96%"),
             SystemColor::green,
             {}},
            {QStringLiteral("charge"),
             "battery.75"_sym,
             QStringLiteral("CHARGE"),
             QStringLiteral("78%"),
             QStringLiteral("on battery"),
             SystemColor::label,
             {}},
            {QStringLiteral("cycles"),
             "arrow.triangle.2.circlepath"_sym,
             QStringLiteral("CYCLES"),
             QStringLiteral("212"),
             QStringLiteral("of 1000 rated"),
             SystemColor::orange,
             {}},
            {QStringLiteral("temperature"),
             "thermometer.medium"_sym,
             QStringLiteral("TEMP"),
             QStringLiteral("29.4°C"),
             QStringLiteral("normal"),
             SystemColor::green,
             {}},
        },
        sample));
    layout->addWidget(sectionCard({QStringLiteral("sample.capacity"),
                                   "bolt.batteryblock.fill"_sym,
                                   SystemColor::green,
                                   QStringLiteral("Capacity"),
                                   {},
                                   {{QStringLiteral("Full charge"), QStringLiteral("3,512 mAh"), false},
                                    {QStringLiteral("Design"), QStringLiteral("3,734 mAh"), false},
                                    {QStringLiteral("Voltage"), QStringLiteral("4.012 V"), false}}}));
    layout->addStretch(1);
    sample->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : sample->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    sample->setFocusPolicy(Qt::NoFocus);
    sample->setGraphicsEffect(new VeilEffect(sample));
    grid->addWidget(sample, 0, 0);

    // The card takes up to its maximum width, centred; its own margin holds the shadow and, with the holder's,
    // keeps 24 points clear above and below the card's shape.
    auto* holder = new QWidget(view);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 24 - kNoticeShadowMargin, 0, 24 - kNoticeShadowMargin);
    holderLayout->addStretch(0);
    holderLayout->addWidget(intelUnsupportedCard(), 1, Qt::AlignVCenter);
    holderLayout->addStretch(0);
    grid->addWidget(holder, 0, 0);
    holder->raise();
    return view;
}

QWidget* IOSDeviceView::intelUnsupportedCard()
{
    Card::Style style;
    style.cornerRadius = 22;
    style.material = VisualEffectMaterial::ultraThin;
    style.stroke = primary().opacity(0.08);
    style.strokeWidth = 1;
    style.shadow = ShadowStyle{QColor(0, 0, 0, 56), 26, QPointF(0, 10)};
    style.shadowMargin = kNoticeShadowMargin;
    style.padding = QMargins(30, 30, 30, 30);
    auto* card = new Card(style, this);
    card->setObjectName(QStringLiteral("intelUnsupportedCard"));
    card->setMaximumWidth(400 + 2 * kNoticeShadowMargin);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(13);

    auto* cpu = new SymbolView("cpu"_sym, {27, FontWeight::regular}, secondary(), card);
    layout->addWidget(cpu, 0, Qt::AlignHCenter);
    auto* title =
        new PageLabel(localized(QStringLiteral("Not available on Intel Macs"), "IOSDeviceView Intel unsupported title"),
                      systemFont(17, FontWeight::semibold), primary(), card);
    title->setObjectName(QStringLiteral("intelTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    layout->addWidget(title);

    const QString bodyText = localized(
        QStringLiteral("If you're seeing this, I'm sorry. Reading an iPhone or iPad battery relies on low-level "
                       "components that only ship for Apple Silicon Macs, so it can't run here. Everything else in "
                       "Ambrel works perfectly on your Mac. This is the one thing you're missing. If you genuinely "
                       "need this on Intel, let me know and I'll see what I can do."),
        "IOSDeviceView Intel unsupported body");
    // Two points between lines, on top of the font's own leading.
    auto* body = new Paragraph(bodyText, systemFont(12.5), secondary(), 2, card);
    body->setObjectName(QStringLiteral("intelBody"));
    layout->addWidget(body);

    const QUrl contact = intelContactMailUrl(iosPageSupportAddress(env_.defaults));
    auto* link = new LinkLabel(
        localized(QStringLiteral("Questions, or think I should reconsider? Get in touch."),
                  "IOSDeviceView Intel unsupported contact link"),
        systemFont(12, FontWeight::semibold), DynamicColor::fixed(colorFromHex(QString::fromLatin1(kContactLinkColor))),
        [this, contact] {
            if (env_.openUrl) env_.openUrl(contact);
        },
        card);
    link->setObjectName(QStringLiteral("contactLink"));
    link->setProperty("url", contact);
    link->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(link);

    auto* signature =
        new PageLabel(formatLocalized(localized(QStringLiteral("%@, developer of Ambrel"),
                                                "IOSDeviceView Intel unsupported signature; %@ is the first name"),
                                      {QString::fromLatin1(kDeveloperFirstName)}),
                      systemFont(11.5, FontWeight::medium), secondary().opacity(0.8), card);
    signature->setObjectName(QStringLiteral("signature"));
    signature->setAlignment(Qt::AlignHCenter);
    signature->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(signature);
    return card;
}

void IOSDeviceView::setPulse(qreal pulse)
{
    pulse_ = pulse;
    for (const QPointer<QWidget>& widget : pulsing_)
        if (widget) widget->update();
}

void IOSDeviceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pulseStarted_) return;
    pulseStarted_ = true;
    animateProperty(this, "pulse", 1.0, AnimationCurve::easeInOut(0.85).repeatForever(true));
}
