#include "ui/settings/TelemetryInfoPopover.h"

#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/ProcessWide.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

class HeaderSymbol final : public QWidget {
public:
    explicit HeaderSymbol(QWidget* parent) : QWidget(parent)
    {
        const QSizeF natural = SymbolProvider::shared().naturalSize("lock.shield"_sym, {18});
        setFixedSize(static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal dpr = devicePixelRatioF();
        QImage mask(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(dpr);
        mask.fill(Qt::transparent);
        {
            QPainter glyph(&mask);
            glyph.setRenderHint(QPainter::Antialiasing);
            SymbolProvider::shared().paint(glyph, rect(), "lock.shield"_sym, {18, FontWeight::regular, Qt::white});
            glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
            const QColor teal = systemColor(SystemColor::teal, colorSchemeOf(this));
            glyph.fillRect(rect(), standardGradient(teal, QPointF(0, 0), QPointF(0, height())));
        }
        painter.drawImage(QPointF(0, 0), mask);
    }
};

QLabel* wrappingLabel(const QString& text, const QFont& font, std::optional<QColor> color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

// The window that carries the popover: a rounded panel with an arrow on top pointing at the anchor.
class PopoverWindow final : public QWidget {
public:
    static constexpr int kArrowHeight = 8;
    static constexpr int kArrowHalfWidth = 9;

    PopoverWindow(QWidget* content, std::function<void()> onClosed)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          onClosed_(std::move(onClosed))
    {
        setObjectName(QStringLiteral("telemetryInfoPopoverWindow"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, kArrowHeight, 0, 0);
        content->setParent(this);
        layout->addWidget(content);
    }
    ~PopoverWindow() override
    {
        if (onClosed_) std::exchange(onClosed_, {})();
    }

    qreal arrowX = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        QPainterPath body;
        body.addRoundedRect(QRectF(rect()).adjusted(0.5, kArrowHeight + 0.5, -0.5, -0.5), 10, 10);
        QPainterPath arrow;
        arrow.moveTo(arrowX - kArrowHalfWidth, kArrowHeight + 1);
        arrow.lineTo(arrowX, 0.5);
        arrow.lineTo(arrowX + kArrowHalfWidth, kArrowHeight + 1);
        arrow.closeSubpath();
        const QPainterPath shape = body.united(arrow);
        painter.fillPath(shape, systemColor(SystemColor::windowBackground, scheme));
        painter.setPen(QPen(systemColor(SystemColor::separator, scheme), 0.5));
        painter.drawPath(shape);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (onClosed_) std::exchange(onClosed_, {})();
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> onClosed_;
};

} // namespace

QString TelemetryInfoPopover::whereItGoesBody()
{
    const QString link =
        QStringLiteral("[%1](%2)").arg(QString::fromLatin1(kServiceName), QString::fromLatin1(kServiceUrl));
    return formatLocalized(localized(QStringLiteral("Sent to %@, a privacy-first analytics service built in Germany "
                                                    "(EU) and fully GDPR-compliant. No ads, no cross-app tracking — "
                                                    "and it's so minimal that nothing could identify you."),
                                     "Usage data popover: where it goes; %@ is the analytics service's linked name"),
                           {link});
}

TelemetryInfoPopover::TelemetryInfoPopover(std::function<void(const QUrl&)> openURL, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("telemetryInfoPopover"));
    setFixedWidth(kWidth);
    if (LocalizationManager* manager = ProcessWide<LocalizationManager>::get()) setLocale(manager->locale());

    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new HeaderSymbol(this), 0, Qt::AlignVCenter);
    auto* title = new QLabel(localized(QStringLiteral("Anonymous Usage Data"), "Usage data popover title"), this);
    title->setObjectName(QStringLiteral("popoverTitle"));
    title->setFont(textStyleFont(TextStyle::headline));
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    struct Section {
        QString title;
        QString body;
        bool markdown;
    };
    const Section sections[] = {
        {localized(QStringLiteral("What we collect"), "Usage data popover section title"),
         localized(QStringLiteral("Only lightweight, anonymous things like your app version and macOS version, plus "
                                  "basic events such as an app update, tied to a random identifier. Never your "
                                  "name, email or files."),
                   "Usage data popover: what is collected"),
         false},
        {localized(QStringLiteral("Why we collect it"), "Usage data popover section title"),
         localized(QStringLiteral("To see which versions are in use so we can improve Ambrel."),
                   "Usage data popover: why it is collected"),
         false},
        {localized(QStringLiteral("Where it goes"), "Usage data popover section title"), whereItGoesBody(), true},
    };
    for (const Section& section : sections) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(wrappingLabel(section.title, systemFont(12, FontWeight::semibold), std::nullopt, this));
        QLabel* body = wrappingLabel(section.body, systemFont(12), secondary, this);
        body->setObjectName(QStringLiteral("popoverBody"));
        if (section.markdown) {
            body->setObjectName(QStringLiteral("whereItGoesBody"));
            body->setTextFormat(Qt::MarkdownText);
            body->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            body->setOpenExternalLinks(false);
            connect(body, &QLabel::linkActivated, this, [openURL](const QString& address) {
                if (openURL) openURL(QUrl(address));
            });
        } else {
            body->setTextFormat(Qt::PlainText);
        }
        block->addWidget(body);
        column->addLayout(block);
    }

    QLabel* footer = wrappingLabel(
        localized(QStringLiteral("You can change this anytime in Settings → General."), "Usage data popover footer"),
        textStyleFont(TextStyle::caption1), secondary, this);
    footer->setObjectName(QStringLiteral("popoverFooter"));
    column->addWidget(footer);
}

QWidget* TelemetryInfoPopover::showBelow(QWidget* anchor, std::function<void(const QUrl&)> openURL,
                                         std::function<void()> onClosed)
{
    auto* window = new PopoverWindow(new TelemetryInfoPopover(std::move(openURL)), std::move(onClosed));
    window->adjustSize();
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QPoint topLeft(anchorBottom.x() - window->width() / 2, anchorBottom.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - window->width())));
    }
    window->arrowX = anchorBottom.x() - topLeft.x();
    window->move(topLeft);
    window->show();
    return window;
}
