#include "app/standins/PendingSettingsPage.h"

#include "foundation/Localized.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsPageBadge.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The page's badge, as the sidebar and the header draw it, enlarged at the top of the card. The badge carries its
// own white symbol on the page's colour: a symbol drawn straight on the card would show the card through its
// cut-outs ("info.circle.fill" leaves its "i" dark on the dark card), so its mark would vanish in dark mode.
class PageGlyph final : public QWidget {
public:
    static constexpr double kSide = 44;

    PageGlyph(SettingsPage page, QWidget* parent) : QWidget(parent), page_(page)
    {
        setObjectName(QStringLiteral("pageGlyph"));
        setFixedHeight(static_cast<int>(kSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double scale = kSide / kSettingsPageBadgeSide;
        painter.translate(QRectF(rect()).center());
        painter.scale(scale, scale);
        paintSettingsPageBadge(painter,
                               QRectF(-kSettingsPageBadgeSide / 2, -kSettingsPageBadgeSide / 2, kSettingsPageBadgeSide,
                                      kSettingsPageBadgeSide),
                               page_);
    }

private:
    SettingsPage page_;
};

} // namespace

PendingSettingsPage::PendingSettingsPage(SettingsPage page, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("pendingSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Card::Style style;
    style.material.reset();
    style.fill = dynamicColor(SystemColor::controlBackground).opacity(0.7);
    style.stroke = dynamicColor(SystemColor::secondaryLabel).opacity(0.2);
    style.strokeWidth = 0.5;
    style.padding = QMargins(24, 28, 24, 28);
    auto* card = new Card(style, this);
    card->contentLayout()->setSpacing(10);
    card->contentLayout()->addWidget(new PageGlyph(page, card));
    auto* title =
        new QLabel(localized(QStringLiteral("This page is on its way"), "Settings page placeholder title"), card);
    title->setFont(systemFont(15, FontWeight::semibold));
    title->setAlignment(Qt::AlignHCenter);
    card->contentLayout()->addWidget(title);
    auto* body = new QLabel(localized(QStringLiteral("Its settings arrive in a coming update of Ambrel."),
                                      "Settings page placeholder body"),
                            card);
    body->setFont(systemFont(12));
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    body->setForegroundRole(QPalette::PlaceholderText);
    card->contentLayout()->addWidget(body);
    layout->addWidget(card);
}
