/*
 * Hosts the energy data panel in a top-level window and owns the actions object that the panel
 * works through. The constructor creates the actions first, then the panel that refers to them;
 * the panel's dismiss callback closes the window, which also frees it.
 */
#include "ui/energy/EnergyDataPanelWindow.h"

#include "foundation/Localized.h"

#include <QtWidgets/QVBoxLayout>

using namespace foundation;
using namespace energy;

namespace energyui {

EnergyDataPanelWindow::EnergyDataPanelWindow(Dependencies dependencies, QWidget* parent)
    : QWidget(parent, Qt::Window),
      actions_(std::make_unique<EnergyDataActions>(dependencies.store, dependencies.system, dependencies.work,
                                                   dependencies.scheduler, dependencies.clock))
{
    setObjectName(QStringLiteral("energyDataPanelWindow"));
    // Closing schedules the deletion, so the window must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized(QStringLiteral("Your energy data"), "Energy data panel: title"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = new EnergyDataDebugView(
        EnergyDataDebugView::Dependencies{*actions_, dependencies.savePanel, dependencies.fileRevealer,
                                          dependencies.defaults,
                                          [clock = dependencies.clock] { return clock().toLocalTime().date(); }},
        [this] { close(); }, this);
    layout->addWidget(panel_);
    panel_->setFocus();
}

// The panel goes first: it holds on to the actions.
EnergyDataPanelWindow::~EnergyDataPanelWindow()
{
    // Members are destroyed before QWidget deletes its children, so left to its parent the panel
    // would outlive actions_.
    delete panel_;
}

} // namespace energyui
