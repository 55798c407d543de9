#pragma once

#include "platform/MailComposer.h"

#include <vector>

// A mail-composing service that records the drafts it was given. Available unless
// the test says otherwise; a rejecting one refuses every draft. Main thread only.
class FakeMailComposer final : public platform::MailComposer {
public:
    void setAvailable(bool available) { available_ = available; }
    void setRejecting(bool rejecting) { rejecting_ = rejecting; }
    const std::vector<platform::MailDraft>& drafts() const { return drafts_; }

    // Interface: platform::MailComposer
    bool isAvailable() const override { return available_; }
    platform::Result<void, platform::MailComposeError> compose(const platform::MailDraft& draft) override
    {
        using Outcome = platform::Result<void, platform::MailComposeError>;
        if (!available_) return Outcome::failure(platform::MailComposeError::unavailable);
        if (rejecting_) return Outcome::failure(platform::MailComposeError::rejected);
        drafts_.push_back(draft);
        return Outcome::success();
    }

private:
    bool available_ = true;
    bool rejecting_ = false;
    std::vector<platform::MailDraft> drafts_;
};
