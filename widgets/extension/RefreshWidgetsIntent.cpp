/*
 * Posts the refresh notice first, then holds back completion for the settle time.
 */
#include "widgets/extension/RefreshWidgetsIntent.h"

#include "widgets/model/WidgetShared.h"

namespace widgetext {

void RefreshWidgetsIntent::perform(platform::DarwinNotifyCenter& notices, const HostTimer& after,
                                   std::function<void()> done)
{
    notices.post(QString::fromLatin1(widgetmodel::kWidgetRefreshRequestedNotice));
    // Without a timer there is nothing to wait on, so completion is immediate.
    if (!after) {
        if (done) done();
        return;
    }
    after(kSettleMilliseconds, std::move(done));
}

} // namespace widgetext
