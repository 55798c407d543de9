/*
 * Lets the user record, replace or remove the keyboard shortcut of one action. A click on the
 * field starts a recording, which installs an event filter on the application and tells the shared
 * ShortcutEditing that keys are being captured. Each key press is turned into a MacKeyEvent and
 * judged by keyDownOutcome(), and handleKeyDown() carries out the verdict. What the field shows is
 * derived again in refresh() from the recording, hover and conflict state and the stored shortcut.
 * Recording has to end through stopRecording(), which removes the filter and releases the capture.
 */
#include "ui/settings/ShortcutRecorderField.h"

#include "foundation/Localized.h"
#include "foundation/ShortcutEditing.h"
#include "foundation/ShortcutStore.h"
#include "platform/SystemSounds.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

// Decides without side effects. The order of the tests matters: Escape and Delete are matched
// before modifiers are looked at, so they stop or clear even with modifiers held and cannot be
// recorded.
KeyOutcome keyDownOutcome(ShortcutAction action, const MacKeyEvent& event, const ShortcutEditing& shortcuts)
{
    if (event.keyCode == kEscapeKeyCode) return {KeyOutcome::Kind::stop};
    if (event.keyCode == kDeleteKeyCode) return {KeyOutcome::Kind::clear};
    // Opening the dropdown needs at least one modifier from kGlobalModifierMask, so a plain letter
    // is refused with a beep. Other actions skip this test.
    if (action == ShortcutAction::openDropdown && (event.modifierFlags & kGlobalModifierMask) == 0)
        return {KeyOutcome::Kind::beep};
    const std::optional<QString> character = displayCharacter(event.keyCode, event.charactersIgnoringModifiers);
    // An unknown key has no character either, so it is refused here.
    if (!character || event.keyCode == kUnknownMacKeyCode) return {KeyOutcome::Kind::beep};
    // Flags outside the mask are dropped first, so the conflict search and the stored shortcut
    // work with the same value.
    const std::uint64_t modifiers = event.modifierFlags & kShortcutModifierMask;
    if (const auto other = shortcuts.conflictingAction(event.keyCode, modifiers, action))
        return {KeyOutcome::Kind::conflict, std::nullopt, other};
    return {KeyOutcome::Kind::store, AmbrelShortcut{event.keyCode, modifiers, *character}};
}

// Text and border are chosen separately. After a refusal, with recording over and an older
// shortcut still stored, the text is that older shortcut while the border is red and 2 wide.
FieldLook fieldLook(bool recording, bool conflictShown, const std::optional<AmbrelShortcut>& shortcut)
{
    FieldLook look;
    if (recording) {
        look.text = localized(QStringLiteral("Press Shortcut"), "Shortcut recorder: shown while recording");
        look.textColor = SystemColor::secondaryLabel;
    } else if (shortcut) {
        look.text = displayString(*shortcut);
        look.textColor = SystemColor::label;
    } else {
        look.text = localized(QStringLiteral("Record Shortcut"), "Shortcut recorder: shown when no shortcut is set");
        look.textColor = SystemColor::secondaryLabel;
    }
    // A conflict takes precedence over recording for the colour; either one gives the thicker
    // border.
    if (conflictShown)
        look.border = dynamicColor(SystemColor::red);
    else if (recording)
        look.border = dynamicColor(SystemColor::controlAccent);
    else
        look.border = dynamicColor(SystemColor::secondaryLabel).opacity(0.25);
    look.borderWidth = recording || conflictShown ? 2 : 1;
    return look;
}

bool removeButtonShown(bool hasShortcut, bool hovering, bool recording)
{
    return hasShortcut && hovering && !recording;
}

QString refusalMessage(std::optional<ShortcutAction> conflictWith)
{
    const QString format =
        localized(QStringLiteral("Already used by “%@”. Remove it there first, then record it here."),
                  "Shortcut recorder: refusal message when the combo is taken; %@ is the other row's name");
    // With no action given, the placeholder is filled with an empty name.
    return formatLocalized(format, {conflictWith ? shortcutTitle(*conflictWith) : QString()});
}

