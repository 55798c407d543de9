#pragma once

#include "platform/FileRevealer.h"

#include <QtCore/QStringList>

// Records the files it was asked to reveal, in order. Main thread only.
class FakeFileRevealer final : public platform::FileRevealer {
public:
    const QStringList& revealed() const { return revealed_; }

    // Interface: platform::FileRevealer
    void reveal(const QString& filePath) override { revealed_ << filePath; }

private:
    QStringList revealed_;
};
