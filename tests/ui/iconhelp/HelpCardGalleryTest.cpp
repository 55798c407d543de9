/*
 * Renders the gallery into the test output folder and checks the names, the order and the height
 * of the files.
 */
#include "ui/iconhelp/HelpCardGallery.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace iconhelp;

namespace {

TEST(HelpCardGallery, WritesEveryVariantTheRescueTheCelebrationAndThePicker)
{
    const auto written = renderHelpCardGallery(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        names << QFileInfo(path).fileName();
        const QImage image(path);
        // A file that is missing or can't be decoded gives a null image of height 0, so this also
        // catches a path reported without a picture.
        EXPECT_GT(image.height(), 200) << path.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"help-card-rescue.png", "help-card-named-manager.png", "help-card-notch.png",
                                  "help-card-manager.png", "celebration.png", "icon-picker-light.png",
                                  "icon-picker-dark.png"}));
}

} // namespace
