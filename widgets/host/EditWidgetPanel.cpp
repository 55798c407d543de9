/*
 * Shows one widget's parameters as rows of switches and pop-up buttons and sends each change to
 * the host as a configure command. The panel keeps no edited values of its own: reload asks the
 * host for the editor state, build replaces all rows from it, and apply reloads once the host has
 * replied. Row handlers therefore work on values copied when the row was built, and are replaced
 * with the row. Host callbacks hold a weak pointer to alive_, because they may run after the panel
 * is gone.
 */
#include "widgets/host/EditWidgetPanel.h"

#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "widgets/views/WidgetResourceTexts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace widgethost {

namespace {

using widgetmodel::AppEntity;
using widgetmodel::ParameterSpec;

constexpr int kListIndent = 14;

// Some entities carry a key of the string tables as title, others a literal text such as a name;
// only keys are translated.
QString entityTitle(const widgetviews::WidgetTranslator& translator, const AppEntity& entity)
{
    return entity.textsAreKeys ? widgetviews::widgetResourceText(translator, entity.title) : entity.title;
}

// The row has no parent yet; it gets one when the caller adds it to a layout. The label takes the
// stretch, which pushes the control to the far edge.
QWidget* labelledRow(const QString& title, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(systemColorLabel(title, textStyleFont(TextStyle::body), SystemColor::label), 1);
    layout->addWidget(control);
    return row;
}

// The state is set before the caller connects toggled, so building a row sends no command.
SettingsSwitch* newSwitch(bool on)
{
    auto* toggle = new SettingsSwitch(systemColor(SystemColor::controlAccent, ColorScheme::light));
    toggle->setCheckedSilently(on);
    return toggle;
}

} // namespace

// The rows have a layout of their own inside the outer one, so build can empty it without touching
// the stretch that keeps the rows at the top. The rows appear only when the host delivers the
// state.
EditWidgetPanel::EditWidgetPanel(WidgetHost& host, QString id, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), id_(std::move(id))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    layout->addLayout(rows_);
    layout->addStretch(1);
    setMinimumWidth(320);
    reload();
}

// Also the way the panel follows its own changes: a new value can alter which parameters are
// visible, so everything is read again and not just the edited row.
void EditWidgetPanel::reload()
{
    host_.readEditorState(id_, [this, alive = std::weak_ptr<bool>(alive_)](std::optional<WidgetHost::EditorState> s) {
        if (alive.expired()) return;
        // A removed widget has nothing to edit.
        if (!s) {
            close();
            return;
        }
        build(*s);
    });
}

void EditWidgetPanel::build(const WidgetHost::EditorState& state)
{
    // takeAt hands over the layout item but not the widget it holds, so both are deleted.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Made anew for each build, so a changed host locale shows from the next reload on.
    const widgetviews::WidgetTranslator translator =
        widgetviews::WidgetTranslator::forLanguage(QLocale(host_.environment().locale).bcp47Name());
    const widgetmodel::IntentSchema& schema = state.declaration->intent();
    setWindowTitle(widgetviews::widgetResourceText(translator, state.declaration->displayNameKey()));
    rows_->addWidget(systemColorLabel(widgetviews::widgetResourceText(translator, schema.titleKey),
                                      textStyleFont(TextStyle::headline), SystemColor::label));
    // Order of the rows: first the entities named only by the sentence, then the visible
    // parameters in the state's order. If the state lists b and c, and a is an entity missing from
    // that list, the rows are a, b, c. A hidden parameter of another kind gets no row.
    QStringList order;
    if (schema.summary) {
        // The summary's sentence stands for the entity it names (the parameters it does not list below), so its
        // picker comes first, under the sentence.
        rows_->addWidget(systemColorLabel(schema.summary(state.values).first, textStyleFont(TextStyle::body),
                                          SystemColor::secondaryLabel));
        for (const ParameterSpec& p : schema.parameters)
            if (p.kind == ParameterSpec::Kind::entity && !state.visible.contains(p.id)) order << p.id;
    }
    order << state.visible;
    shown_.clear();
    // An id the schema does not know, or one whose row comes back null, is passed over, so shown_
    // lists exactly the rows on screen, in order.
    for (const QString& id : order)
        if (const ParameterSpec* parameter = schema.parameter(id))
            if (QWidget* row = rowFor(*parameter, state)) {
                rows_->addWidget(row);
                shown_ << id;
            }
    // Emitted last, when the rows and shown_ agree.
    Q_EMIT rebuilt();
}

