#include "ui/settings/SettingsWindowView.h"

#include "platform/UserDefaults.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

SettingsWindowView::SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                                       QWidget* parent)
    : QWidget(parent), defaults_(defaults)
{
    setObjectName(QStringLiteral("settingsWindowView"));
    sidebar_ = new QListWidget(this);
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setFixedWidth(200);
    sidebar_->setFrameShape(QFrame::NoFrame);
    for (const SettingsPage page : allSettingsPages())
        sidebar_->addItem(displayName(page));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("settingsPageTitle"));
    title_->setFont(textStyleFont(TextStyle::title2));

    auto* page = new QVBoxLayout;
    page->setContentsMargins(24, 24, 24, 24);
    page->addWidget(title_);
    page->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar_);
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
