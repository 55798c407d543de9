/*
 * Builds the charging page's notes as plain widget trees: a column of tinted texts, sometimes with
 * a button, set beside a symbol. Each builder fills a column first and then hands it to noteRow,
 * whose layout takes over the parentless pieces. Symbols resolve their colour on each paint, while
 * texts carry it in their palette and have to refresh it on events. The button only runs the
 * callback it was given; opening the Battery pane is a separate function that hands the call to
 * background work.
 */
#include "ui/settings/charging/FirmwareCards.h"

#include "foundation/Localized.h"
#include "foundation/SupportMail.h"
#include "platform/BackgroundWork.h"
#include "platform/Workspace.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/charging/ChargingPageRules.h"

#include <QtCore/QEvent>
#include <QtCore/QUrl>
#include <QtCore/QtMath>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace chargingpage {

namespace {

DynamicColor tone(SystemColor color, double opacity = 1.0)
{
    return dynamicColor(color).opacity(opacity);
}

// With a null parent the column belongs to nobody until a layout such as noteRow's adopts it, so a
// caller that passes null must place it in a row or delete it.
QWidget* column(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return holder;
}

// Needs a holder that already has a layout, as column() makes it; the label is added below
// whatever the holder contains.
NoteText* addText(QWidget* holder, const QString& text, const QFont& font, DynamicColor color, bool wraps = true)
{
    auto* label = new NoteText(text, font, color, wraps, holder);
    holder->layout()->addWidget(label);
    return label;
}

} // namespace

// An invalid address ends here without any work being started. The task copies the address but
// holds the workspace by reference, so the workspace must outlive the task.
void openBatterySettings(platform::Workspace& workspace, platform::BackgroundWork& work)
{
    const QUrl url(QString::fromLatin1(kBatterySettingsURL));
    if (!url.isValid()) return;
    work.run([&workspace, url] { (void)workspace.openURL(url); });
}

// The line height is measured once, here, and the font itself is not kept. A symbol whose
// neighbouring text changes font has to be built again to stay aligned.
NoteSymbol::NoteSymbol(SymbolName name, double pointSize, DynamicColor color, const QFont& lineFont, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), color_(color),
      lineHeight_(QFontMetrics(lineFont).height())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NoteSymbol::sizeHint() const
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name_, {pointSize_, FontWeight::regular, Qt::black});
    return {qCeil(natural.width()), std::max(lineHeight_, qCeil(natural.height()))};
}

void NoteSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.resolve(colorSchemeOf(this));
    // Centred on the first line of the text beside it, which is what the first-baseline alignment comes to for a
    // symbol set in a font of about the text's size.
    const QRectF line(0, 0, width(), lineHeight_);
    SymbolProvider::shared().paint(painter, line, name_, {pointSize_, FontWeight::regular, color});
}

// Plain text keeps QLabel from reading markup into a translated string. A wrapping label expands
// to take the width it can get, whereas a single-line one asks for its natural width. The first
// tone is applied last and may still change, since the label often has no window yet.
NoteText::NoteText(const QString& text, const QFont& font, DynamicColor color, bool wraps, QWidget* parent)
    : QLabel(text, parent), color_(color)
{
    setFont(font);
    setWordWrap(wraps);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(wraps ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Minimum);
    applyTone();
}

// A new parent can bring another appearance, so it counts like a palette change. The palette that
// applyTone sets also arrives here as a PaletteChange, which its guard flag stops.
void NoteText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyTone();
}

// The tone is refreshed before the base class handles the show, because the label may have been
// built in a column that had no parent and so no window to take the appearance from.
void NoteText::showEvent(QShowEvent* event)
{
    applyTone();
    QLabel::showEvent(event);
}

// Setting the palette sends a change event back into this method, so the flag must be raised
// before setPalette and lowered after it. The comparison ends the call early when the colour is
// already right, which spares a needless round of events. Starting from the current palette leaves
// its other roles as they are.
void NoteText::applyTone()
{
    if (applying_) return;
    const QColor color = color_.resolve(colorSchemeOf(this));
    if (palette().color(QPalette::WindowText) == color) return;
    applying_ = true;
    QPalette shade = palette();
    shade.setColor(QPalette::WindowText, color);
    setPalette(shade);
    applying_ = false;
}

QWidget* noteRow(NoteSymbol* symbol, QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Both parts hang from the top, so the symbol stays at the first line however tall the column
    // grows. The stretch of 1 gives the column all the width the symbol leaves, which the wrapping
    // texts need.
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(content, 1, Qt::AlignTop);
    return row;
}

PushButton* openBatterySettingsButton(std::function<void()> open, QWidget* parent)
{
    auto* button = new PushButton(localized(QStringLiteral("Open Battery Settings"), ""), PushButton::Style::bordered,
                                  ControlSize::small, parent);
    button->setObjectName(QStringLiteral("openBatterySettingsButton"));
    // The button is also the connection's context, so the callback lives no longer than the
    // button. An empty function is accepted and makes the click do nothing.
    QObject::connect(button, &PushButton::clicked, button, [open = std::move(open)] {
        if (open) open();
    });
    return button;
}

