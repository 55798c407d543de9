/*
 * Builds a widget of two layers that share one grid cell: a made-up device page at the back and a
 * notice card in front. The constructor creates both once and nothing updates them afterwards, so
 * text, colours and the contact address stay as they were at construction. The sample is filled
 * from literals, then made inert and veiled as a whole. The only control flow after construction
 * is a click on the card's link, which goes through the stored openUrl_ callback.
 */
#include "ui/devices/IOSIntelNoticeView.h"

#include "foundation/Localized.h"
#include "ui/devices/IOSDevicePageParts.h"
#include "ui/devices/IOSDevicePageRules.h"
#include "ui/kit/Card.h"
#include "ui/kit/DynamicColorLabel.h"
#include "ui/kit/LinkLabel.h"
#include "ui/kit/SpacedParagraph.h"
#include "ui/kit/TintedSymbolView.h"
#include "ui/kit/VeilEffect.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace devicesui {

using namespace detail;
using namespace kit;
using namespace foundation;

namespace {

// The developer's first name in the notice's signature, a product setting.
constexpr const char* kDeveloperFirstName = "Tom";
constexpr const char* kContactLinkColor = "4F6BF6";

// Handed to VeilEffect in this order: blur radius, saturation, opacity. At 0.45 the sample shows
// at less than half strength behind the notice.
constexpr double kSampleBlurRadius = 9;
constexpr double kSampleSaturation = 0.85;
constexpr double kSampleOpacity = 0.45;
// Room around the notice card for its shadow (radius 26, 10 points down).
constexpr int kNoticeShadowMargin = 20;

} // namespace

