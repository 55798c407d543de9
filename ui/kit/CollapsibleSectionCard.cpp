/*
 * Builds a header row and a body inside a Card and opens or closes that body. A click travels from
 * the header button to headerActivated() and stops there; the state moves only when setExpanded()
 * is called. That method keeps expanded_, the body's maximum height and the running animation in
 * step: it stops an unfinished opening and lifts the height cap before it sets up the new state. A
 * palette change recolours the title and redraws the icon.
 */
#include "ui/kit/CollapsibleSectionCard.h"

#include "ui/kit/Card.h"
#include "ui/kit/SectionDisclosureChevron.h"
#include "ui/kit/SectionDragFlag.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace kit {

// A plain-style button: no bezel and no focus ring, its whole rectangle takes clicks. It takes no keyboard focus,
// so the dropdown's single-key shortcuts never press it.
class CollapsibleSectionCard::HeaderButton final : public QAbstractButton {
public:
    explicit HeaderButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        // The fixed vertical policy holds the header at the height its row asks for, so extra room
        // goes to the body.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required even though the
    // row's child widgets do the drawing.
    void paintEvent(QPaintEvent*) override {}
};

class CollapsibleSectionCard::IconView final : public QWidget {
public:
    explicit IconView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Hidden until set() brings a painter. A box layout skips hidden widgets together with
        // their spacing, so a card without an icon has no gap before its title.
        hide();
    }

    void set(QSizeF box, IconPainter painter)
    {
        box_ = box;
        painter_ = std::move(painter);
        setFixedSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
        // An empty painter hides the icon again.
        setVisible(static_cast<bool>(painter_));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!painter_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The widget's size was rounded up to whole points, so the exact box is centred in it: a
        // box 15.5 wide sits in a 16-point widget with 0.25 free on either side.
        const QRectF box((width() - box_.width()) / 2, (height() - box_.height()) / 2, box_.width(), box_.height());
        painter_(painter, box, colorSchemeOf(this));
    }

private:
    QSizeF box_;
    IconPainter painter_;
};

CollapsibleSectionCard::CollapsibleSectionCard(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kTopSpacing, 0, 0);
    outer->setSpacing(0);

    Card::Style style;
    style.padding = QMargins();
    card_ = new Card(style, this);
    card_->setObjectName(QStringLiteral("card"));
    outer->addWidget(card_);

    header_ = new HeaderButton(card_);
    header_->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(kHorizontalInset, kHeaderVerticalInset, kHorizontalInset, kHeaderVerticalInset);
    // The platform's default spacing between the items of a row.
    row->setSpacing(8);
    icon_ = new IconView(header_);
    icon_->setObjectName(QStringLiteral("icon"));
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(systemFont(kTitlePointSize, FontWeight::medium));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron_ = new SectionDisclosureChevron(header_);
    chevron_->setObjectName(QStringLiteral("chevron"));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    card_->contentLayout()->addWidget(header_);

    body_ = new QWidget(card_);
    body_->setObjectName(QStringLiteral("body"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    // Matches the initial expanded_ of false. setExpanded(false) on a new card returns early, so
    // it would not hide the body.
    body_->hide();
    card_->contentLayout()->addWidget(body_);

    connect(header_, &QAbstractButton::clicked, this, [this] {
        // A drop ends over some header; it must not read as a click on it.
        if (dragFlag_ && dragFlag_->isDraggingSection()) return;
        Q_EMIT headerActivated();
    });
    applyTitleColor();
}

void CollapsibleSectionCard::setTitle(const QString& title)
{
    title_->setText(title);
}

QString CollapsibleSectionCard::title() const
{
    return title_->text();
}

void CollapsibleSectionCard::setIcon(QSizeF box, IconPainter painter)
{
    icon_->set(box, std::move(painter));
}

void CollapsibleSectionCard::addHeaderAccessory(QWidget* accessory)
{
    // The cast holds because the constructor gives the header a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(header_->layout());
    accessory->setParent(header_);
    // Inserting at the chevron's index puts a new accessory after the earlier ones: adding A and
    // then B reads A, B, chevron.
    row->insertWidget(row->indexOf(chevron_), accessory, 0, Qt::AlignVCenter);
}

void CollapsibleSectionCard::updateIcon()
{
    icon_->update();
}

void CollapsibleSectionCard::setExpanded(bool expanded, std::optional<AnimationCurve> curve)
{
    if (expanded == expanded_) return;
    expanded_ = expanded;
    lastTransition_ = curve;
    chevron_->setExpanded(expanded, curve);
    if (opening_) opening_->stop();
    // A stopped opening leaves its cap part of the way, say at 120 of 300 points. Without this
    // reset, opening at once afterwards would show a body cut off at 120.
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    // Closing hides the body at once even when a curve is given; the curve then only reaches the
    // chevron and lastTransition_.
    if (!expanded) {
        body_->hide();
        return;
    }
    if (!curve) {
        body_->show();
        return;
    }
    // Wrapped rows make the height depend on the width, so it is measured at the card's width,
    // which the body fills because the card has no padding. Before the card has a width, or when
    // nothing wraps, the size hint serves.
    const int width = card_->width();
    const int target =
        body_->hasHeightForWidth() && width > 0 ? body_->heightForWidth(width) : body_->sizeHint().height();
    // The cap drops to zero before the body is shown, so it does not appear at full height ahead
    // of the first animation step.
    body_->setMaximumHeight(0);
    body_->show();
    // The cap goes once open, so rows added later still fit.
    opening_ = animateProperty(body_, "maximumHeight", std::max(target, 0), *curve,
                               [card = QPointer<CollapsibleSectionCard>(this)] {
                                   if (card) card->finishOpening();
                               });
}

void CollapsibleSectionCard::finishOpening()
{
    // The section may have been closed since the opening began; the cap is then left to the next
    // setExpanded().
    if (expanded_) body_->setMaximumHeight(QWIDGETSIZE_MAX);
}

void CollapsibleSectionCard::applyTitleColor()
{
    // A colour set on the label itself no longer follows its parent's palette, so changeEvent()
    // has to run this again. Setting it on the label rather than on this widget also keeps that
    // handler from triggering itself.
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, systemColor(SystemColor::label, colorSchemeOf(this)));
    title_->setPalette(palette);
}

void CollapsibleSectionCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyTitleColor();
        icon_->update();
    }
    QWidget::changeEvent(event);
}

SectionDivider::SectionDivider(int leadingInset, int trailingInset, QWidget* parent)
    : QWidget(parent), leading_(leadingInset), trailing_(trailingInset)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SectionDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect line = rect().adjusted(leading_, 0, -trailing_, 0);
    // A divider narrower than its two insets draws nothing: 30 points less 16 and 16 leaves -2.
    if (line.width() > 0) painter.fillRect(line, systemColor(SystemColor::separator, colorSchemeOf(this)));
}

} // namespace kit
