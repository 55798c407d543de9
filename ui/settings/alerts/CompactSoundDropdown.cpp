/*
 * Draws a small pop-up control naming the bound sound and, on a left click, opens a menu of the
 * registry's sounds under category headings. The bound file name is read through binding_.get
 * whenever the label or the menu needs it, so a change made elsewhere shows at the next paint. The
 * menu reports a row index, which openMenu's handler turns back into a sound for choose(), and
 * that writes the binding, tells the host and plays the sound. shownLabel_ only records which text
 * the control's width was last requested for.
 */
#include "ui/settings/alerts/CompactSoundDropdown.h"

#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

using namespace kit;
using namespace battery;

namespace alertspage {

namespace {

constexpr int kLabelGraphemes = 12;
constexpr double kLabelPointSize = 12;
constexpr double kChevronPointSize = 6;
constexpr double kSpacing = 4;
constexpr double kPaddingX = 6;
constexpr double kPaddingY = 3;
constexpr double kCornerRadius = 4;

QFont labelFont()
{
    return systemFont(kLabelPointSize);
}

SymbolStyle chevronStyle(const QColor& color = Qt::black)
{
    return {kChevronPointSize, FontWeight::medium, color};
}

} // namespace

// Cuts at grapheme boundaries, so an accented letter or an emoji made of several code units is
// never split.
QString soundPickerLabel(const QString& name)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0;
    for (int i = 0; i < kLabelGraphemes; ++i) {
        cut = finder.toNextBoundary();
        // A negative boundary means the text ran out early: for "Glass" the first five calls give
        // 1 to 5 and the sixth gives -1.
        if (cut < 0) return name;
    }
    // A name of exactly twelve clusters ends at the twelfth boundary and has lost nothing, so it
    // gets no dots. Thirteen plain letters keep twelve and gain the dots.
    if (cut >= name.size()) return name;
    return name.left(cut) + QStringLiteral("...");
}

// The fallback is for display only: a bound name unknown to the registry is not rewritten here.
AlertSound soundPickerCurrentSound(const SoundRegistry& registry, const QString& selectedFilename)
{
    return registry.soundForFilename(selectedFilename).value_or(AlertSound::noSound());
}

std::vector<SoundPickerSection> soundPickerSections(const SoundRegistry& registry, const QString& selectedFilename)
{
    const auto grouped = registry.soundsByCategory();
    std::vector<SoundPickerSection> sections;
    // Walking the fixed category list, not the map, makes the section order independent of how the
    // map is sorted.
    for (SoundCategory category : allSoundCategories) {
        const auto found = grouped.find(category);
        if (found == grouped.end() || found->second.empty()) continue;
        SoundPickerSection section{category, displayName(category), {}};
        for (const AlertSound& sound : found->second)
            section.entries.push_back({sound, sound.filename == selectedFilename});
        sections.push_back(std::move(section));
    }
    return sections;
}

