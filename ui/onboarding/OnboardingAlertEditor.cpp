/*
 * Shows one battery alert as a card that unfolds into its controls and writes each change straight
 * through a get/set binding. Every control ends in edit(), which reads the alert, changes one
 * field, stores it and calls refresh(), so the widgets show what the binding returns and not what
 * was typed. refresh() reuses the slider and swatches where it can, since it often runs inside a
 * signal from one of them. Selection is separate from the alert: a click is only signalled, and
 * the owner answers with setSelected(), which drives the folding, the chevron and the border.
 */
#include "ui/onboarding/OnboardingAlertEditor.h"

#include "battery/SoundRegistry.h"
#include "foundation/Localized.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/alerts/AlertCardRules.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace alertspage;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

constexpr int kMargin = 12; // the platform's default inner margin
constexpr double kCornerRadius = 12;

// Takes the dark variant whatever the system appearance is, as the other colours of this card do.
QColor alertColour(AlertColor color)
{
    return dynamicColor(alertSystemColor(color)).dark;
}

// A filled circle in the alert's colour, with an optional white ring on its edge.
class ColorDot final : public QAbstractButton {
public:
    ColorDot(int diameter, QWidget* parent) : QAbstractButton(parent) { setFixedSize(diameter, diameter); }
    void setColor(AlertColor color)
    {
        color_ = color;
        update();
    }
    void setRinged(bool ringed)
    {
        ringed_ = ringed;
        update();
    }
    AlertColor color() const { return color_; }
    bool ringed() const { return ringed_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel of inset keeps the antialiased edge inside the widget.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(alertColour(color_));
        painter.drawEllipse(circle);
        if (!ringed_) return;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        // The pen is centred on its path, so the path moves in by half the pen's width. For a 22
        // px dot the circle is 20 wide and the path 18; the 2 px pen then covers 16 to 20, and the
        // ring ends exactly on the circle's edge.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }

private:
    AlertColor color_ = AlertColor::red;
    bool ringed_ = false;
};

// "chevron.right" in the secondary colour, turned about its centre.
class TurningChevron final : public QWidget {
public:
    explicit TurningChevron(QWidget* parent) : QWidget(parent)
    {
        const double side = SymbolProvider::boxHeight(12);
        // Rounded up so that a fractional box height is not cut, and square so that a quarter turn
        // still fits.
        setFixedSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side)));
        // Lets a click on the chevron fall through to the card, which counts it as its own.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setAngle(double degrees)
    {
        angle_ = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moves the origin to the centre, turns, and moves it back; a plain rotate would swing the
        // symbol about the top left corner. Positive angles turn clockwise, so 90 makes the
        // right-pointing chevron point down.
        painter.translate(centre);
        painter.rotate(angle_);
        painter.translate(-centre);
        const SymbolStyle style{12, FontWeight::regular, dynamicColor(SystemColor::secondaryLabel).dark};
        SymbolProvider::shared().paintFitted(painter, QRectF(rect()), "chevron.right"_sym, style);
    }

private:
    double angle_ = 0;
};

} // namespace

