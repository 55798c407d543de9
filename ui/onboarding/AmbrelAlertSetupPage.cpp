/*
 * Builds the onboarding page that lists the battery alerts beside a preview of the selected one,
 * and fades it in on first show. The page edits the caller's alert vector in place, so that vector
 * must outlive it. Rows reach their alert by id through a binding; an edit goes into the vector
 * first and from there to the preview. Selection is held as an id in selectedAlertId_, and
 * showPreview() turns it into either a panel or the placeholder. The constructor leaves the
 * content transparent, and appear() selects the first alert and starts the fade.
 */
#include "ui/onboarding/AmbrelAlertSetupPage.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/onboarding/OnboardingAlertEditor.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace alertspage;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

// A 64 pt rounded square in a colour's gradient, with its coloured shadow, and a white symbol on it.
class Badge final : public QWidget {
public:
    Badge(QColor color, double shadowOpacity, double shadowRadius, double shadowOffset, SymbolName symbol,
          QWidget* parent)
        : QWidget(parent), color_(color), shadowOpacity_(shadowOpacity), shadowRadius_(shadowRadius),
          shadowOffset_(shadowOffset), symbol_(std::move(symbol))
    {
        // Room around the square for its shadow.
        setFixedSize(64 + 2 * kRoom, 64 + 2 * kRoom);
    }

    static constexpr int kRoom = 20;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The square starts at 20, so its centre is at 52 in a widget 104 wide and high.
        const QRectF square(kRoom, kRoom, 64, 64);
        const QPainterPath shape = continuousRoundedRect(square, 16);
        // The shadow goes first, so that the square's fill covers the part beneath it.
        paintShadow(painter, shape,
                    ShadowStyle{withOpacity(color_, shadowOpacity_), shadowRadius_, QPointF(0, shadowOffset_)});
        painter.fillPath(shape, standardGradient(color_, square.topLeft(), square.bottomLeft()));
        const SymbolStyle style{32, FontWeight::bold, Qt::white};
        const QSizeF size = SymbolProvider::shared().naturalSize(symbol_, style);
        // The symbol keeps its natural size and is centred: one of 30 by 34 starts at (37, 35).
        SymbolProvider::shared().paint(
            painter, QRectF(square.center() - QPointF(size.width(), size.height()) / 2, size), symbol_, style);
    }

private:
    QColor color_;
    double shadowOpacity_;
    double shadowRadius_;
    double shadowOffset_;
    SymbolName symbol_;
};

// "Select an alert to see a preview" on a faint rounded rectangle.
class PreviewPlaceholder final : public QWidget {
public:
    explicit PreviewPlaceholder(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewPlaceholder"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), withOpacity(Qt::white, 0.05));
        // Takes the dark variant whatever the current appearance, to go with the white-tinted
        // background.
        painter.setPen(dynamicColor(SystemColor::secondaryLabel).dark);
        painter.setFont(textStyleFont(TextStyle::body));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         localized(QStringLiteral("Select an alert to see a preview"),
                                   "Onboarding alert setup: placeholder beside the list"));
    }
};

QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // QLabel draws plain text in the WindowText role, so the colour is set there.
    palette.setColor(QPalette::WindowText, withOpacity(Qt::white, opacity));
    label->setPalette(palette);
    return label;
}

} // namespace

