/*
 * Builds the column of text that explains usage data, and can wrap it in a popover under an anchor
 * widget. The constructor lays out a header, three titled sections and a footer, taking the texts
 * through the localization helpers. Only the last section is Markdown; a click on its link travels
 * from the label to the caller's openURL function, so nothing here opens an address itself.
 */
#include "ui/settings/TelemetryInfoPopover.h"

#include "foundation/Localized.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

// Word wrap lets the label's height grow with its text at the column's fixed width. Without a
// colour the label keeps the one it inherits, as the section titles do.
QLabel* wrappingLabel(const QString& text, const QFont& font, std::optional<SystemColor> color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // The popover is made before it reaches its window, so the colour follows the scheme it is shown in.
    if (color) setTextSystemColor(label, *color);
    return label;
}

} // namespace

// The link is built as [name](address) and put in place of %@ after translation, so a translation
// can move it within the sentence but must keep the placeholder. The result is parsed as Markdown,
// so characters special to Markdown in a translation take effect too.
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

TelemetryInfoPopover::TelemetryInfoPopover(const QLocale& locale, std::function<void(const QUrl&)> openURL,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("telemetryInfoPopover"));
    // With side margins of 16, the texts get 340 − 2 × 16 = 308 points to wrap in.
    setFixedWidth(kWidth);
    // Child widgets inherit this locale. The texts do not depend on it here: localized() is not
    // given it.
    setLocale(locale);

    const SystemColor secondary = SystemColor::secondaryLabel;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolGlyph("lock.shield"_sym, {18}, SystemColor::teal, SymbolGlyph::Fill::gradient, this), 0,
                      Qt::AlignVCenter);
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
    // The texts are fetched once, at construction, so a popover that is already open keeps its
    // language. The flag must be true only for a body that contains Markdown.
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
            // Replaces the name set just above, so popoverBody finds the first two bodies and not
            // this one.
            body->setObjectName(QStringLiteral("whereItGoesBody"));
            body->setTextFormat(Qt::MarkdownText);
            body->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            // If QLabel opened links itself, it would not emit linkActivated and openURL would
            // never be called.
            body->setOpenExternalLinks(false);
            // The function is copied into the connection, so it outlives the constructor's
            // parameter. When it is empty, a click on the link does nothing.
            connect(body, &QLabel::linkActivated, this, [openURL](const QString& address) {
                if (openURL) openURL(QUrl(address));
            });
        } else {
            // Without this QLabel would guess the format from the text, and a translation that
            // looks like markup could be rendered as rich text.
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

// Makes the content without a parent and hands it to the popover window. The returned pointer is
// good only until the popover closes, so a caller that keeps it should hold it in a QPointer.
QWidget* TelemetryInfoPopover::showBelow(QWidget* anchor, const QLocale& locale,
                                         std::function<void(const QUrl&)> openURL, std::function<void()> onClosed)
{
    auto* window = new AnchoredPopover(new TelemetryInfoPopover(locale, std::move(openURL)), anchor,
                                       AnchoredPopover::ArrowEdge::top);
    window->setObjectName(QStringLiteral("telemetryInfoPopoverWindow"));
    // An empty function is never connected, since calling one would throw. The connection is made
    // before present(), so a close right after showing is still reported, and it ends with the
    // window, its context object.
    if (onClosed) QObject::connect(window, &AnchoredPopover::closed, window, std::move(onClosed));
    window->present();
    return window;
}

} // namespace settings
