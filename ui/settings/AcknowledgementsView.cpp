/*
 * Shows the open-source credits as a fixed header and footer around a scrolling middle. The
 * constructor makes one clickable row for each library it is given and one link for each entry of
 * ackLicenseTexts(). Clicks on either go through open(), which checks the address before passing
 * it to actions_.openURL. The close button and Done both call actions_.onDismiss; the view never
 * closes anything itself. Object names built from library names and licence titles are the only
 * record of the rows, and libraryRows() and licenseLinks() search by them.
 */
#include "ui/settings/AcknowledgementsView.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

// Makes the plain-text labels for the rows and the running text alike. Opacity is applied on top
// of the system colour, and wrapping is off unless asked for.
QLabel* textLabel(const QString& text, const QFont& font, SystemColor color, double opacity, QWidget* parent,
                  bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    setTextSystemColor(label, color, opacity);
    // The rows are buttons: their labels let every click through to them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A full-width hairline in the separator colour of the scheme it is drawn in.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looks the colour up at every paint, so the line follows the scheme.
        QPainter painter(this);
        painter.fillRect(rect(), systemColor(SystemColor::separator, colorSchemeOf(this)));
    }
};

QWidget* divider(QWidget* parent)
{
    return new Divider(parent);
}

// A plain button whose whole box takes the click, the empty middle included: its children are only drawn.
class PlainRowButton : public QAbstractButton {
public:
    PlainRowButton(bool drawsPlate, QWidget* parent) : QAbstractButton(parent), drawsPlate_(drawsPlate)
    {
        setCursor(Qt::PointingHandCursor);
        // Neither a click nor the Tab key moves the keyboard focus to a row.
        setFocusPolicy(Qt::NoFocus);
    }
    // The button has no text or icon of its own to measure, so its size is that of the layout put
    // on it. Without a layout the size is invalid, which Qt treats as no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is needed even for
    // buttons without a plate, where it draws nothing. Child labels and glyphs are painted
    // afterwards, on top of the plate.
    void paintEvent(QPaintEvent*) override
    {
        if (!drawsPlate_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 9, 9);
        // The plate darkens while the button is held down, from 5 % to 9 % of the label colour.
        double opacity = isDown() ? 0.09 : 0.05;
        painter.fillPath(plate, withOpacity(systemColor(SystemColor::label, colorSchemeOf(this)), opacity));
    }

private:
    bool drawsPlate_;
};

} // namespace