// Makes the control for one parameter, or null when there is nothing to choose from. Signals are
// connected after the current value is set, so only later changes reach apply.
QWidget* EditWidgetPanel::rowFor(const ParameterSpec& parameter, const WidgetHost::EditorState& state)
{
    const widgetviews::WidgetTranslator translator =
        widgetviews::WidgetTranslator::forLanguage(QLocale(host_.environment().locale).bcp47Name());
    const QString title = widgetviews::widgetResourceText(translator, parameter.titleKey);
    // Copied because the handlers outlive this call, while parameter is only a reference.
    const QString id = parameter.id;
    switch (parameter.kind) {
    case ParameterSpec::Kind::boolean: {
        auto* toggle = newSwitch(widgetmodel::boolValue(state.values, parameter));
        toggle->setAccessibleName(title);
        connect(toggle, &QAbstractButton::toggled, this,
                [this, id](bool on) { apply(id, on ? QStringLiteral("true") : QStringLiteral("false")); });
        return labelledRow(title, toggle);
    }
    case ParameterSpec::Kind::enumeration: {
        if (!parameter.enumSpec) return nullptr;
        auto* popUp = new PopUpButton;
        for (const widgetmodel::AppEnumCase& c : parameter.enumSpec->cases)
            popUp->addItem(widgetviews::widgetResourceText(translator, c.titleKey), c.raw);
        // Items carry the raw value as data and the translated title as text, so selecting and
        // sending do not depend on the language.
        popUp->setCurrentIndex(popUp->findData(widgetmodel::enumValue(state.values, parameter)));
        connect(popUp, &PopUpButton::activated, this,
                [this, id, popUp](int index) { apply(id, popUp->itemData(index).toString()); });
        return labelledRow(title, popUp);
    }
    case ParameterSpec::Kind::entity: {
        auto* popUp = new PopUpButton;
        // Without suggestions the pop-up holds at most the chosen entity.
        const auto found = state.suggestions.find(id);
        if (found != state.suggestions.end())
            for (const AppEntity& entity : found->second)
                popUp->addItem(entityTitle(translator, entity), entity.id);
        // A chosen entity the query no longer suggests (a forgotten device) stays shown under its own title.
        if (const auto chosen = widgetmodel::entityValue(state.values, id)) {
            if (popUp->findData(chosen->id) < 0) popUp->addItem(entityTitle(translator, *chosen), chosen->id);
            // Reached only when an entity is chosen; its item exists by now, whether suggested or
            // just appended.
            popUp->setCurrentIndex(popUp->findData(chosen->id));
        }
        connect(popUp, &PopUpButton::activated, this,
                [this, id, popUp](int index) { apply(id, popUp->itemData(index).toString()); });
        return labelledRow(title, popUp);
    }
    case ParameterSpec::Kind::entityList: {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(systemColorLabel(title, textStyleFont(TextStyle::body), SystemColor::label));
        // Ids in their stored order, including entities that are not suggested. Those get no
        // switch, but stay in the list sent by the other switches.
        QStringList chosen;
        if (const auto list = widgetmodel::entityListValue(state.values, id))
            for (const AppEntity& entity : *list)
                chosen << entity.id;
        const auto found = state.suggestions.find(id);
        // With no suggestions entry the row is just the title.
        if (found == state.suggestions.end()) return box;
        // The entities stand indented under the list's title, so they read as its items, not as parameters.
        auto* items = new QVBoxLayout;
        items->setContentsMargins(kListIndent, 0, 0, 0);
        layout->addLayout(items);
        for (const AppEntity& entity : found->second) {
            auto* toggle = newSwitch(chosen.contains(entity.id));
            toggle->setAccessibleName(entityTitle(translator, entity));
            // Turning one on adds it at the end, as the editor's list does; off takes it out.
            connect(toggle, &QAbstractButton::toggled, this, [this, id, chosen, entityId = entity.id](bool on) {
                // Each change sends the whole list, starting from the one known when the row was
                // built. With a,b chosen, turning c on sends a,b,c and turning a off sends b.
                QStringList ids = chosen;
                // Removed in both cases, so turning one on cannot list it twice.
                ids.removeAll(entityId);
                if (on) ids << entityId;
                // An empty list is sent as the word none, not as an empty value.
                apply(id, ids.isEmpty() ? QStringLiteral("none") : ids.join(u','));
            });
            items->addWidget(labelledRow(entityTitle(translator, entity), toggle));
        }
        return box;
    }
    }
    return nullptr;
}

// Sends the widget id and one argument of the form parameter=raw. The reply's content is not
// looked at: the reload shows what the host now holds, whether or not it took the change.
void EditWidgetPanel::apply(const QString& parameter, const QString& raw)
{
    host_.handle({QStringLiteral("configure"), {id_, parameter + u'=' + raw}},
                 [this, alive = std::weak_ptr<bool>(alive_)](const QJsonObject&) {
                     if (!alive.expired()) reload();
                 });
}

} // namespace widgethost