// selection_ starts at its end value and the box is opened at once, so a row created selected
// appears open without animating. The alert is read through the binding during construction, so
// `get` must be callable by then.
OnboardingAlertEditor::OnboardingAlertEditor(Binding alert, bool isSelected, SoundRegistry& sounds, SoundPlayer& player,
                                             QWidget* parent)
    : QWidget(parent), binding_(std::move(alert)), sounds_(sounds), player_(player), selected_(isSelected),
      selection_(this, isSelected ? 1.0 : 0.0)
{
    setObjectName(QStringLiteral("onboardingAlertEditor"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // No spacing here: the 20 pt gap under the header is a margin inside the folding section, so
    // the column itself adds none to a collapsed row.
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* dot = new ColorDot(12, this);
    // The dot is a button and would otherwise take the click itself instead of leaving it to the
    // card.
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot_ = dot;
    header->addWidget(dot_);
    title_ = new QLabel(this);
    title_->setFont(systemFont(14, FontWeight::semibold));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(palette);
    header->addWidget(title_, 1);
    chevron_ = new TurningChevron(this);
    static_cast<TurningChevron*>(chevron_)->setAngle(chevronAngle());
    header->addWidget(chevron_);
    column->addLayout(header);

    expanded_ = new FoldingBox(0.95, this);
    expanded_->setContent(buildExpanded());
    expanded_->setOpenAtOnce(selected_);
    column->addWidget(expanded_);
    // Must follow buildExpanded(), which creates the switch, sound picker, slider host and swatch
    // row that refresh() fills.
    refresh();
}

QWidget* OnboardingAlertEditor::buildExpanded()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    // 8 pt of extra space above the section.
    column->setContentsMargins(0, 12 + 8, 0, 0);
    column->setSpacing(16);

    sliderHost_ = new QWidget(section);
    auto* sliderLayout = new QVBoxLayout(sliderHost_);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sliderHost_);

    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    swatchRow_ = new QWidget(section);
    auto* swatchLayout = new QHBoxLayout(swatchRow_);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(8);
    colorRow->addWidget(swatchRow_);
    colorRow->addStretch(1);
    auto* glowLabel =
        new QLabel(localized(QStringLiteral("Glow"), "Onboarding alert row: screen-edge glow switch"), section);
    glowLabel->setFont(systemFont(12, FontWeight::medium));
    QPalette palette = glowLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    glowLabel->setPalette(palette);
    colorRow->addWidget(glowLabel);
    glow_ = new SettingsSwitch(dynamicColor(SystemColor::green).dark, SettingsSwitch::Size::regular, section);
    glow_->setObjectName(QStringLiteral("glowSwitch"));
    glow_->setText(glowLabel->text());
    connect(glow_, &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](BatteryAlert& alert) { alert.showGlow = on; }); });
    colorRow->addWidget(glow_);
    column->addLayout(colorRow);

    auto* soundRow = new QHBoxLayout;
    auto* soundLabel =
        new QLabel(localized(QStringLiteral("Sound"), "Onboarding alert row: sound picker label"), section);
    soundLabel->setFont(systemFont(12, FontWeight::medium));
    QPalette secondary = soundLabel->palette();
    secondary.setColor(QPalette::WindowText, dynamicColor(SystemColor::secondaryLabel).dark);
    soundLabel->setPalette(secondary);
    soundRow->addWidget(soundLabel);
    soundRow->addStretch(1);
    // The picker itself plays the chosen sound (never "No Sound"), so its selection hook has nothing left to do.
    sound_ = new CompactSoundDropdown(
        CompactSoundDropdown::Binding{[this] { return binding_.get().soundFilename; },
                                      [this](const QString& filename) {
                                          // Capturing the name by reference is fine because edit()
                                          // runs the change before it returns and does not keep
                                          // it.
                                          edit([&filename](BatteryAlert& alert) { alert.soundFilename = filename; });
                                      }},
        [](const AlertSound&) {}, sounds_, player_, section);
    soundRow->addWidget(sound_);
    column->addLayout(soundRow);
    return section;
}

// Makes the slider on the first call and again when the alert's colour changes, because the colour
// is given to its constructor.
void OnboardingAlertEditor::rebuildSlider()
{
    const AlertColor color = binding_.get().color;
    // Moving the slider runs edit(), refresh() and then this function. The colour is unchanged on
    // that path, so the slider is only repainted and not deleted in the middle of its own
    // callback.
    if (slider_ && color == sliderColor_) {
        slider_->update();
        return;
    }
    delete slider_;
    sliderColor_ = color;
    slider_ = new ModernSlider(
        ModernSlider::Binding{[this] { return static_cast<double>(binding_.get().percentage); },
                              [this](double value) {
                                  const auto percentage = sliderPercentage(value);
                                  // A slider value that gives no percentage is dropped, and the
                                  // alert stays as it was.
                                  if (!percentage) return;
                                  edit([&percentage](BatteryAlert& alert) { alert.percentage = *percentage; });
                              }},
        1, 100, 1, alertSystemColor(color), sliderHost_);
    slider_->setObjectName(QStringLiteral("thresholdSlider"));
    sliderHost_->layout()->addWidget(slider_);
    // A child created after its parent is on screen starts hidden; this also covers a slider
    // replaced while the row is open.
    slider_->show();
}

void OnboardingAlertEditor::rebuildSwatches()
{
    const BatteryAlert alert = binding_.get();
    const auto choices = alertSwatches(alert.type);
    // Buttons are remade only when the number of choices changes, otherwise they are recoloured in
    // place. Picking a colour leaves the alert's type alone, so the clicked button survives the
    // refresh() that its own clicked signal sets off.
    if (swatchButtons_.size() != choices.size()) {
        for (QAbstractButton* button : swatchButtons_)
            delete button;
        swatchButtons_.clear();
        for (const AlertColor color : choices) {
            auto* swatch = new ColorDot(22, swatchRow_);
            swatch->setColor(color);
            swatch->setObjectName(QStringLiteral("swatch-") + rawValue(color));
            // Reads the colour at the time of the click, so a button recoloured later picks its
            // new colour.
            connect(swatch, &QAbstractButton::clicked, this, [this, swatch] { pickColor(swatch->color()); });
            swatchRow_->layout()->addWidget(swatch);
            swatch->show();
            swatchButtons_.push_back(swatch);
        }
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* swatch = static_cast<ColorDot*>(swatchButtons_[i]);
        swatch->setColor(choices[i]);
        // The ring follows the stored colour and not the last click; if the alert's colour is not
        // among the choices, no swatch has one.
        swatch->setRinged(choices[i] == alert.color);
    }
}

