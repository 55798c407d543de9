/*
 * Builds event records from plain inputs, turns them into JSON and posts them over HTTP with a
 * bearer token. Each public sender passes the stored version context to a static builder and hands
 * the result to send(), which adds the identity fields and moves to the service's own thread if it
 * is not there already. There startRequest() checks the URL and the token before posting, and
 * handleReply() reports the outcome to the completion and logs failures. The URL, token and
 * context are fixed at construction, so building and sending share no changing members. Text from
 * outside passes through forLog() before it is logged.
 */
#include "foundation/LogSnagService.h"
#include "foundation/DiagnosticsReport.h"

#include "foundation/DeviceIdentity.h"
#include "foundation/HttpPoster.h"
#include "foundation/LogManager.h"
#include "foundation/OutsideEndpoint.h"
#include "platform/BundleInfo.h"
#include "platform/LogEscaping.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace foundation {

namespace {

// The bare word is for tags; the line below it carries the same target with an emoji for
// descriptions, so the two have to change together.
const QString kTarget = QStringLiteral("Direct");
// "\nTarget: 📥 Direct"
const QString kTargetLine = QStringLiteral("\nTarget: \U0001F4E5 Direct");

// Starts with a newline and ends without one, so it can be appended straight to a description:
// version 1.2 and build 34 give "\nTarget: 📥 Direct\nVersion: 1.2 (34)".
QString footer(const LogSnagService::Context& context)
{
    return kTargetLine + QStringLiteral("\nVersion: ") + context.version + QStringLiteral(" (") + context.build + u')';
}

// Replaces a missing value only; a key that is present but empty comes back as the empty string.
QString infoOrQuestionMark(const platform::BundleInfo& bundle, const char* key)
{
    return bundle.infoString(QString::fromLatin1(key)).value_or(QStringLiteral("?"));
}

// The first count user-perceived characters of text.
QString firstGraphemes(const QString& text, int count)
{
    // Counting by grapheme keeps an emoji or a letter with combining marks whole, where a cut by
    // QChar could split a surrogate pair.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary() gives -1 once the end has been passed. With count 800 and "abc" the
        // boundaries are 1, 2 and 3, the fourth call gives -1, and the whole text is returned.
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

// RFC 6750 token characters: anything else could end the header early.
bool isUsableToken(const QString& token)
{
    // std::all_of is true for an empty range, so the empty token needs its own check.
    if (token.isEmpty()) return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               QStringView(u"-._~+/=").contains(c);
    });
}

} // namespace

// kLastKnownVersion is not registered here, because sendAppUpdateIfNeeded() takes a missing value
// to mean that no earlier version is known.
void LogSnagService::registerDefaults(platform::UserDefaults& defaults)
{
    defaults.registerDefaults({{kBaseURL.key(), kBaseURL.defaultValue}, {kToken.key(), kToken.defaultValue}});
}

// Context is filled by position (version, build, os); all three are strings, so a swapped order
// would still compile. A setting changed after this point has no effect on the running service.
LogSnagService::LogSnagService(platform::UserDefaults& defaults, LogManager& logger, DeviceIdentity& identity,
                               HttpPoster& http, const platform::BundleInfo& bundle, const platform::SystemInfo& system,
                               QObject* parent)
    : QObject(parent), defaults_(defaults), logger_(logger), identity_(identity), http_(http),
      baseURL_(kBaseURL.readFrom(defaults)),
      apiKey_(kToken.readFrom(defaults)), context_{infoOrQuestionMark(bundle, "CFBundleShortVersionString"),
                                                   infoOrQuestionMark(bundle, "CFBundleVersion"),
                                                   system.operatingSystemVersionString()}
{
}

void LogSnagService::sendUserDiscovery(const QString& source, const std::optional<QString>& detail)
{
    send(userDiscoveryEvent(context_, source, detail));
}

void LogSnagService::sendTranslationFeedback(const QString& languageCode, const QString& languageName,
                                             const QString& flag, int rating, const std::optional<QString>& comment,
                                             const QStringList& issues, Completion completion)
{
    send(translationFeedbackEvent(context_, languageCode, languageName, flag, rating, comment, issues),
         std::move(completion));
}

void LogSnagService::sendHelperUnreachable(const HelperUnreachable& report)
{
    send(helperUnreachableEvent(context_, report));
}

