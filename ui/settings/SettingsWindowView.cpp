#include "ui/settings/SettingsWindowView.h"

#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {

// Rows as the system's source lists draw them: inset, rounded, with the accent colour behind the selection.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).grownBy(QMargins(0, 4, 0, 4));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const QRectF row = QRectF(option.rect).adjusted(8, 0, -8, 0);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(systemColor(SystemColor::controlAccent, colorSchemeOf(option.widget)));
            painter->drawRoundedRect(row, 6, 6);
        }
        painter->setFont(option.font);
        painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Text));
        painter->drawText(row.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        painter->restore();
    }
};

} // namespace

SettingsWindowView::SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                                       QWidget* parent, PageFactory pages)
    : QWidget(parent), defaults_(defaults), pages_(std::move(pages))
{
    setObjectName(QStringLiteral("settingsWindowView"));
    sidebar_ = new QListWidget(this);
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setFixedWidth(200);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setItemDelegate(new SidebarRowDelegate(sidebar_));
    sidebar_->setSpacing(1);
    sidebar_->viewport()->setAutoFillBackground(false);
    sidebar_->setAutoFillBackground(false);
    for (const SettingsPage page : allSettingsPages())
        sidebar_->addItem(displayName(page));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("settingsPageTitle"));
    title_->setFont(textStyleFont(TextStyle::title2));

    // The page scrolls under its title; the scroll area draws nothing of its own.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsPageScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // A thin bar over the page's edge, as the system's overlay scroll bars are.
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 4px; min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));

    auto* page = new QVBoxLayout;
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(title_);
    page->addWidget(scroll_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 12, 0, 0);
    side->addWidget(sidebar_);
    layout->addLayout(side);
    layout->addLayout(page, 1);

    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(allSettingsPages().size()))
            select(allSettingsPages()[static_cast<std::size_t>(row)]);
    });
    navigateObserver_ = notifications.addObserver(QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr,
                                                  [this](const platform::Notification& n) {
                                                      const auto it = n.userInfo.find(QStringLiteral("page"));
                                                      if (it == n.userInfo.end()) return;
                                                      if (const auto raw = it->second.asString())
                                                          if (const auto target = settingsPageFromRaw(*raw))
                                                              select(*target);
                                                  });
    select(SettingsPage::general);
}

void SettingsWindowView::navigate(platform::NotificationCenter& notifications, SettingsPage page)
{
    notifications.post(QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr,
                       {{QStringLiteral("page"), rawValue(page)}});
}

void SettingsWindowView::select(SettingsPage page)
{
    selected_ = page;
    title_->setText(displayName(page));
    if (shown_ != page) {
        shown_ = page;
        // Replacing the scroll area's widget destroys the previous page.
        page_ = pages_ ? pages_(page, scroll_->viewport()) : nullptr;
        QWidget* widget = page_ ? page_.data() : new QWidget(scroll_->viewport());
        widget->setAutoFillBackground(false);
        scroll_->setWidget(widget);
    }
    const auto& pages = allSettingsPages();
    const auto row = static_cast<int>(std::find(pages.begin(), pages.end(), page) - pages.begin());
    if (sidebar_->currentRow() != row) sidebar_->setCurrentRow(row);
}

void SettingsWindowView::showEvent(QShowEvent* event)
{
    consumeOneShotFlags();
    QWidget::showEvent(event);
}

void SettingsWindowView::consumeOneShotFlags()
{
    // Read in this order; the last flag found set wins.
    const std::pair<const char*, SettingsPage> flags[] = {{kOpenSettingsToAboutOnceKey, SettingsPage::about},
                                                          {kOpenSettingsToWidgetsOnceKey, SettingsPage::widgets},
                                                          {kOpenSettingsToDevicesOnceKey, SettingsPage::devices}};
    for (const auto& [key, page] : flags) {
        const QString name = QString::fromLatin1(key);
        if (!defaults_.boolForKey(name)) continue;
        defaults_.removeObject(name);
        select(page);
    }
}