AmbrelAlertSetupPage::AmbrelAlertSetupPage(std::vector<BatteryAlert>& alerts, BatteryService& battery,
                                           const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), alerts_(alerts), battery_(battery), services_(services), contentOpacity_(this, 0)
{
    setObjectName(QStringLiteral("alertSetupPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(24);
    column->addStretch(1);

    header_ = buildHeader();
    column->addWidget(header_);

    mainRow_ = new QWidget(this);
    mainRow_->setMaximumHeight(400);
    auto* row = new QHBoxLayout(mainRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto* listHost = new QWidget(mainRow_);
    listHost->setFixedWidth(kColumnWidth);
    list_ = new QVBoxLayout(listHost);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(12);
    // The stretch stays last, because reloadRows() inserts each row at its own index ahead of it;
    // it keeps the rows packed at the top.
    list_->addStretch(1);
    row->addWidget(listHost, 0, Qt::AlignVCenter);
    previewHost_ = new QWidget(mainRow_);
    previewHost_->setFixedWidth(kColumnWidth);
    auto* previewLayout = new QVBoxLayout(previewHost_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(previewHost_);
    column->addWidget(mainRow_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(&battery_, &BatteryService::changed, this, [this] {
        // The preview keeps the charging flag it was made with; a change makes it afresh.
        if (preview_ && preview_->isCharging() != battery_.isCharging()) showPreview();
    });
    // These calls need the layouts above: the first fills list_, the second adds to the layout of
    // previewHost_, and the last applies an effect to header_ and mainRow_.
    reloadRows();
    showPreview();
    applyOpacity(0);
}

AmbrelAlertSetupPage::~AmbrelAlertSetupPage() = default;

QWidget* AmbrelAlertSetupPage::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    // The badge's shadow room stands in for part of the 16 pt.
    column->setSpacing(16 - Badge::kRoom);
    column->addWidget(new Badge(dynamicColor(SystemColor::indigo).dark, 0.3, 10, 5, "bell.fill"_sym, header), 0,
                      Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(whiteLabel(localized(QStringLiteral("Setup Battery Alerts"), "Onboarding alert setup title"),
                                systemFont(28, FontWeight::bold), 1.0, header));
    texts->addWidget(whiteLabel(localized(QStringLiteral("We've set up 3 smart alerts for you. Feel free to "
                                                         "customize them."),
                                          "Onboarding alert setup subtitle"),
                                systemFont(16, FontWeight::medium), 0.7, header));
    column->addLayout(texts);
    return header;
}

void AmbrelAlertSetupPage::reloadRows()
{
    // Deleting a row also takes it out of its parent and its layout, so only the pointers are left
    // to clear.
    for (OnboardingAlertEditor* row : rows_)
        delete row;
    rows_.clear();
    for (std::size_t i = 0; i < alerts_.size(); ++i) {
        // The lambdas capture the id and not a reference or index, so a row still finds its alert
        // if the vector moves its elements or changes their order.
        const QUuid id = alerts_[i].id;
        auto* row = new OnboardingAlertEditor(
            OnboardingAlertEditor::Binding{[this, id] {
                                               for (const BatteryAlert& alert : alerts_)
                                                   if (alert.id == id) return alert;
                                               // An alert that is no longer in the list reads as a
                                               // default one.
                                               return BatteryAlert{};
                                           },
                                           [this](const BatteryAlert& alert) { rowEdited(alert); }},
            selectedAlertId_ == id, services_.soundRegistry, services_.soundPlayer, this);
        connect(row, &OnboardingAlertEditor::clicked, this, [this, id] { select(id); });
        // Keeps the row at the same index as its alert, which select() relies on.
        list_->insertWidget(static_cast<int>(i), row);
        row->show();
        rows_.push_back(row);
    }
}

void AmbrelAlertSetupPage::rowEdited(const BatteryAlert& edited)
{
    for (BatteryAlert& alert : alerts_) {
        // Only the first alert with the id is replaced; an id not found changes nothing in the
        // vector.
        if (alert.id != edited.id) continue;
        alert = edited;
        break;
    }
    if (preview_) {
        // The preview gets the selected alert, not the edited one: changing a row that is not
        // selected must not switch what is shown.
        if (const auto selected = selectedAlert()) preview_->setAlert(*selected);
    }
}

std::optional<BatteryAlert> AmbrelAlertSetupPage::selectedAlert() const
{
    if (!selectedAlertId_) return std::nullopt;
    for (const BatteryAlert& alert : alerts_)
        if (alert.id == *selectedAlertId_) return alert;
    // An id whose alert has gone counts as no selection, so showPreview() falls back to the
    // placeholder.
    return std::nullopt;
}

void AmbrelAlertSetupPage::select(const QUuid& id)
{
    selectedAlertId_ = id;
    // Rows and alerts are matched by index; checking both sizes keeps the loop in range if the
    // vector has changed since the last reloadRows().
    for (std::size_t i = 0; i < rows_.size() && i < alerts_.size(); ++i)
        rows_[i]->setSelected(alerts_[i].id == id);
    showPreview();
}

void AmbrelAlertSetupPage::showPreview()
{
    // Deletes the old panel before a new one is made, so the host's layout holds at most one;
    // deleting null does nothing.
    delete preview_;
    preview_ = nullptr;
    const auto selected = selectedAlert();
    if (selected) {
        // The placeholder is hidden and kept for reuse, not deleted.
        if (placeholder_) placeholder_->hide();
        preview_ = new IntegratedPreviewPanel(*selected, battery_.isCharging(), services_, previewHost_);
        previewHost_->layout()->addWidget(preview_);
        // Made after its host was shown; a layout alone shows it only once the event loop turns.
        preview_->show();
        return;
    }
    if (!placeholder_) {
        placeholder_ = new PreviewPlaceholder(previewHost_);
        placeholder_->setMinimumHeight(220);
        previewHost_->layout()->addWidget(placeholder_);
    }
    placeholder_->show();
}

void AmbrelAlertSetupPage::appear()
{
    // Runs on every call, so calling this again returns the selection to the first alert, while
    // the fade below starts only once. With no alerts, the placeholder stays.
    if (!alerts_.empty()) select(alerts_.front().id);
    if (appeared_) return;
    appeared_ = true;
    // Connected before the animation starts, so that its first steps are not missed.
    contentOpacity_.onChange([this](double opacity) { applyOpacity(opacity); });
    contentOpacity_.animateTo(1.0, AnimationCurve::easeIn(0.6));
    // Brings the widgets in line with the value held right after the start, without waiting for
    // the next change.
    applyOpacity(contentOpacity_.value());
}

void AmbrelAlertSetupPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows keep the user's selection, and so does the first one if appear() was already
    // called.
    if (!appeared_) appear();
}

void AmbrelAlertSetupPage::applyOpacity(double opacity)
{
    // The fade runs through an opacity effect only while it lasts: the rows' own folding effects must not sit inside
    // another effect once the page is in view.
    for (QWidget* part : {header_, mainRow_}) {
        if (opacity >= 1.0) {
            // Passing null makes the widget delete the effect it owned.
            part->setGraphicsEffect(nullptr);
            continue;
        }
        // The effect from the previous step is reused, so a fade makes one for each part and not
        // one for each step.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(effect);
        }
        // Values of 1 and above were handled earlier, so the clamp matters for a value below 0.
        effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
    }
}

} // namespace onboarding