namespace {

// The rounded field: the label text centred, inset 12 pt, on a faint fill with a border whose width eases between
// 1 and 2 pt as recording and refusals come and go.
class RecorderFieldButton final : public QAbstractButton {
public:
    explicit RecorderFieldButton(QWidget* parent) : QAbstractButton(parent), borderWidth_(this, 1)
    {
        setObjectName(QStringLiteral("recorderField"));
        setFont(systemFont(12, FontWeight::medium, FontDesign::rounded));
        setFixedHeight(ShortcutRecorderField::kFieldHeight);
        setCursor(Qt::ArrowCursor);
        // The field needs no focus to receive keys, since the application-wide filter catches
        // them; clicking it leaves focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

    void setLook(const FieldLook& look, bool animated)
    {
        // Compared before look_ is overwritten. Just the width is eased; text and colours change
        // at once with the repaint.
        const bool widthChanged = look.borderWidth != look_.borderWidth;
        look_ = look;
        setText(look.text);
        if (widthChanged) {
            if (animated)
                borderWidth_.animateTo(look.borderWidth, ShortcutRecorderField::stateCurve());
            else
                borderWidth_.set(look.borderWidth);
        }
        // The preferred width depends on the text, so the layout must be told whenever the look
        // changes.
        updateGeometry();
        update();
    }
    double shownBorderWidth() const { return borderWidth_.value(); }

    QSize sizeHint() const override
    {
        // Measured with the same covering font that paintEvent uses. The 24 is the 12 pt inset on
        // both sides: text 100 wide asks for 124, unless the minimum width is larger.
        const int text = QFontMetrics(fontCoveringText(font(), look_.text)).horizontalAdvance(look_.text);
        return {std::max(ShortcutRecorderField::kFieldMinimumWidth, text + 24), ShortcutRecorderField::kFieldHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = borderWidth_.value();
        // The pen is centred on the path, so the box shrinks by half the stroke. At width 2 that
        // is 1 pt per side, which keeps the whole border inside the widget while the width
        // animates.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        painter.fillPath(
            shape, withOpacity(systemColor(SystemColor::label, scheme), scheme == ColorScheme::dark ? 0.12 : 0.06));
        painter.setPen(QPen(look_.border.resolve(scheme), width));
        painter.drawPath(shape);
        painter.setFont(fontCoveringText(font(), look_.text));
        painter.setPen(systemColor(look_.textColor, scheme));
        painter.drawText(QRectF(rect()).adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine, look_.text);
    }

private:
    FieldLook look_;
    AnimatedValue borderWidth_;
};

// Tells eventFilter() which presses are just a modifier going down, so that holding one while
// reaching for the letter does not count as an attempt.
bool isModifierOnlyKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorderField::ShortcutRecorderField(ShortcutAction action, ShortcutEditing& shortcuts,
                                             platform::SystemSounds* sounds, QWidget* parent)
    : QWidget(parent), action_(action), shortcuts_(shortcuts), sounds_(sounds)
{
    setObjectName(QStringLiteral("shortcutRecorder.") + rawValue(action));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* field = new RecorderFieldButton(this);
    field_ = field;
    // The same click starts and ends a recording, so clicking the field again cancels it and
    // leaves the stored shortcut as it was.
    connect(field_, &QAbstractButton::clicked, this, &ShortcutRecorderField::toggleRecording);
    row->addWidget(field_, 0, Qt::AlignVCenter);

    remove_ = new SymbolButton("xmark.circle.fill"_sym, 12, FontWeight::regular,
                               dynamicColor(SystemColor::secondaryLabel).opacity(0.7), this);
    remove_->setObjectName(QStringLiteral("removeShortcut"));
    remove_->setToolTip(localized(QStringLiteral("Remove shortcut"), "Shortcut recorder: remove button tooltip"));
    // Keeps its place while hidden, so the field never shifts as the pointer comes and goes.
    QSizePolicy policy = remove_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    remove_->setSizePolicy(policy);
    connect(remove_, &QAbstractButton::clicked, this, [this] { shortcuts_.clearShortcut(action_); });
    row->addWidget(remove_, 0, Qt::AlignVCenter);

    hover_ = new HoverTracker(this);
    connect(hover_, &HoverTracker::hoveredChanged, this, &ShortcutRecorderField::setHovering);
    connect(&shortcuts_, &ShortcutEditing::storeChanged, this, &ShortcutRecorderField::refresh);
    // Allows one recording at a time among fields sharing this ShortcutEditing: another field's
    // claim ends this one's. The pointer comparison makes a field ignore its own claim.
    connect(&shortcuts_, &ShortcutEditing::captureClaimed, this, [this](const QObject* recorder) {
        if (recorder != this && isRecording_) stopRecording();
    });
    refresh();
    static_cast<RecorderFieldButton*>(field_)->setLook(look(), false);
}

ShortcutRecorderField::~ShortcutRecorderField()
{
    // Leaving the page ends a recording: the filter goes and the hot key works again.
    if (isRecording_ || monitorInstalled_) stopRecording();
    // Deleting through the guarded pointer does nothing when no popover is open.
    delete popover_.data();
}

QAbstractButton* ShortcutRecorderField::removeButton() const
{
    return remove_;
}

AnchoredPopover* ShortcutRecorderField::refusalPopover() const
{
    return popover_.data();
}

FieldLook ShortcutRecorderField::look() const
{
    return fieldLook(isRecording_, conflictWith_.has_value(), shortcuts_.shortcut(action_));
}

void ShortcutRecorderField::toggleRecording()
{
    if (isRecording_)
        stopRecording();
    else
        startRecording();
}

// The claim comes before setCapturing(true) because a field that is still recording answers it
// with stopRecording(), which sets capturing to false. In the reverse order that would switch off
// the capture just begun.
void ShortcutRecorderField::startRecording()
{
    if (monitorInstalled_) return;
    clearConflict();
    shortcuts_.claimCapture(this);
    isRecording_ = true;
    shortcuts_.setCapturing(true);
    // Installed on the application and not on the field, so a key is caught whichever widget of
    // the application has focus.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        monitorInstalled_ = true;
    }
    refresh();
}

// Can be called in any state. The filter is removed if it was installed, and setCapturing(false)
// is sent just when a recording was in progress, so a field that is idle cannot end another one's
// capture.
void ShortcutRecorderField::stopRecording()
{
    if (monitorInstalled_) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
        monitorInstalled_ = false;
    }
    const bool wasRecording = isRecording_;
    isRecording_ = false;
    if (wasRecording) shortcuts_.setCapturing(false);
    refresh();
}

