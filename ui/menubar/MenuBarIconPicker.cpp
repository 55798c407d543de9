#include "ui/menubar/MenuBarIconPicker.h"

#include "foundation/Localized.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyledItemDelegate>

namespace {

constexpr qreal kCornerRadius = 12;
constexpr int kOptionSpacing = 2;
constexpr int kOptionPadding = 8;
constexpr int kDescriptionRole = Qt::UserRole + 1;

// An option of the menu: the style's name in the headline font over its description in the caption font.
class TwoLineOptionDelegate final : public QStyledItemDelegate {
public:
    // The menu opens in a window of its own; its colours follow the picker's window.
    explicit TwoLineOptionDelegate(QWidget* picker) : QStyledItemDelegate(picker), picker_(picker) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics name(textStyleFont(TextStyle::headline));
        const QFontMetrics caption(textStyleFont(TextStyle::caption1));
        const int width = std::max(name.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                                   caption.horizontalAdvance(index.data(kDescriptionRole).toString()));
        static_cast<void>(option);
        return {width + 2 * kOptionPadding + 16, name.height() + kOptionSpacing + caption.height() + kOptionPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme scheme = colorSchemeOf(picker_);
        const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (highlighted)
            painter->fillPath(continuousRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 5),
                              systemColor(SystemColor::controlAccent, scheme));
        const QColor primary = highlighted ? QColor(Qt::white) : systemColor(SystemColor::label, scheme);
        const QColor secondary =
            highlighted ? withOpacity(Qt::white, 0.8) : systemColor(SystemColor::secondaryLabel, scheme);
        const QFont nameFont = textStyleFont(TextStyle::headline);
        const QFont captionFont = textStyleFont(TextStyle::caption1);
        const QFontMetricsF nameMetrics(nameFont);
        QRectF line = QRectF(option.rect).adjusted(kOptionPadding + 8, kOptionPadding / 2.0, -kOptionPadding, 0);
        painter->setFont(nameFont);
        painter->setPen(primary);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        line.setTop(line.top() + nameMetrics.height() + kOptionSpacing);
        painter->setFont(captionFont);
        painter->setPen(secondary);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop, index.data(kDescriptionRole).toString());
        painter->restore();
    }

private:
    QWidget* picker_;
};

} // namespace

MenuBarIconPicker::MenuBarIconPicker(MenuBarIconType value, QWidget* parent) : QWidget(parent), value_(value)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("pickerLabel"));
    row->addWidget(label);
    row->addStretch(1);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("iconTypeMenu"));
    combo_->setItemDelegate(new TwoLineOptionDelegate(this));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const MenuBarIconType type : allMenuBarIconTypes())
        combo_->addItem(QString(), static_cast<int>(type));
    row->addWidget(combo_);
    retranslate();
    combo_->setCurrentIndex(combo_->findData(static_cast<int>(value_)));
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = static_cast<MenuBarIconType>(combo_->itemData(index).toInt());
        if (chosen == value_) return;
        value_ = chosen;
        Q_EMIT valueChanged(value_);
    });
}

void MenuBarIconPicker::setValue(MenuBarIconType value)
{
    if (value == value_) return;
    value_ = value;
    combo_->setCurrentIndex(combo_->findData(static_cast<int>(value_)));
}

void MenuBarIconPicker::retranslate()
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("pickerLabel")))
        label->setText(localized(QStringLiteral("Appearance"), "Menu bar icon style picker label"));
    for (int i = 0; i < combo_->count(); ++i) {
        const auto type = static_cast<MenuBarIconType>(combo_->itemData(i).toInt());
        combo_->setItemText(i, displayName(type));
        combo_->setItemData(i, description(type), kDescriptionRole);
    }
    // The menu is as wide as its widest description, not as the closed button.
    int widest = 0;
    const QStyleOptionViewItem option;
    for (int i = 0; i < combo_->count(); ++i)
        widest = std::max(widest, combo_->itemDelegate()->sizeHint(option, combo_->model()->index(i, 0)).width());
    combo_->view()->setMinimumWidth(widest);
}

void MenuBarIconPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = systemColor(SystemColor::label, colorSchemeOf(this));
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, kCornerRadius);
    painter.fillPath(shape, withOpacity(primary, 0.1));
    painter.setPen(QPen(withOpacity(primary, 0.2), 1));
    painter.drawPath(shape);
}

void MenuBarIconPicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}
