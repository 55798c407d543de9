#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

// A new mail, prefilled for the user to review and send.
struct MailDraft {
    QStringList recipients;
    QString subject;
    QString body;
    // Absolute paths of files the mail attaches, in order.
    QStringList attachmentPaths;

    bool operator==(const MailDraft&) const = default;
};

enum class MailComposeError {
    // No mail-composing service on this system.
    unavailable,
    // The service exists but did not take the draft.
    rejected,
};

// The system's mail-composing service (the sharing service that opens a new mail
// with attachments in the user's mail program). Main thread only.
class MailComposer {
public:
    virtual ~MailComposer() = default;

    // Whether compose() can open a mail now.
    virtual bool isAvailable() const = 0;
    // Hands the draft to the mail program and returns at once. What the user does
    // with it (sends, discards) is not observed.
    virtual Result<void, MailComposeError> compose(const MailDraft& draft) = 0;
};

// The backend of systems without such a service, such as Linux desktops: callers
// use a "mailto:" link instead.
class UnavailableMailComposer final : public MailComposer {
public:
    bool isAvailable() const override { return false; }
    Result<void, MailComposeError> compose(const MailDraft&) override
    {
        return Result<void, MailComposeError>::failure(MailComposeError::unavailable);
    }
};

} // namespace platform
