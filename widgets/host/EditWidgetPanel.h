#pragma once

#include "widgets/host/WidgetHost.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

// The host's Edit Widget panel for one placed widget, built from its intent's schema: the intent's title, the
// summary's sentence with a picker for the entity it names, then one row for each parameter the summary lists for the
// current values (IntentSchema::visibleParameters) (a switch for a Boolean, a pop-up of the
// cases for an enumeration, a pop-up of the query's suggested entities for an entity, a switch per suggestion for a
// list). A change goes to the host as its configure command; the rows are then read again, since other values may
// list other parameters.
namespace widgethost {

class EditWidgetPanel final : public QWidget {
    Q_OBJECT
public:
    EditWidgetPanel(WidgetHost& host, QString id, QWidget* parent = nullptr);

    // The parameters shown, in order (empty until the first read has come back).
    QStringList shownParameters() const { return shown_; }
    // Sets parameter `id` to the stored form `raw` (true/false, a case, an entity id, ids joined by commas), as
    // its row does.
    void apply(const QString& parameter, const QString& raw);

Q_SIGNALS:
    // The rows were built anew from the host's state.
    void rebuilt();

private:
    void reload();
    void build(const WidgetHost::EditorState& state);
    QWidget* rowFor(const widgetmodel::ParameterSpec& spec, const WidgetHost::EditorState& state);

    WidgetHost& host_;
    QString id_;
    QVBoxLayout* rows_ = nullptr;
    QStringList shown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace widgethost