CompactSoundDropdown::CompactSoundDropdown(Binding selectedSound,
                                           std::function<void(const AlertSound&)> onSoundSelected,
                                           SoundRegistry& soundRegistry, SoundPlayer& player, QWidget* parent)
    : QWidget(parent), binding_(std::move(selectedSound)), onSoundSelected_(std::move(onSoundSelected)),
      registry_(soundRegistry), player_(player)
{
    setObjectName(QStringLiteral("soundPicker"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Recorded now so that the first paint does not ask for another layout. This already calls
    // binding_.get, so the getter must work during construction.
    shownLabel_ = labelText();
}

CompactSoundDropdown::~CompactSoundDropdown()
{
    // Possibly from inside the menu's own handler (a choice that rebuilt the host): it goes once that returns.
    if (menu_) menu_->deleteLater();
}

QString CompactSoundDropdown::labelText() const
{
    const QString selected = binding_.get ? binding_.get() : QString();
    return soundPickerLabel(soundPickerCurrentSound(registry_, selected).name);
}

void CompactSoundDropdown::choose(const AlertSound& chosen)
{
    // The host may rebuild itself, and this control with it, from the binding or the callback: what follows them
    // touches nothing of ours.
    const AlertSound sound = chosen;
    // Copies, because destroying a std::function while it runs is undefined, and either callback
    // may destroy this control and its members.
    const Binding binding = binding_;
    const auto onSelected = onSoundSelected_;
    SoundPlayer& player = player_;
    const QPointer<CompactSoundDropdown> self(this);

    if (binding.set) binding.set(sound.filename);
    if (onSelected) onSelected(sound);
    if (sound.id != AlertSound::noSound().id) player.play(sound);
    if (self) update();
}

void CompactSoundDropdown::openMenu()
{
    if (menu_) menu_->close();
    const QString selected = binding_.get ? binding_.get() : QString();
    std::vector<PopUpItem> rows;
    // Every push to rows is matched by one to sounds, so a row index is valid in both. Two sounds
    // in a first category and one in a second give heading 0, items 1 and 2, separator 3, heading
    // 4 and item 5.
    std::vector<AlertSound> sounds; // by row; empty for headings and separators
    int checked = -1;
    for (const SoundPickerSection& section : soundPickerSections(registry_, selected)) {
        if (!rows.empty()) {
            rows.push_back({PopUpItem::Kind::separator, {}, {}, {}, {}, true, {}});
            sounds.emplace_back();
        }
        rows.push_back({PopUpItem::Kind::heading, section.heading, {}, {}, {}, false, {}});
        sounds.emplace_back();
        for (const SoundPickerSection::Entry& entry : section.entries) {
            // The menu marks one row; the first bound entry is the one the closed picker names.
            if (entry.checked && checked < 0) checked = static_cast<int>(rows.size());
            rows.push_back({PopUpItem::Kind::item, entry.sound.name, entry.sound.id, {}, {}, true, {}});
            sounds.push_back(entry.sound);
        }
    }
    // The menu has no parent, so closing it is what frees it, through WA_DeleteOnClose; the
    // destructor covers a menu still open.
    auto* menu = new PopUpMenu(std::move(rows), checked, ControlSize::regular, colorSchemeOf(this));
    menu->setObjectName(QStringLiteral("soundPickerMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // With this as context, the connection ends with the control, so a menu that outlives it calls
    // nothing. The handler owns the sounds listed at opening, so a later registry reload cannot
    // shift the indexes.
    connect(menu, &PopUpMenu::chosen, this, [this, sounds = std::move(sounds)](int index) {
        if (index >= 0 && index < static_cast<int>(sounds.size())) choose(sounds[index]);
    });
    menu_ = menu;
    // Over the control, the bound sound over its label, as the Mac opens a pop-up's menu.
    menu->popUp(checked, mapToGlobal(QPointF(kPaddingX, height() / 2.0)), mapToGlobal(QPointF(width(), 0)).x());
}

QSize CompactSoundDropdown::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, chevronStyle());
    // Must mirror the layout in paintEvent: a 60 wide label and an 8 wide chevron give 6 + 60 + 4
    // + 8 + 6 = 84.
    const double width = kPaddingX + metrics.horizontalAdvance(labelText()) + kSpacing + chevron.width() + kPaddingX;
    const double height = kPaddingY + std::max(metrics.height(), chevron.height()) + kPaddingY;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void CompactSoundDropdown::paintEvent(QPaintEvent*)
{
    const QString label = labelText();
    // The bound value may have changed elsewhere since the last layout; the control is as wide as its label.
    if (label != shownLabel_) {
        // Stored before the request, so each change of text asks for one layout. This pass still
        // paints at the old width.
        shownLabel_ = label;
        updateGeometry();
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);

    // Inset by half of the 0.5 wide pen, so the outline lies wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = continuousRoundedRect(box, kCornerRadius);
    painter.fillPath(shape, withOpacity(systemColor(SystemColor::controlBackground, scheme), 0.8));
    painter.setPen(QPen(withOpacity(secondary, 0.2), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.up.chevron.down"_sym, chevronStyle());
    const QRectF content = QRectF(rect()).adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // The chevron is placed from the right and the text gets the rest: at width 84 the content
    // spans 6 to 78, an 8 wide chevron starts at 70, and the text keeps 6 to 66.
    const QRectF chevronRect(content.right() - chevron.width(), content.center().y() - chevron.height() / 2,
                             chevron.width(), chevron.height());
    SymbolProvider::shared().paint(painter, chevronRect, "chevron.up.chevron.down"_sym, chevronStyle(secondary));

    painter.setFont(labelFont());
    painter.setPen(systemColor(SystemColor::label, scheme));
    const QRectF textRect(content.left(), content.top(), chevronRect.left() - kSpacing - content.left(),
                          content.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

void CompactSoundDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        openMenu();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace alertspage
