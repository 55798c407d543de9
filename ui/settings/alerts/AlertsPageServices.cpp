/*
 * Calls each optional hook when it is set and falls back to a default when it is empty, since
 * calling an empty std::function throws.
 */
#include "ui/settings/alerts/AlertsPageServices.h"

#include "ui/kit/ModalAlertPanel.h"

using namespace overlays;
using namespace kit;
using namespace foundation;

namespace alertspage {

int AlertsPageServices::modal(const ModalAlert& alert) const
{
    return runModal ? runModal(alert) : runModalAlert(alert);
}

void AlertsPageServices::presentOpenPanel(const OpenPanelRequest& request, QWidget* parent,
                                          OpenPanelCompletion completion) const
{
    // The fallback needs its kit:: qualifier: the bare name would find this member function.
    if (openPanel)
        openPanel(request, parent, std::move(completion));
    else
        kit::presentOpenPanel(request, parent, std::move(completion));
}

void AlertsPageServices::presentToast(const ToastContent& content) const
{
    if (showToast) showToast(content);
}

} // namespace alertspage