void LogSnagService::sendHelperRecovered(int wedgedSessions, const QString& healedBy,
                                         std::optional<double> unreachableFor)
{
    send(helperRecoveredEvent(context_, wedgedSessions, healedBy, unreachableFor));
}

void LogSnagService::sendAppUpdateIfNeeded()
{
    // This text is both compared and stored, so a change to its format would make the next launch
    // look like an update. A new build alone counts: "1.0 (10)" and "1.0 (11)" differ. The test is
    // inequality, so going back to an older version is sent as well.
    const QString current = context_.version + QStringLiteral(" (") + context_.build + u')';
    const std::optional<QString> stored = kLastKnownVersion.storedIn(defaults_);
    if (stored && *stored != current) send(appUpdateEvent(context_, *stored, current));
    // Written without waiting for the reply, so an update whose post fails is not sent again at
    // the next launch.
    kLastKnownVersion.writeTo(defaults_, current);
}

LogSnagService::Event LogSnagService::userDiscoveryEvent(const Context& context, const QString& source,
                                                         const std::optional<QString>& detail)
{
    // Source "Podcast" with detail "Episode 12" gives "Podcast: Episode 12". The source tag keeps
    // the bare source, so events can still be grouped by it.
    const QString attribution = detail ? source + QStringLiteral(": ") + *detail : source;
    return Event{QStringLiteral("onboarding"),
                 QStringLiteral("User Discovery Channel"),
                 QStringLiteral("User discovered Ambrel via: ") + attribution + footer(context),
                 QStringLiteral("\U0001F3AF"),
                 false,
                 {{QStringLiteral("source"), source},
                  {QStringLiteral("attribution"), attribution},
                  {QStringLiteral("target"), kTarget},
                  {QStringLiteral("version"), context.version},
                  {QStringLiteral("build"), context.build}}};
}

LogSnagService::Event LogSnagService::translationFeedbackEvent(const Context& context, const QString& languageCode,
                                                               const QString& languageName, const QString& flag,
                                                               int rating, const std::optional<QString>& comment,
                                                               const QStringList& issues)
{
    // Keeps both star counts below from going negative. A rating of 4 gives "★★★★☆ 4/5"; a rating
    // of 7 is shown and tagged as 5.
    const int stars = std::clamp(rating, 0, 5);
    QString description = QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606)) + u' ' +
                          QString::number(stars) + QStringLiteral("/5");
    if (!issues.isEmpty()) description += QStringLiteral("\nIssues: ") + issues.join(QStringLiteral(", "));
    if (comment) {
        // Trimming comes before the test, so a comment of nothing but whitespace adds no empty
        // pair of quotes. It also keeps outer blanks from using up the 800 characters; a longer
        // comment is cut there without a mark.
        const QString trimmed = comment->trimmed();
        if (!trimmed.isEmpty())
            description += QStringLiteral("\n\n\u201C") + firstGraphemes(trimmed, 800) + QChar(0x201D);
    }
    // footer() brings its own leading newline, so this extra one leaves a blank line before it.
    description += u'\n' + footer(context);

    std::map<QString, QString> tags{{QStringLiteral("language"), languageCode},
                                    {QStringLiteral("rating"), QString::number(stars)},
                                    {QStringLiteral("target"), kTarget},
                                    {QStringLiteral("version"), context.version},
                                    {QStringLiteral("build"), context.build}};
    // The tag is left out when there are no issues, and joins them with a bare comma where the
    // description uses a comma and a space.
    if (!issues.isEmpty()) tags[QStringLiteral("issues")] = issues.join(u',');
    return Event{QStringLiteral("translation-feedback"),
                 languageName + QStringLiteral(" (") + languageCode + u')',
                 description,
                 flag,
                 true,
                 std::move(tags)};
}