void OnboardingAlertEditor::refresh()
{
    const BatteryAlert alert = binding_.get();
    static_cast<ColorDot*>(dot_)->setColor(alert.color);
    title_->setText(titleText());
    glow_->setCheckedSilently(alert.showGlow);
    sound_->update();
    rebuildSlider();
    rebuildSwatches();
    update();
}

// The cast matches the %lld in the format, and %% gives a literal percent sign: 15 becomes "15%
// Battery Alert".
QString OnboardingAlertEditor::titleText() const
{
    return formatLocalized(
        localized(QStringLiteral("%lld%% Battery Alert"), "Onboarding alert row title, e.g. '15% Battery Alert'"),
        {static_cast<long long>(binding_.get().percentage)});
}

std::vector<OnboardingAlertEditor::Swatch> OnboardingAlertEditor::swatches() const
{
    std::vector<Swatch> shown;
    // The buttons exist while the row is collapsed too, so the selection decides here and not the
    // list's size.
    if (!selected_) return shown;
    for (QAbstractButton* button : swatchButtons_) {
        const auto* dot = static_cast<const ColorDot*>(button);
        shown.push_back({dot->color(), dot->ringed()});
    }
    return shown;
}

void OnboardingAlertEditor::pickColor(AlertColor color)
{
    edit([color](BatteryAlert& alert) { alert.color = color; });
}

// Works on a fresh copy, so fields changed elsewhere since the last refresh() are kept. The set
// must come before refresh(), which reads the binding again and would otherwise put the old value
// back into the controls.
void OnboardingAlertEditor::edit(const std::function<void(BatteryAlert&)>& change)
{
    BatteryAlert alert = binding_.get();
    change(alert);
    binding_.set(alert);
    refresh();
}

void OnboardingAlertEditor::setSelected(bool selected)
{
    // Repeating the current state does not restart the animation.
    if (selected == selected_) return;
    selected_ = selected;
    const AnimationCurve curve = AnimationCurve::easeInOut(0.2);
    // The border and the folding box get the same curve, so they move together over 0.2 s. The
    // chevron has no animation and takes its new angle at once; chevronAngle() reads selected_,
    // which is why that is set first.
    selection_.animateTo(selected ? 1.0 : 0.0, curve);
    expanded_->setOpen(selected, curve);
    static_cast<TurningChevron*>(chevron_)->setAngle(chevronAngle());
    update();
}

double OnboardingAlertEditor::chevronAngle() const
{
    return selected_ ? 90.0 : 0.0;
}

void OnboardingAlertEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card, after the pointer was dragged off, is not a click. The row does
    // not select itself; whoever listens to clicked() decides that.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    // QWidget's handler ignores the event, so it also goes on to the parent.
    QWidget::mouseReleaseEvent(event);
}

void OnboardingAlertEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = std::clamp(selection_.value(), 0.0, 1.0);
    // Half of the 1.5 pen lies outside its path, so an inset of 0.75 keeps the whole border within
    // the widget.
    const QRectF body = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QPainterPath shape = continuousRoundedRect(body, kCornerRadius);
    // The white fill goes from 0.05 opacity when collapsed to 0.10 when selected; halfway through
    // the animation it is 0.075.
    painter.fillPath(shape, withOpacity(Qt::white, 0.05 + 0.05 * t));
    const QColor unselected = withOpacity(Qt::white, 0.1);
    const QColor accent = colorFromHex(u"04BB66");
    // Blends each channel, alpha included, so the border goes from faint white to the accent
    // colour without a jump: t = 0 gives the first colour, t = 1 the second.
    const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    const QColor stroke =
        QColor::fromRgbF(mix(unselected.redF(), accent.redF()), mix(unselected.greenF(), accent.greenF()),
                         mix(unselected.blueF(), accent.blueF()), mix(unselected.alphaF(), accent.alphaF()));
    painter.setPen(QPen(stroke, 1.5));
    painter.drawPath(shape);
}

} // namespace onboarding