// The callback is moved into openUrl_ before the body runs, since the link built further down
// reads the member when clicked. The defaults are used only during construction and no reference
// to them is kept.
IOSIntelNoticeView::IOSIntelNoticeView(platform::UserDefaults& defaults, std::function<void(const QUrl&)> openUrl,
                                       QWidget* parent)
    : QWidget(parent), openUrl_(std::move(openUrl))
{
    setObjectName(QStringLiteral("intelUnsupportedView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    // The sample and the notice's holder both go into cell (0, 0). The grid lets them overlap and
    // sizes the cell for the larger of the two, so neither layer is cut short by the other.
    grid->addWidget(makeSample(), 0, 0);

    // The card takes up to its maximum width, centred; its own margin holds the shadow and, with the holder's,
    // keeps 24 points clear above and below the card's shape.
    auto* holder = new QWidget(this);
    auto* holderLayout = new QHBoxLayout(holder);
    // With a shadow margin of 20 this leaves 4 points here; the card's own 20 make up the rest of
    // the 24.
    holderLayout->setContentsMargins(0, 24 - kNoticeShadowMargin, 0, 24 - kNoticeShadowMargin);
    holderLayout->addStretch(0);
    // The card's stretch of 1 against 0 on both sides lets it claim the width first. Once it
    // reaches its maximum, the spare width goes to the two equal stretches, which centres it.
    holderLayout->addWidget(makeNoticeCard(defaults), 1, Qt::AlignVCenter);
    holderLayout->addStretch(0);
    grid->addWidget(holder, 0, 0);
    // Overlapping siblings are painted in stacking order. Raising the holder keeps the notice in
    // front, and its link clickable, whatever order the two layers are created in.
    holder->raise();
}

// Stacks a device panel, a row of statistics and a capacity section, then treats the finished tree
// as one picture. The closing steps must stay last, because the loop over the children reaches
// only widgets that already exist.
QWidget* IOSIntelNoticeView::makeSample()
{
    // The sample: fixed values, no device data; it takes no clicks and the veil draws it blurred and faded.
    QWidget* sample = vstack(this, 18);
    sample->setObjectName(QStringLiteral("samplePreview"));
    // The cast is unchecked and relies on vstack giving the widget a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(sample->layout());
    Card* device = roundedPanel(sample, 16);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(14);
    deviceRow->addWidget(
        new TintedSymbolView("iphone.gen3"_sym, {34, FontWeight::regular}, primary().opacity(0.82), device, 44));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(
        new DynamicColorLabel(localized(QStringLiteral("iPhone 15 Pro"), "IOSDeviceView sample device name"),
                              systemFont(18, FontWeight::semibold), primary(), device));
    names->addWidget(
        new DynamicColorLabel(localized(QStringLiteral("iOS 18.5 · 256 GB"), "IOSDeviceView sample device details"),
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
    // These figures agree with the statistics above: 3,512 of 3,734 mAh is about 94%, the health
    // shown there. Changing one alone makes the sample contradict itself.
    layout->addWidget(sectionCard({QStringLiteral("sample.capacity"),
                                   "bolt.batteryblock.fill"_sym,
                                   SystemColor::green,
                                   QStringLiteral("Capacity"),
                                   {},
                                   {{QStringLiteral("Full charge"), QStringLiteral("3,512 mAh"), false},
                                    {QStringLiteral("Design"), QStringLiteral("3,734 mAh"), false},
                                    {QStringLiteral("Voltage"), QStringLiteral("4.012 V"), false}}},
                                  sample));
    // Takes up the spare height when the notice makes the cell taller than the sample, so the
    // cards stay together at the top instead of spreading out.
    layout->addStretch(1);
    sample->setAttribute(Qt::WA_TransparentForMouseEvents);
    // findChildren searches recursively, so nested labels and symbols get the flag as well as the
    // cards.
    for (QWidget* child : sample->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    sample->setFocusPolicy(Qt::NoFocus);
    // An effect on a parent widget is applied to its children too, so this single one veils the
    // whole sample. The widget takes ownership of it, and installing another effect would delete
    // this one.
    sample->setGraphicsEffect(new VeilEffect(kSampleBlurRadius, kSampleSaturation, kSampleOpacity, sample));
    return sample;
}

// Fills the card from top to bottom: symbol, title, body, contact link, signature. The card starts
// as a child of this view and is reparented to the holder when the constructor adds it to the
// holder's layout.
QWidget* IOSIntelNoticeView::makeNoticeCard(platform::UserDefaults& defaults)
{
    Card::Style style;
    style.cornerRadius = 22;
    style.material = VisualEffectMaterial::ultraThin;
    style.stroke = primary().opacity(0.08);
    style.strokeWidth = 1;
    // An alpha of 56 out of 255 makes the black shadow about 22% opaque.
    style.shadow = ShadowStyle{QColor(0, 0, 0, 56), 26, QPointF(0, 10)};
    // The same constant enters the maximum width below and the holder's margins in the
    // constructor, so the three stay consistent when it changes.
    style.shadowMargin = kNoticeShadowMargin;
    style.padding = QMargins(30, 30, 30, 30);
    auto* card = new Card(style, this);
    card->setObjectName(QStringLiteral("intelUnsupportedCard"));
    // The limit covers the widget with its shadow room: 400 + 2 * 20 = 440, which leaves at most
    // 400 points for the visible shape.
    card->setMaximumWidth(400 + 2 * kNoticeShadowMargin);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(13);

    auto* cpu = new TintedSymbolView("cpu"_sym, {27, FontWeight::regular}, secondary(), card);
    layout->addWidget(cpu, 0, Qt::AlignHCenter);
    auto* title = new DynamicColorLabel(
        localized(QStringLiteral("Not available on Intel Macs"), "IOSDeviceView Intel unsupported title"),
        systemFont(17, FontWeight::semibold), primary(), card);
    title->setObjectName(QStringLiteral("intelTitle"));
    title->setAlignment(Qt::AlignHCenter);
    // Lets a longer translation break onto further lines rather than force the card wider.
    title->setWordWrap(true);
    layout->addWidget(title);

    const QString bodyText = localized(
        QStringLiteral("If you're seeing this, I'm sorry. Reading an iPhone or iPad battery relies on low-level "
                       "components that only ship for Apple Silicon Macs, so it can't run here. Everything else in "
                       "Ambrel works perfectly on your Mac. This is the one thing you're missing. If you genuinely "
                       "need this on Intel, let me know and I'll see what I can do."),
        "IOSDeviceView Intel unsupported body");
    // Two points between lines, on top of the font's own leading.
    auto* body = new SpacedParagraph(bodyText, systemFont(12.5), secondary(), 2, card);
    body->setObjectName(QStringLiteral("intelBody"));
    layout->addWidget(body);

    // The address is read once here and the finished URL is captured by value, so a later change
    // in the defaults does not reach this link.
    const QUrl contact = intelContactMailUrl(iosPageSupportAddress(defaults));
    // The handler tests openUrl_ first because calling an empty std::function throws.
    auto* link = new LinkLabel(
        localized(QStringLiteral("Questions, or think I should reconsider? Get in touch."),
                  "IOSDeviceView Intel unsupported contact link"),
        systemFont(12, FontWeight::semibold), DynamicColor::fixed(colorFromHex(QString::fromLatin1(kContactLinkColor))),
        [this, contact] {
            if (openUrl_) openUrl_(contact);
        },
        card);
    link->setObjectName(QStringLiteral("contactLink"));
    // Makes the link's target readable from outside through property(), without a click.
    link->setProperty("url", contact);
    // The extra point on top adds to the layout's spacing of 13, for a gap of 14 above the text.
    link->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(link);

    // The name is inserted after translation, so a translation can place %@ wherever its grammar
    // needs it.
    auto* signature = new DynamicColorLabel(
        formatLocalized(localized(QStringLiteral("%@, developer of Ambrel"),
                                  "IOSDeviceView Intel unsupported signature; %@ is the first name"),
                        {QString::fromLatin1(kDeveloperFirstName)}),
        systemFont(11.5, FontWeight::medium), secondary().opacity(0.8), card);
    signature->setObjectName(QStringLiteral("signature"));
    signature->setAlignment(Qt::AlignHCenter);
    signature->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(signature);
    return card;
}

} // namespace devicesui