// The trigger picks only the headline. A value not listed here gets the last headline, and its raw
// text still appears in the description and in the trigger tag.
LogSnagService::Event LogSnagService::helperUnreachableEvent(const Context& context, const HelperUnreachable& report)
{
    QString headline;
    if (report.trigger == QLatin1String("register-refused"))
        headline = QStringLiteral("register() refused after the unregister \u2192 register swap");
    else if (report.trigger == QLatin1String("outside-applications"))
        headline = QStringLiteral("register() refused: app runs outside /Applications");
    else
        headline = QStringLiteral("Helper daemon not replying after silent reinstall");

    // The parentheses around each conditional are needed: + binds tighter than ?:, so without them
    // the text built so far would become part of the condition. An absent wake or reinstall time
    // is spelled out in words, which keeps it distinct from a time of zero.
    const QString description =
        headline + QStringLiteral("\nTrigger: ") + report.trigger + QStringLiteral("\nWedged sessions in a row: ") +
        QString::number(report.wedgedSessions) + QStringLiteral("\nLast error: ") +
        report.lastError.value_or(QStringLiteral("none")) + QStringLiteral("\nSince launch: ") +
        formatDuration(report.sinceLaunch) + QStringLiteral("\nSince wake: ") +
        (report.sinceWake ? formatDuration(*report.sinceWake) : QStringLiteral("no wake this session")) +
        QStringLiteral("\nSince reinstall: ") +
        (report.sinceReinstall ? formatDuration(*report.sinceReinstall) : QStringLiteral("none this session")) +
        QStringLiteral("\nSMAppService status: ") + QString::number(report.serviceStatus) + QStringLiteral(" (") +
        helperRegistrationStatus(report.serviceStatus) + QStringLiteral(")\nHelper status: ") + report.helperStatus +
        QStringLiteral("\nIn /Applications: ") +
        (report.inApplications ? QStringLiteral("yes") : QStringLiteral("NO (") + report.appPath + u')') +
        QStringLiteral("\nmacOS: ") + context.os + footer(context);

    // The notify flag is set from the second wedged session in a row; a first one is sent without
    // it. Tags carry coarse age buckets while the description has the finer time: 95 seconds since
    // launch reads "1m 35s" there and "<2m" in the tag.
    return Event{
        QStringLiteral("bugs"),
        QStringLiteral("Charging Helper Unreachable"),
        description,
        QStringLiteral("\U0001FAAB"),
        report.wedgedSessions >= 2,
        {{QStringLiteral("target"), kTarget},
         {QStringLiteral("version"), context.version},
         {QStringLiteral("build"), context.build},
         {QStringLiteral("os"), context.os},
         {QStringLiteral("trigger"), report.trigger},
         {QStringLiteral("wedged_sessions"), QString::number(report.wedgedSessions)},
         {QStringLiteral("in_applications"), report.inApplications ? QStringLiteral("yes") : QStringLiteral("no")},
         {QStringLiteral("sm_status"), QString::number(report.serviceStatus)},
         {QStringLiteral("since_launch"), ageBucket(report.sinceLaunch)},
         {QStringLiteral("since_wake"), report.sinceWake ? ageBucket(*report.sinceWake) : QStringLiteral("none")}}};
}

LogSnagService::Event LogSnagService::helperRecoveredEvent(const Context& context, int wedgedSessions,
                                                           const QString& healedBy,
                                                           std::optional<double> unreachableFor)
{
    // An unset unreachableFor stands for a recovery seen in a later session than the failure, so
    // there is no duration to give; the tag then says "later-session" in place of a bucket.
    const QString description =
        QStringLiteral("Helper replying again after ") + QString::number(wedgedSessions) +
        QStringLiteral(" wedged session(s)\nHealed by: ") + healedBy + QStringLiteral("\nUnreachable for: ") +
        (unreachableFor ? formatDuration(*unreachableFor) : QStringLiteral("healed in a later session")) +
        QStringLiteral("\nmacOS: ") + context.os + footer(context);
    return Event{QStringLiteral("bugs"),
                 QStringLiteral("Charging Helper Recovered"),
                 description,
                 QStringLiteral("\U0001F50B"),
                 false,
                 {{QStringLiteral("target"), kTarget},
                  {QStringLiteral("version"), context.version},
                  {QStringLiteral("build"), context.build},
                  {QStringLiteral("os"), context.os},
                  {QStringLiteral("wedged_sessions"), QString::number(wedgedSessions)},
                  {QStringLiteral("healed_by"), healedBy},
                  {QStringLiteral("unreachable_for"),
                   unreachableFor ? ageBucket(*unreachableFor) : QStringLiteral("later-session")}}};
}

