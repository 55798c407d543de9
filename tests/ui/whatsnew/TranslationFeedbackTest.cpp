#include "foundation/LoopbackHttpServer.h"

#include "fakes/FakeRegistry.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/DeviceIdentity.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "foundation/http/QtHttpPoster.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/WindowControls.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"
#include "ui/whatsnew/TranslationFeedbackView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace whatsnew;

namespace {

using platform::Value;
using testing::ElementsAre;

const QString kKey = TranslationFeedbackManager::kSubmittedLanguages.key();

TEST(TranslationFeedbackRules, TheLabelFollowsTheHigherOfRatingAndPointer)
{
    struct Case {
        int rating;
        int hovered;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, "Click a star to rate"}, {1, 0, "Needs work"},   {0, 2, "Not great"},   {3, 0, "Okay"},
        {4, 2, "Pretty good"},          {4, 5, "Feels native"}, {4, 0, "Pretty good"}, {7, 0, "Click a star to rate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ratingLabel(c.rating, c.hovered), QString::fromLatin1(c.label)) << c.rating << "/" << c.hovered;
}

TEST(TranslationFeedbackRules, SendNeedsAStarAndAComment)
{
    struct Case {
        int rating;
        const char* comment;
        bool canSend;
    };
    for (const Case& c : {Case{3, "", false}, Case{3, "  \n\t ", false}, Case{0, "Odd word", false},
                          Case{1, "Odd word", true}, Case{5, "\n x", true}})
        EXPECT_EQ(canSend(c.rating, QString::fromLatin1(c.comment)), c.canSend) << c.rating << " '" << c.comment << "'";
}

TEST(TranslationFeedbackRules, IssuesGoInTableOrderAndTagsReadOnlyTheirRawValues)
{
    EXPECT_THAT(orderedIssues({TranslationIssueTag::cutOff, TranslationIssueTag::tooFormal}),
                ElementsAre(TranslationIssueTag::tooFormal, TranslationIssueTag::cutOff));
    QStringList raw;
    for (TranslationIssueTag tag : kAllTranslationIssueTags) {
        raw << translationIssueRawValue(tag);
        EXPECT_EQ(translationIssueFromRawValue(translationIssueRawValue(tag)), tag);
    }
    EXPECT_THAT(raw, ElementsAre("sounds-unnatural", "too-formal", "wrong-meaning", "typo-grammar", "text-cut-off"));
    EXPECT_EQ(translationIssueFromRawValue(QStringLiteral("Too-Formal")), std::nullopt);
}

TEST(TranslationFeedbackRules, MovingFromStarToStarKeepsTheNewOneWhateverTheEventOrder)
{
    StarHover hover;
    hover.enter(2);
    hover.enter(3);
    hover.leave(2); // star 2's leave arrives late
    EXPECT_EQ(hover.hovered, 3);
    hover.leave(3);
    EXPECT_EQ(hover.hovered, 0);
}

// Chips of fixed sizes in a flow layout.
struct Chips {
    explicit Chips(std::initializer_list<QSize> sizes) : layout(new ChipFlowLayout(6, &holder))
    {
        for (QSize size : sizes) {
            auto* chip = new QWidget(&holder);
            chip->setFixedSize(size);
            widgets.push_back(chip);
            layout->addWidget(chip);
        }
    }
    QWidget holder;
    ChipFlowLayout* layout;
    std::vector<QWidget*> widgets;
};

TEST(ChipFlowLayout, WrapsChipsIntoLinesAndReportsTheHeightItPlaces)
{
    Chips none{};
    EXPECT_EQ(none.layout->sizeThatFits(std::nullopt), QSizeF(0, 0));
    EXPECT_EQ(none.layout->sizeThatFits(200), QSizeF(200, 0));

    Chips chips{{50, 20}, {60, 24}, {70, 20}, {300, 20}};
    EXPECT_EQ(chips.layout->sizeThatFits(std::nullopt), QSizeF(50 + 60 + 70 + 300 + 3 * 6, 24)) << "one line";
    // 50 + 6 + 60 fit in 130; 70 starts a line; the wide chip takes one of its own and runs past the edge.
    EXPECT_EQ(chips.layout->sizeThatFits(130), QSizeF(130, 24 + 6 + 20 + 6 + 20));
    chips.layout->setGeometry(QRect(10, 5, 130, 200));
    EXPECT_EQ(chips.widgets[0]->geometry(), QRect(10, 5, 50, 20));
    EXPECT_EQ(chips.widgets[1]->geometry(), QRect(66, 5, 60, 24));
    EXPECT_EQ(chips.widgets[2]->geometry(), QRect(10, 35, 70, 20));
    EXPECT_EQ(chips.widgets[3]->geometry(), QRect(10, 61, 300, 20));
    EXPECT_EQ(chips.layout->heightForWidth(130), 76);
}

// The form over a sender the test answers by hand.
struct FormFixture {
    FormFixture()
        : view(
              AppLanguage::de,
              [this](int rating, const QString& comment, const std::vector<TranslationIssueTag>& issues,
                     TranslationFeedbackView::Completion completion) {
                  submitted.push_back({rating, comment, issues});
                  pending = std::move(completion);
              },
              [this] { ++dismissals; }, scheduler)
    {
    }
    void type(const QString& text)
    {
        view.findChild<QPlainTextEdit*>(QStringLiteral("feedbackComment"))->setPlainText(text);
    }
    QWidget* child(const char* name) { return view.findChild<QWidget*>(QString::fromLatin1(name)); }

    struct Submitted {
        int rating;
        QString comment;
        std::vector<TranslationIssueTag> issues;
    };
    platform::ManualScheduler scheduler;
    std::vector<Submitted> submitted;
    TranslationFeedbackView::Completion pending;
    int dismissals = 0;
    TranslationFeedbackView view;
};

TEST(TranslationFeedbackForm, SentShowsTheThanksAndDismissesAfterOnePointEightSeconds)
{
    FormFixture f;
    f.view.show();
    EXPECT_FALSE(f.view.canSend());
    f.view.setRating(4);
    f.view.toggleIssue(TranslationIssueTag::cutOff);
    f.view.toggleIssue(TranslationIssueTag::tooFormal);
    f.view.toggleIssue(TranslationIssueTag::typo);
    f.view.toggleIssue(TranslationIssueTag::typo);
    EXPECT_FALSE(f.view.canSend()) << "the comment is required";
    EXPECT_TRUE(f.child("feedbackPlaceholder")->isVisible());
    f.type(QStringLiteral("\n\n  Wording  "));
    EXPECT_FALSE(f.child("feedbackPlaceholder")->isVisible());
    EXPECT_TRUE(f.view.canSend());
    EXPECT_TRUE(f.child("feedbackDisclosure")->isVisible()) << "the form says a device ID goes along";

    f.view.sendFeedback();
    ASSERT_EQ(f.submitted.size(), 1u);
    EXPECT_EQ(f.submitted[0].rating, 4);
    EXPECT_EQ(f.submitted[0].comment, QStringLiteral("\n\n  Wording  ")) << "exactly as typed";
    EXPECT_THAT(f.submitted[0].issues, ElementsAre(TranslationIssueTag::tooFormal, TranslationIssueTag::cutOff));
    EXPECT_FALSE(f.view.isSent()) << "nothing is claimed before the service answers";
    EXPECT_FALSE(f.view.canSend()) << "one post at a time";
    f.view.sendFeedback();
    EXPECT_EQ(f.submitted.size(), 1u);

    f.pending(true);
    EXPECT_TRUE(f.view.isSent());
    EXPECT_TRUE(f.child("feedbackThanks")->isVisible());
    EXPECT_FALSE(f.child("feedbackForm")->isVisible());
    f.scheduler.advance(std::chrono::milliseconds(1799));
    EXPECT_EQ(f.dismissals, 0);
    f.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(f.dismissals, 1);
}

TEST(TranslationFeedbackForm, AFailedPostKeepsTheFormOpenWithTheError)
{
    FormFixture f;
    f.view.show();
    f.view.setRating(2);
    f.type(QStringLiteral("Too stiff"));
    f.view.sendFeedback();
    f.pending(false);
    EXPECT_FALSE(f.view.isSent());
    EXPECT_TRUE(f.view.showsError());
    EXPECT_TRUE(f.child("feedbackError")->isVisible());
    EXPECT_TRUE(f.child("feedbackForm")->isVisible());
    f.scheduler.advance(std::chrono::seconds(5));
    EXPECT_EQ(f.dismissals, 0);
    EXPECT_TRUE(f.view.canSend()) << "it can be sent again";
    f.view.sendFeedback();
    EXPECT_EQ(f.submitted.size(), 2u);
    EXPECT_FALSE(f.child("feedbackError")->isVisible());
}

// The manager over a real event service that posts to a recorder on 127.0.0.1.
class FeedbackEndToEnd : public testing::Test {
protected:
    FeedbackEndToEnd()
    {
        registry.add(QStringLiteral("IOPlatformExpertDevice"),
                     {{QString::fromLatin1(DeviceIdentity::kSerialNumberProperty), QStringLiteral("C02ZK1TESTMD")}});
        LogSnagService::registerDefaults(defaults);
        defaults.set(QString::fromLatin1(LogSnagService::kToken.name), QStringLiteral("0123456789abcdef"));
    }

    TranslationFeedbackManager& make(AppLanguage language, const QString& origin)
    {
        defaults.set(QString::fromLatin1(LogSnagService::kBaseURL.name), origin + QStringLiteral("/v1"));
        defaults.set(QString::fromLatin1(LocalizationManager::kLanguage.name), Value(language.rawValue()));
        localization = std::make_unique<LocalizationManager>(defaults, *log, [this] { return preferred; });
        service = std::make_unique<LogSnagService>(defaults, *log, identity, http, bundle, system);
        manager = std::make_unique<TranslationFeedbackManager>(
            *localization, defaults, scheduler,
            [this](const TranslationFeedbackManager::Submission& s, std::function<void(bool)> done) {
                service->sendTranslationFeedback(s.languageCode, s.nativeName, s.flagEmoji, s.rating, s.comment,
                                                 s.issues, std::move(done));
            });
        return *manager;
    }

    TranslationFeedbackView* openForm()
    {
        manager->showFeedbackWindow();
        return manager->feedbackWindow() ? static_cast<TranslationFeedbackView*>(manager->feedbackWindow()->content())
                                         : nullptr;
    }

    static void fill(TranslationFeedbackView& form, int rating, const QString& comment)
    {
        form.setRating(rating);
        form.findChild<QPlainTextEdit*>()->setPlainText(comment);
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    std::unique_ptr<LogManager> log =
        std::make_unique<LogManager>(testing_support::testLogEnvironment(home.paths().applicationSupport()));
    FakeRegistry registry;
    DeviceIdentity identity{registry, defaults, [] { return std::optional<QString>(); }};
    FakeSystemInfo system;
    platform::BundleInfo bundle{{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.6.2")},
                                 {QStringLiteral("CFBundleVersion"), QStringLiteral("162")}},
                                QStringLiteral("/Applications/Ambrel.app")};
    QStringList preferred{QStringLiteral("en-US")};
    QNetworkAccessManager network;
    QtHttpPoster http{network};
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<LogSnagService> service;
    std::unique_ptr<TranslationFeedbackManager> manager;
};

TEST_F(FeedbackEndToEnd, ASuccessfulPostCarriesTheRatingAndRecordsTheLanguage)
{
    LoopbackHttpServer server(201);
    preferred = {QStringLiteral("zh-Hans-CN")};
    TranslationFeedbackManager& m = make(AppLanguage::system, server.origin());
    defaults.set(kKey, Value::array({"fr"}));
    m.setSubmittedLanguages({QStringLiteral("fr")});
    ASSERT_EQ(m.languageToAsk(), AppLanguage::zhHans) << "the system's Chinese, never \"system\"";

    TranslationFeedbackView* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(manager->feedbackWindow()->size(), QSize(460, 600));
    fill(*form, 4, QStringLiteral("  The menu reads well.  "));
    form->toggleIssue(TranslationIssueTag::cutOff);
    form->toggleIssue(TranslationIssueTag::unnatural);
    form->sendFeedback();
    EXPECT_TRUE(m.submittedLanguages().contains(QStringLiteral("fr")));
    EXPECT_FALSE(m.submittedLanguages().contains(QStringLiteral("zh-Hans"))) << "not before the answer";
    runUntilRepliesFinished(network);

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].path, "/v1/log");
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body["channel"].toString(), QStringLiteral("translation-feedback"));
    EXPECT_EQ(body["event"].toString(), AppLanguage(AppLanguage::zhHans).nativeName() + QStringLiteral(" (zh-Hans)"));
    EXPECT_EQ(body["notify"], QJsonValue(true));
    EXPECT_TRUE(body["user_id"].toString().startsWith(QStringLiteral("device-")));
    EXPECT_EQ(body["description"].toString(),
              QStringLiteral("\u2605\u2605\u2605\u2605\u2606 4/5\nIssues: sounds-unnatural, text-cut-off\n\n"
                             "\u201CThe menu reads well.\u201D\n\nTarget: \U0001F4E5 Direct\nVersion: 1.6.2 (162)"));
    const QJsonObject tags = body["tags"].toObject();
    EXPECT_EQ(tags["language"].toString(), QStringLiteral("zh-Hans"));
    EXPECT_EQ(tags["rating"].toString(), QStringLiteral("4"));
    EXPECT_EQ(tags["target"].toString(), QStringLiteral("Direct"));
    EXPECT_EQ(tags["version"].toString(), QStringLiteral("1.6.2"));
    EXPECT_EQ(tags["build"].toString(), QStringLiteral("162"));
    EXPECT_EQ(tags["issues"].toString(), QStringLiteral("sounds-unnatural,text-cut-off"));

