#pragma once

#include "platform/AudioPlayer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <utility>

// An AudioPlayer that plays nothing and records what was asked of it. All players
// made by one factory() write into the shared journal, so a test sees the order of
// events across players ("load a.wav", "play a.wav", "stop a.wav", "destroy a.wav").
class FakeAudioPlayer final : public platform::AudioPlayer {
public:
    struct Journal {
        QStringList events;
        // File names whose load() fails, with this description.
        QStringList failingFiles;
        QString failure = QStringLiteral("decoder rejected the file");
        // The handler of the player made last, to simulate a late decoder error.
        FailureHandler lastFailureHandler;
        // Whether a played sound is still heard (every player of the journal), until a test ends it.
        bool playedSoundsLast = false;
    };

    explicit FakeAudioPlayer(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    ~FakeAudioPlayer() override
    {
        if (!file_.isEmpty()) journal_->events << QStringLiteral("destroy ") + file_;
    }

    static platform::AudioPlayerFactory factory(std::shared_ptr<Journal> journal)
    {
        return [journal] { return std::make_unique<FakeAudioPlayer>(journal); };
    }

    // Interface: AudioPlayer
    platform::Result<void, QString> load(const QString& filePath) override
    {
        const QString name = QFileInfo(filePath).fileName();
        journal_->events << QStringLiteral("load ") + name;
        if (journal_->failingFiles.contains(name)) return platform::Result<void, QString>::failure(journal_->failure);
        file_ = name;
        return platform::Result<void, QString>::success();
    }
    void play() override
    {
        journal_->events << QStringLiteral("play ") + file_;
        playing_ = true;
    }
    void stop() override
    {
        journal_->events << QStringLiteral("stop ") + file_;
        playing_ = false;
    }
    void setFailureHandler(FailureHandler handler) override { journal_->lastFailureHandler = std::move(handler); }
    bool isPlaying() const override { return playing_ && journal_->playedSoundsLast; }

private:
    std::shared_ptr<Journal> journal_;
    QString file_;
    bool playing_ = false;
};
