/*
 * Plays the user at a password prompt: one request changes the scripted answer, another asks for
 * it and is told the outcome. Both go through the machine's single model, so an answer set once
 * holds for later prompts until it is replaced. Input is checked before the model is touched.
 */
#include "sim/AuthorizationModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

namespace sim {

namespace proto = platform::simproto;

namespace {

struct Named {
    AuthorizationModel::Answer answer;
    const char* name;
};
// Read in both directions, by answerNamed() and nameOf(), so the two agree. An answer without a
// row here would be reported as an empty name.
constexpr Named kNames[] = {{AuthorizationModel::Answer::grant, proto::auth::kGrant},
                            {AuthorizationModel::Answer::cancel, proto::auth::kCancel},
                            {AuthorizationModel::Answer::fail, proto::auth::kFail}};

// What the asking process is told of the user's answer.
const char* outcomeOf(AuthorizationModel::Answer answer)
{
    switch (answer) {
    case AuthorizationModel::Answer::grant:
        return proto::auth::kGranted;
    case AuthorizationModel::Answer::cancel:
        return proto::auth::kCancelled;
    case AuthorizationModel::Answer::fail:
        // Leaves the switch for the return below, which also covers a value outside the enum.
        break;
    }
    return proto::auth::kFailed;
}

} // namespace

std::optional<AuthorizationModel::Answer> AuthorizationModel::answerNamed(const QString& name)
{
    for (const Named& n : kNames) {
        if (name == QLatin1String(n.name)) return n.answer;
    }
    return std::nullopt;
}

QString AuthorizationModel::nameOf(Answer answer)
{
    for (const Named& n : kNames) {
        if (n.answer == answer) return QString::fromLatin1(n.name);
    }
    return {};
}

AuthorizationModel::Answer AuthorizationModel::prompt(const QString& tool)
{
    // Counted whatever the answer is, so cancelled and failed prompts show up as well.
    ++prompts_;
    lastTool_ = tool;
    return answer_;
}

QJsonObject AuthorizationModel::toJson() const
{
    QJsonObject o{{QLatin1String(proto::auth::kAnswer), nameOf(answer_)},
                  {QLatin1String(proto::auth::kPrompts), prompts_}};
    // Left out until the first prompt, so an absent key means that nothing has asked yet.
    if (lastTool_) o.insert(QLatin1String(proto::auth::kLastTool), *lastTool_);
    return o;
}

std::optional<platform::Result<QJsonValue, QString>> handleAuthorizationRequest(Machine& machine, const QString& op,
                                                                                const QJsonObject& arguments)
{
    using R = platform::Result<QJsonValue, QString>;
    RequestArguments args(arguments);
    if (op == QLatin1String(proto::auth::kPrompt)) {
        const QString tool = args.text(proto::auth::kTool);
        if (args.failed()) return R::failure(args.error());
        // Checked before prompt(), so a refused request is neither counted nor remembered as the
        // last tool.
        if (!tool.startsWith(QLatin1Char('/'))) return R::failure(QStringLiteral("\"tool\" must be an absolute path"));
        const auto answer = machine.authorization().prompt(tool);
        return R::success(QJsonObject{{QLatin1String(proto::auth::kAuthorization), QLatin1String(outcomeOf(answer))}});
    }
    if (op == QLatin1String(proto::auth::kSetAnswer)) {
        const QString name = args.text(proto::auth::kAnswer);
        if (args.failed()) return R::failure(args.error());
        const auto answer = AuthorizationModel::answerNamed(name);
        // An unknown name leaves the previous answer in force.
        if (!answer) return R::failure(QStringLiteral("\"answer\" is grant, cancel or fail, not \"%1\"").arg(name));
        machine.authorization().setAnswer(*answer);
        return R::success(machine.authorization().toJson());
    }
    return std::nullopt;
}

} // namespace sim