// Ends with the target line alone instead of footer(), since the "To" line already shows the
// running version and build.
LogSnagService::Event LogSnagService::appUpdateEvent(const Context& context, const QString& from, const QString& to)
{
    return Event{QStringLiteral("app-updates"),
                 QStringLiteral("App Updated"),
                 QStringLiteral("User updated Ambrel\nFrom: ") + from + QStringLiteral("\nTo: ") + to + kTargetLine,
                 QStringLiteral("\U0001F504"),
                 false,
                 {{QStringLiteral("from"), from},
                  {QStringLiteral("to"), to},
                  {QStringLiteral("version"), context.version},
                  {QStringLiteral("build"), context.build},
                  {QStringLiteral("target"), kTarget}}};
}

QJsonObject LogSnagService::body(const Event& event) const
{
    QJsonObject tags;
    for (const auto& [key, value] : event.tags)
        tags.insert(key, value);
    // Inserted after the event's own tags, so it would replace a tag of the same name. Without a
    // hash the key is left out altogether.
    if (const std::optional<QString> hash = identity_.customerEmailHash()) tags.insert(QStringLiteral("phId"), *hash);

    QJsonObject json{{QStringLiteral("project"), project()},
                     {QStringLiteral("channel"), event.channel},
                     {QStringLiteral("event"), event.event},
                     {QStringLiteral("user_id"), QStringLiteral("device-") + identity_.fnv1aHex()},
                     {QStringLiteral("notify"), event.notify},
                     {QStringLiteral("description"), event.description},
                     {QStringLiteral("icon"), event.icon}};
    // The builders here always set tags, but send() is public and may be given an event without
    // them; the key is then omitted.
    if (!tags.isEmpty()) json.insert(QStringLiteral("tags"), tags);
    return json;
}

void LogSnagService::send(const Event& event, Completion completion)
{
    // Built on the caller's thread, so the identity is read there too, before any switch of
    // thread.
    QJsonObject json = body(event);
    if (QThread::currentThread() == thread()) {
        // On this path a refused request runs the completion before send() returns, so callers
        // must be ready for that.
        startRequest(json, completion);
        return;
    }
    // The lambda owns its copies, since the caller's event may be gone when it runs. With this as
    // the context object, Qt drops the call if the service is destroyed first, and the completion
    // then never runs. The service's thread needs a running event loop for delivery.
    QMetaObject::invokeMethod(
        this, [this, json = std::move(json), completion = std::move(completion)] { startRequest(json, completion); },
        Qt::QueuedConnection);
}

