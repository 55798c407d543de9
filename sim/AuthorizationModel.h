#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

class Machine;

// The system's password prompt for administrator rights, as the simulated user answers it: every prompt is
// counted and gets the scripted answer (grant by default, so an interactive run behaves as a user who types the
// password). The tool itself runs in the asking process once granted; the Mac only decides.
class AuthorizationModel {
public:
    enum class Answer { grant, cancel, fail };

    static std::optional<Answer> answerNamed(const QString& name);
    static QString nameOf(Answer answer);

    // One prompt for tool: counted, answered with the scripted answer.
    Answer prompt(const QString& tool);

    Answer answer() const { return answer_; }
    void setAnswer(Answer answer) { answer_ = answer; }
    int prompts() const { return prompts_; }

    // {"answer", "prompts", "lastTool"?}, for "status" and the control replies.
    QJsonObject toJson() const;

private:
    Answer answer_ = Answer::grant;
    int prompts_ = 0;
    std::optional<QString> lastTool_;
};

// Answers "auth.prompt" and "auth.answer"; none for any other op.
std::optional<platform::Result<QJsonValue, QString>> handleAuthorizationRequest(Machine& machine, const QString& op,
                                                                                const QJsonObject& arguments);

} // namespace sim