QWidget* macOSOverrideHint(bool interference, std::function<void()> openSettings, QWidget* parent)
{
    const QFont text = systemFont(11.5);
    QWidget* content = column(nullptr);
    addText(content, macOSOverrideHintText(interference), text, tone(SystemColor::secondaryLabel))
        ->setObjectName(QStringLiteral("macOSOverrideHintText"));
    content->layout()->addWidget(openBatterySettingsButton(std::move(openSettings), content));
    // The symbol gets the same font as the text, because its box height comes from that font's
    // line height.
    QWidget* row =
        noteRow(new NoteSymbol("pause.circle.fill"_sym, 11, tone(SystemColor::orange), text), content, parent);
    row->setObjectName(QStringLiteral("macOSOverrideHint"));
    return row;
}

QWidget* unsupportedFirmwareCard(std::function<void()> openSettings, QWidget* parent)
{
    const QFont text = systemFont(11.5);
    const QFont emphasis = systemFont(11.5, FontWeight::medium);
    QWidget* content = column(nullptr);
    // The heading is the one text here that does not wrap; it stays on a single line.
    addText(content, localized(QStringLiteral("macOS manages charging on this Mac"), ""), emphasis,
            tone(SystemColor::label, 0.85), false);
    addText(content,
            localized(QStringLiteral("Your Mac's charging firmware now leaves battery charge control to macOS itself. "
                                     "This is standard starting with macOS 27, and it applies to every app, not just "
                                     "Ambrel."),
                      ""),
            text, tone(SystemColor::secondaryLabel));
    addText(content,
            localized(QStringLiteral("Ambrel has paused its own charge control and keeps everything else running: "
                                     "battery monitoring, alerts, health, and your devices. To cap charging, use the "
                                     "built-in limit, from 80 to 100 percent:"),
                      ""),
            text, tone(SystemColor::secondaryLabel, 0.8));
    addText(content, localized(QStringLiteral("System Settings → Battery → Options → Charge Limit"), ""), emphasis,
            tone(SystemColor::label, 0.85));
    content->layout()->addWidget(openBatterySettingsButton(std::move(openSettings), content));
    NoteText* support = addText(
        content,
        formatLocalized(localized(QStringLiteral("Any questions? Let us know at %@."),
                                  "Support pointer at the bottom of the unsupported-firmware card; %@ is the support "
                                  "email address"),
                        {QString::fromLatin1(SupportMail::kDefaultSupportAddress)}),
        systemFont(10.5), tone(SystemColor::secondaryLabel, 0.8));
    support->setObjectName(QStringLiteral("supportPointer"));
    support->setContentsMargins(0, 2, 0, 0);
    QWidget* row =
        noteRow(new NoteSymbol("info.circle.fill"_sym, 11, tone(SystemColor::secondaryLabel), text), content, parent);
    row->setObjectName(QStringLiteral("unsupportedFirmwareCard"));
    return row;
}

// The English sentences chosen here serve as the lookup keys and are translated only when the
// labels are added, so rewording one also changes its key. Every value other than intel gets the
// firmware-managed texts. The object name differs by kind, so a lookup by name can tell the two
// columns apart.
QWidget* firmwareNoteTexts(FirmwareNote note, QWidget* parent)
{
    const bool intel = note == FirmwareNote::intel;
    const QString first =
        intel
            ? QStringLiteral("On this Intel Mac, the limit is enforced by the Mac's firmware itself: it keeps working "
                             "even while Ambrel isn't running.")
            : QStringLiteral("On your version of macOS, your charge limit is enforced by the Mac's firmware itself: "
                             "it keeps working even while Ambrel isn't running, including during sleep.");
    const QString second =
        intel ? QStringLiteral("Sailing Mode and Automatic Discharge aren't available on Intel Macs: the firmware "
                               "already holds the charge level steady on its own.")
              : QStringLiteral("Heat Protection, Sleep Prevention and Automatic Discharge aren't needed here: the "
                               "firmware manages charging on its own, and Sailing Mode sets how far the battery may "
                               "drift before charging resumes.");
    QWidget* content = column(parent);
    content->setObjectName(intel ? QStringLiteral("intelNoteTexts") : QStringLiteral("firmwareManagedNoteTexts"));
    const QFont text = systemFont(11.5);
    addText(content, localized(first, ""), text, tone(SystemColor::secondaryLabel));
    addText(content, localized(second, ""), text, tone(SystemColor::secondaryLabel, 0.8));
    return content;
}

// The layout makes the content a child of the row, so the caller must not delete it separately.
// The 11.5-point font matches the one firmwareNoteTexts uses, which keeps the symbol level with
// the first line.
QWidget* firmwareNoteRow(QWidget* content, QWidget* parent)
{
    QWidget* row =
        noteRow(new NoteSymbol("cpu"_sym, 11, tone(SystemColor::secondaryLabel), systemFont(11.5)), content, parent);
    row->setObjectName(QStringLiteral("firmwareNoteRow"));
    return row;
}

} // namespace chargingpage