void LogSnagService::startRequest(const QJsonObject& json, const Completion& completion)
{
    // Every early exit goes through here so that a caller waiting for an outcome gets false;
    // senders without a completion pass an empty function, which must not be called.
    const auto refuse = [&completion] {
        if (completion) completion(false);
    };
    // The path is joined as plain text, so a base ending in "/v1" gives "/v1/log", while one with
    // a trailing slash would give two slashes in a row.
    const std::optional<QUrl> url = outsideEndpointURL(baseURL_ + QStringLiteral("/log"));
    if (!url) {
        logger_.log(QStringLiteral("⚠️ Invalid LogSnag URL"));
        return refuse();
    }
    // Must come before the header is built. An empty token fails the same check and is told apart
    // only to choose the log line; neither line quotes the token.
    if (!isUsableToken(apiKey_)) {
        logger_.log(apiKey_.isEmpty() ? QStringLiteral("⚠️ LogSnag token not set; event not sent")
                                      : QStringLiteral("⚠️ LogSnag token is malformed; event not sent"));
        return refuse();
    }
    HttpPostRequest request;
    request.url = *url;
    // toLatin1() loses nothing here, because isUsableToken() has let through only ASCII
    // characters.
    request.headers = {{"Authorization", "Bearer " + apiKey_.toLatin1()}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    request.timeoutMilliseconds = kTimeoutMilliseconds;
    // handleReply() names this same limit in its log line, so the two uses have to stay equal.
    request.maxReplyBytes = kDefaultMaxReplyBytes;
    // The reply may come after the service is gone; the QPointer is then null and both the
    // handling and the completion are skipped. The completion is captured by value because the
    // reference parameter ends with this call.
    http_.post(std::move(request), [self = QPointer<LogSnagService>(this), completion](const HttpPostReply& reply) {
        if (self) self->handleReply(reply, completion);
    });
}

void LogSnagService::handleReply(const HttpPostReply& reply, const Completion& completion)
{
    if (reply.bodyWasCut) logger_.log(replyCutLogLine(QStringLiteral("LogSnag"), kDefaultMaxReplyBytes));
    // No answer becomes 0, which lies outside 200 to 299 and so reports false.
    const int code = reply.status.value_or(0);
    // Runs before the logging below, which still uses members, so a completion must not destroy
    // the service.
    if (completion) completion(code >= 200 && code < 300);
    if (!reply.status) {
        // No HTTP answer at all: the transport failed.
        if (!reply.errorText.isEmpty())
            logger_.log(QStringLiteral("⚠️ LogSnag request failed: ") +
                        forLog(reply.errorText, platform::kDefaultLogFieldLength));
        return;
    }
    // Narrower than the success test above: a 204 reports true to the completion but still leaves
    // a status line in the log.
    if (code == 200 || code == 201) return;
    logger_.log(QStringLiteral("⚠️ LogSnag returned status code: ") + QString::number(code));
    if (reply.body.isEmpty()) return;
    // A cut body may end inside a character; only a complete body must end on a boundary.
    QStringDecoder decoder(QStringConverter::Utf8,
                           reply.bodyWasCut ? QStringConverter::Flag::Default : QStringConverter::Flag::Stateless);
    // decode() returns a lazy proxy, and storing it as a QString is what runs the decoding. With
    // auto, hasError() below would be asked before any byte had been looked at.
    const QString text = decoder.decode(reply.body);
    // A body that is not valid UTF-8 is left out; the status line above has already been logged.
    if (!decoder.hasError()) logger_.log(QStringLiteral("Response: ") + forLog(text, kLoggedResponseLength));
}

QString LogSnagService::forLog(const QString& text, qsizetype maxLength) const
{
    // Blanks the token while walking only as far as the kept length needs, so a huge reply costs
    // what a short one does. Escaping never shortens text, so maxLength + 1 characters are enough
    // for escapedForLog() to cut and mark. A token that starts inside them is blanked whole.
    const QStringView rest(text);
    QString safe;
    qsizetype i = 0;
    while (i < rest.size() && safe.size() <= maxLength) {
        // An empty key would match at every position without moving i, filling the result with
        // markers, hence the first test. The match is made on the raw text, before escaping can
        // change it.
        if (!apiKey_.isEmpty() && rest.sliced(i).startsWith(apiKey_)) {
            safe += QStringLiteral("<token>");
            i += apiKey_.size();
        } else {
            safe += rest[i++];
        }
    }
    return platform::escapedForLog(safe, maxLength);
}

QString LogSnagService::formatDuration(double seconds)
{
    // Must come first: every comparison with NaN is false, so it would slip past both range checks
    // and reach the integer conversion, which is undefined for it. Infinity is caught by the range
    // checks, as "0s" when negative and "unknown" when positive.
    if (std::isnan(seconds)) return QStringLiteral("unknown");
    if (seconds < 0) return QStringLiteral("0s");
    // Past 2^53 seconds (some 285 million years) a count means nothing; the bound also keeps the
    // conversion to a 64-bit integer defined.
    if (seconds >= 9'007'199'254'740'992.0) return QStringLiteral("unknown");
    // Rounding before the unit is chosen makes 59.6 read "1m 0s" and not "60s".
    const auto s = static_cast<std::int64_t>(std::round(seconds));
    if (s < 60) return QString::number(s) + u's';
    if (s < 3600) return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + u's';
    // From one hour on the leftover seconds are dropped, not rounded: 3725 gives 1 hour and 125
    // seconds over, so "1h 2m".
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number((s % 3600) / 60) + u'm';
}

QString LogSnagService::ageBucket(double seconds)
{
    // Without this test NaN would fail each comparison below and end up as "1h+".
    if (std::isnan(seconds)) return QStringLiteral("unknown");
    // Upper bounds are exclusive, so exactly 30 falls into "<2m". A value of 29.6 stays in "<30s"
    // although formatDuration() shows it as "30s", and negative values land here too.
    if (seconds < 30) return QStringLiteral("<30s");
    if (seconds < 120) return QStringLiteral("<2m");
    if (seconds < 600) return QStringLiteral("<10m");
    if (seconds < 3600) return QStringLiteral("<1h");
    return QStringLiteral("1h+");
}

} // namespace foundation