// Builds the whole sheet once, from top to bottom. The libraries are kept in libraries_ as well,
// because libraryRows() needs their names later.
AcknowledgementsView::AcknowledgementsView(Actions actions, std::vector<AckLibrary> libraries, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), libraries_(std::move(libraries))
{
    setObjectName(QStringLiteral("acknowledgementsView"));
    setFixedSize(kWidth, kHeight);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(localized(QStringLiteral("Acknowledgements"), "Acknowledgements sheet title"), this);
    title->setObjectName(QStringLiteral("ackTitle"));
    title->setFont(systemFont(16, FontWeight::semibold));
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new SymbolButton("xmark.circle.fill"_sym, 16, FontWeight::regular,
                                   dynamicColor(SystemColor::secondaryLabel), this);
    close->setObjectName(QStringLiteral("ackClose"));
    close_ = close;
    // The callback may be empty, in which case the button does nothing. Done, at the bottom,
    // behaves the same way.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onDismiss) actions_.onDismiss();
    });
    header->addWidget(close_);
    stack->addLayout(header);
    stack->addWidget(divider(this));

    // The scrolling middle.
    scroll_ = new ScrollArea(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("ackScroll"));
    // Made without a parent; it is handed to the scroll area by setWidget() once its contents are
    // complete.
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* intro = new QVBoxLayout;
    intro->setSpacing(8);
    intro->addWidget(textLabel(
        localized(QStringLiteral("We build as much of Ambrel ourselves as we can, but talking to an iPhone or iPad "
                                 "battery over USB is genuinely hard. These open-source libraries do it beautifully, "
                                 "so for the iPhone & iPad feature we happily stand on the shoulders of giants. A big "
                                 "thank-you to the maintainers of libimobiledevice and its friends. 💛"),
                  "Acknowledgements sheet: introduction"),
        systemFont(12), SystemColor::secondaryLabel, 1.0, body, true));
    intro->addWidget(
        textLabel(localized(QStringLiteral("These libraries are dynamically linked, so they stay replaceable just as "
                                           "their licenses ask. Ambrel's own code remains proprietary."),
                            "Acknowledgements sheet: note on linking"),
                  systemFont(11), SystemColor::secondaryLabel, 0.85, body, true));
    column->addLayout(intro);

    auto* list = new QVBoxLayout;
    list->setSpacing(8);
    for (const AckLibrary& library : libraries_) {
        auto* row = new PlainRowButton(true, body);
        // libraryRows() looks for exactly this prefix and name, so a change here must be made
        // there too.
        row->setObjectName(QStringLiteral("ackLibrary.") + library.name);
        row->setToolTip(library.url);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        nameLine->addWidget(textLabel(library.name, systemFont(13, FontWeight::semibold), SystemColor::label, 1, row));
        nameLine->addWidget(textLabel(library.version, systemFont(11), SystemColor::secondaryLabel, 1, row));
        nameLine->addStretch(1);
        texts->addLayout(nameLine);
        texts->addWidget(
            textLabel(library.license, systemFont(10, FontWeight::medium), SystemColor::secondaryLabel, 1, row));
        // The stretch gives the texts all the spare width, which keeps the arrow at the right
        // edge.
        line->addLayout(texts, 1);
        auto* arrow = new SymbolGlyph("arrow.up.right"_sym, SymbolStyle{10, FontWeight::semibold},
                                      SystemColor::tertiaryLabel, SymbolGlyph::Fill::plain, row);
        // The glyph would otherwise take the click itself, and the row below it would not be
        // pressed there.
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(arrow, 0, Qt::AlignVCenter);
        // The address is copied into the lambda, so the click does not depend on the loop's
        // reference.
        connect(row, &QAbstractButton::clicked, this, [this, url = library.url] { open(url); });
        list->addWidget(row);
    }
    column->addLayout(list);

    column->addSpacing(4);
    auto* licenses = new QVBoxLayout;
    licenses->setSpacing(6);
    QLabel* heading = textLabel(localized(QStringLiteral("LICENSE TEXTS"), "Acknowledgements sheet: section label"),
                                systemFont(10, FontWeight::semibold), SystemColor::secondaryLabel, 1, body);
    // font() returns a copy, so the changed font has to be set on the label again.
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    heading->setFont(spaced);
    licenses->addWidget(heading);
    // A fixed colour, the same in light and dark, unlike the system colours used for the other
    // texts.
    const QColor linkColor = colorFromHex(u"4F6BF6");
    for (const AckLicenseText& text : ackLicenseTexts()) {
        auto* link = new PlainRowButton(false, body);
        link->setObjectName(QStringLiteral("ackLicense.") + text.title);
        auto* line = new QHBoxLayout(link);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        auto* doc = new SymbolGlyph("doc.text"_sym, SymbolStyle{10, FontWeight::regular, linkColor},
                                    SymbolGlyph::Fill::plain, link);
        doc->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(doc);
        // Not made with textLabel(), which takes only system colours. The plain format, the
        // palette colour and the click-through attribute are therefore set by hand here.
        auto* titleLabel = new QLabel(text.title, link);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFont(systemFont(12));
        QPalette palette = titleLabel->palette();
        palette.setColor(QPalette::WindowText, linkColor);
        titleLabel->setPalette(palette);
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(titleLabel);
        auto* arrow = new SymbolGlyph("arrow.up.right"_sym, SymbolStyle{8, FontWeight::semibold},
                                      SystemColor::tertiaryLabel, SymbolGlyph::Fill::plain, link);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(arrow);
        connect(link, &QAbstractButton::clicked, this, [this, url = text.url] { open(url); });
        // Left alignment keeps the link as wide as its contents; without it the button would fill
        // the column and take clicks far to the right of the text.
        licenses->addWidget(link, 0, Qt::AlignLeft);
    }
    column->addLayout(licenses);

    column->addSpacing(2);
    QLabel* note = textLabel(
        localized(QStringLiteral("Each library's source is available at the linked repository above. Ambrel talks "
                                 "to them only to read the battery of an iPhone or iPad you connect."),
                  "Acknowledgements sheet: closing note"),
        systemFont(11), SystemColor::secondaryLabel, 0.8, body, true);
    note->setObjectName(QStringLiteral("ackNote"));
    column->addWidget(note);
    // Takes up any spare height, so short contents stay at the top instead of spreading out.
    column->addStretch(1);
    scroll_->setWidget(body);
    scroll_->setAutoFillBackground(false);
    // Only the middle stretches and scrolls; the header and the footer keep their height, so both
    // closing buttons stay in view.
    stack->addWidget(scroll_, 1);

    stack->addWidget(divider(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->addStretch(1);
    done_ = new PushButton(localized(QStringLiteral("Done"), "Acknowledgements sheet: close button"),
                           PushButton::Style::borderedProminent, ControlSize::regular, this);
    done_->setObjectName(QStringLiteral("ackDone"));
    // Return anywhere in the sheet presses it.
    done_->setDefault(true);
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onDismiss) actions_.onDismiss();
    });
    footer->addWidget(done_);
    stack->addLayout(footer);
}

// Finds the rows by object name and returns them in the order of libraries_. With two libraries of
// one name, findChild would return the first row for both, which is why names must be unique.
std::vector<QAbstractButton*> AcknowledgementsView::libraryRows() const
{
    std::vector<QAbstractButton*> rows;
    for (const AckLibrary& library : libraries_)
        if (auto* row = findChild<QAbstractButton*>(QStringLiteral("ackLibrary.") + library.name)) rows.push_back(row);
    return rows;
}

// Goes through the same static list as the constructor, so the links come back in the order shown.
std::vector<QAbstractButton*> AcknowledgementsView::licenseLinks() const
{
    std::vector<QAbstractButton*> links;
    for (const AckLicenseText& text : ackLicenseTexts())
        if (auto* link = findChild<QAbstractButton*>(QStringLiteral("ackLicense.") + text.title)) links.push_back(link);
    return links;
}

// Strict parsing rejects a malformed address instead of repairing it. A host name written without
// its scheme does parse, but as a relative URL, and is dropped by the second test. In both cases
// the click has no effect.
void AcknowledgementsView::open(const QString& address) const
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return;
    if (actions_.openURL) actions_.openURL(url);
}

} // namespace settings
