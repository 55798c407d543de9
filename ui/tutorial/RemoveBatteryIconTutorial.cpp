/*
 * Lays out a fixed-width instruction panel from top to bottom in one pass: header, numbered steps,
 * then a player or a one-line notice. The constructor does all the building, and the choice at the
 * bottom depends on whether videoPath() finds a file in the environment's resources folder.
 * Nothing is rebuilt afterwards, so a file that turns up later does not change an existing panel.
 */
#include "ui/tutorial/RemoveBatteryIconTutorial.h"

#include "foundation/Localized.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/tutorial/CompactInstructionStep.h"
#include "ui/tutorial/SafeVideoPlayerView.h"
#include "ui/tutorial/TutorialText.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <array>

using namespace kit;
using namespace foundation;

namespace tutorial {

namespace {

// Leaves 360 - 2 * 16 = 328 points for content, enough for the 320-point video; a larger padding
// than 20 would no longer fit it.
constexpr int kPadding = 16;

struct Step {
    const char* number;
    QString text;
};

// Localized here, where the texts stand as literals, so the string tables can be checked against the sources.
std::array<Step, 4> steps()
{
    // Passed with each of the four texts, so they share one note in the string tables.
    const char* const comment = "Battery icon removal tutorial step";
    return {{
        {"1", localized("Hold **⌘ (Command)** key on your keyboard", comment)},
        {"2", localized("Navigate to the battery icon in menu bar", comment)},
        {"3", localized("Drag it down until you see an **X** symbol", comment)},
        {"4", localized("Release to remove it", comment)},
    }};
}

// Both dividers carry the same object name, so a lookup by name has to expect two matches.
QWidget* divider(QWidget* parent)
{
    auto* line = new SectionDivider(0, 0, parent);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

} // namespace

// An empty folder has to be turned away first, because QDir reads an empty path as the current
// directory and a file there would be picked up. A directory with the video's name does not count
// either.
std::optional<QString> RemoveBatteryIconTutorial::videoPath(const QString& resourcesFolder)
{
    if (resourcesFolder.isEmpty()) return std::nullopt;
    const QString name = QString::fromLatin1(kVideoResourceName) + u'.' + QString::fromLatin1(kVideoResourceExtension);
    const QFileInfo info(QDir(resourcesFolder).filePath(name));
    if (!info.isFile()) return std::nullopt;
    return info.absoluteFilePath();
}

RemoveBatteryIconTutorial::RemoveBatteryIconTutorial(const TutorialEnvironment& env, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RemoveBatteryIconTutorial"));
    // Without a locale callback the widget keeps the locale it inherits.
    if (env.locale) setLocale(env.locale());
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbolLabel("pip.remove"_sym, {20, FontWeight::regular, Qt::white}, this));
    // The header's colours are fixed to white and the dark scheme, so the panel relies on a dark
    // background whatever the system appearance.
    QFont headline = textStyleFont(TextStyle::headline);
    headline.setWeight(QFont::DemiBold);
    auto* title =
        plainLabel(localized(QStringLiteral("Remove Default Battery Icon"), "Battery icon removal tutorial title"),
                   headline, systemColor(SystemColor::label, ColorScheme::dark), this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    column->addLayout(header);

    column->addWidget(divider(this));

    auto* stepList = new QVBoxLayout;
    stepList->setSpacing(8);
    // The array returned by steps() lives until the loop ends, so binding each step by reference
    // is fine.
    for (const Step& step : steps())
        stepList->addWidget(new CompactInstructionStep(QString::fromLatin1(step.number), step.text, this));
    column->addLayout(stepList);

    column->addWidget(divider(this));

    // The path is tested before a player is made; in the other branch video_ stays null.
    if (const auto path = videoPath(env.resourcesFolder)) {
        video_ = new SafeVideoPlayerView(*path, env, this);
        video_->setFixedSize(kVideoWidth, kVideoHeight);
        column->addWidget(video_, 0, Qt::AlignHCenter);
    } else {
        auto* missing = plainLabel(
            localized(QStringLiteral("Video not available"), "Battery icon removal tutorial: the video is missing"),
            textStyleFont(TextStyle::caption1), systemColor(SystemColor::secondaryLabel, ColorScheme::dark), this);
        missing->setObjectName(QStringLiteral("videoMissing"));
        column->addWidget(missing, 0, Qt::AlignHCenter);
    }
}

} // namespace tutorial