    EXPECT_TRUE(form->isSent());
    EXPECT_EQ(defaults.object(kKey), Value::array({"fr", "zh-Hans"})) << "stored sorted";
    EXPECT_EQ(m.languageToAsk(), std::nullopt);
    scheduler.advance(TranslationFeedbackView::kDismissDelay);
    EXPECT_EQ(m.feedbackWindow(), nullptr) << "dismissed 1.8 s after the post";
}

TEST_F(FeedbackEndToEnd, AnErrorStatusRecordsNothingAndShowsTheError)
{
    LoopbackHttpServer server(500, "{\"message\":\"down\"}");
    TranslationFeedbackManager& m = make(AppLanguage::de, server.origin());
    TranslationFeedbackView* form = openForm();
    ASSERT_NE(form, nullptr);
    fill(*form, 2, QStringLiteral("Stiff"));
    form->sendFeedback();
    runUntilRepliesFinished(network);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(form->isSent());
    EXPECT_TRUE(form->showsError());
    EXPECT_TRUE(m.submittedLanguages().isEmpty());
    EXPECT_EQ(defaults.object(kKey), std::nullopt);
    EXPECT_EQ(m.languageToAsk(), AppLanguage::de);
    scheduler.advance(std::chrono::seconds(5));
    EXPECT_NE(m.feedbackWindow(), nullptr) << "the form stays open";
}