void ShortcutRecorderField::handleKeyDown(const MacKeyEvent& event)
{
    const KeyOutcome outcome = keyDownOutcome(action_, event, shortcuts_);
    switch (outcome.kind) {
    case KeyOutcome::Kind::stop:
        stopRecording();
        return;
    case KeyOutcome::Kind::clear:
        shortcuts_.clearShortcut(action_);
        stopRecording();
        return;
    // A refused key leaves the recording running, so the user can try another combination straight
    // away.
    case KeyOutcome::Kind::beep:
        beep();
        return;
    case KeyOutcome::Kind::store:
        // Stored before the recording ends, so the refresh in stopRecording() reads the new
        // shortcut.
        shortcuts_.setShortcut(*outcome.shortcut, action_);
        stopRecording();
        return;
    case KeyOutcome::Kind::conflict:
        // The recording ends first, so the popover appears over a field showing its stored state.
        // The taken combination is not saved.
        stopRecording();
        showConflict(*outcome.conflictWith);
        beep();
        return;
    }
}

// Sees the events of the whole application while recording. Returning true withholds a key from
// its target, so typing does not reach a text field; returning false lets the event continue.
bool ShortcutRecorderField::eventFilter(QObject* watched, QEvent* event)
{
    if (!monitorInstalled_) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A modifier pressed alone is no key-down on the Mac: it passes.
    if (isModifierOnlyKey(key->key())) return false;
    // Claimed before any shortcut of the window can take it; the press that follows is the one handled.
    if (type == QEvent::ShortcutOverride) {
        // Accepting this event makes Qt deliver the key as an ordinary press instead of triggering
        // a matching shortcut. That press comes back through this filter and reaches
        // handleKeyDown().
        event->accept();
        return true;
    }
    handleKeyDown(macKeyEvent(*key));
    return true;
}

void ShortcutRecorderField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Qt sends this to every shown child when its window closes or hides: the control has disappeared.
    if (isRecording_ || monitorInstalled_) stopRecording();
}

void ShortcutRecorderField::setHovering(bool hovering)
{
    // Skips the refresh when nothing has changed. Hovering affects nothing but the remove button.
    if (isHovering_ == hovering) return;
    isHovering_ = hovering;
    refresh();
}

void ShortcutRecorderField::showConflict(ShortcutAction with)
{
    conflictWith_ = with;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(refusalMessage(with), content);
    label->setObjectName(QStringLiteral("refusalMessage"));
    label->setFont(systemFont(12));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A fixed width gives the word wrap a definite line length, from which the label's height
    // follows.
    label->setFixedWidth(210);
    layout->addWidget(label);
    auto* popover = new AnchoredPopover(content, field_, AnchoredPopover::ArrowEdge::top);
    popover->setObjectName(QStringLiteral("shortcutRefusalPopover"));
    // Stored before the popover is presented, because the handler below compares against it to
    // tell the current popover from an earlier one.
    popover_ = popover;
    // Covers a popover that closes on its own: the conflict is forgotten and the red border goes.
    // When clearConflict() closes it, popover_ is already null and the handler returns at once.
    connect(popover, &AnchoredPopover::closed, this, [this, popover] {
        if (popover_ != popover) return;
        popover_ = nullptr;
        conflictWith_.reset();
        refresh();
    });
    popover->present();
    refresh();
}

// The pointer is cleared before close(), so the closed handler does not refresh halfway through.
// There is no refresh here either; startRecording() does it once its new state is complete.
void ShortcutRecorderField::clearConflict()
{
    AnchoredPopover* popover = popover_.data();
    popover_ = nullptr;
    conflictWith_.reset();
    if (popover) popover->close();
}

// Needed after any change to the recording, hover or conflict state, and connected to storeChanged
// for edits made elsewhere. It recomputes everything, so calling it more than once does no harm.
void ShortcutRecorderField::refresh()
{
    static_cast<RecorderFieldButton*>(field_)->setLook(look(), true);
    const bool shown = removeButtonShown(shortcuts_.shortcut(action_).has_value(), isHovering_, isRecording_);
    remove_->setVisible(shown);
}

void ShortcutRecorderField::beep()
{
    // The sound service is optional; without one a refusal is silent.
    if (sounds_) sounds_->beep();
}

} // namespace settings
