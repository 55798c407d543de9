#include "ui/menubar/IconGallery.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace menubar;

// The gallery is the review artefact of the icon: every image must be written and readable, and the
// contact sheet must hold them.
TEST(IconGallery, WritesEveryImageAndTheContactSheet)
{
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/icon-gallery");
    QDir(dir).removeRecursively();

    const auto result = renderIconGallery(dir);

    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    // 2 styles × 2 sizes × 3 texts × 2 renderings × 3 power states × 4 levels × 2 bars × 2 scales, the logo
    // in 3 colours × 2 bars × 2 scales, and the sheet.
    EXPECT_EQ(result.value().size(), 2 * 2 * 3 * 2 * 3 * 4 * 2 * 2 + 3 * 2 * 2 + 1);
    EXPECT_TRUE(result.value().last().endsWith(QStringLiteral("contact-sheet.png")));
    const QImage retina(dir + QStringLiteral("/battery-default-percent-plain-charging-050-dark@2x.png"));
    const QImage standard(dir + QStringLiteral("/battery-default-percent-plain-charging-050-dark@1x.png"));
    ASSERT_FALSE(retina.isNull());
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(retina.height(), 48);
    EXPECT_EQ(standard.height(), 24);
    EXPECT_FALSE(QImage(dir + QStringLiteral("/contact-sheet.png")).isNull());
}

TEST(IconGallery, ReportsAFolderItCannotCreate)
{
    const QString blocker = QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/not-a-folder");
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const auto result = renderIconGallery(blocker + QStringLiteral("/gallery"));

    EXPECT_FALSE(result.ok());
}