TEST_F(FeedbackEndToEnd, WithoutAnEndpointNothingIsSentOrRecorded)
{
    TranslationFeedbackManager& m = make(AppLanguage::fr, QStringLiteral("not a url"));
    TranslationFeedbackView* form = openForm();
    ASSERT_NE(form, nullptr);
    fill(*form, 5, QStringLiteral("Parfait"));
    form->sendFeedback();
    EXPECT_TRUE(form->showsError());
    EXPECT_TRUE(m.submittedLanguages().isEmpty());
}

TEST_F(FeedbackEndToEnd, OneWindowAtATimeAndTheTitleBarCloseSendsNothing)
{
    LoopbackHttpServer server(200);
    TranslationFeedbackManager& m = make(AppLanguage::de, server.origin());
    EXPECT_EQ(openForm()->language(), AppLanguage::de);
    QPointer<FloatingPanelWindow> first = m.feedbackWindow();
    openForm();
    EXPECT_NE(m.feedbackWindow(), first);
    EXPECT_FALSE(first && first->isVisible());

    fill(*static_cast<TranslationFeedbackView*>(m.feedbackWindow()->content()), 3, QStringLiteral("Half done"));
    m.feedbackWindow()->close(); // the title bar's close button
    EXPECT_EQ(m.feedbackWindow(), nullptr) << "no closed window stays referenced";
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(m.submittedLanguages().isEmpty());

    // English in effect opens nothing.
    make(AppLanguage::en, server.origin());
    EXPECT_EQ(openForm(), nullptr);
}

} // namespace
