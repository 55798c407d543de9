/*
 * Checks what a laid out tree reports about itself: the attributes recorded for a node in the JSON
 * dump, and the link found at a point. Each test builds a small tree of fixed size boxes, lays it
 * out and queries the result.
 */
#include "widgets/views/WidgetTreeDump.h"
#include "tests/widgets/views/DumpQuery.h"

#include <gtest/gtest.h>

using namespace widgetviews;

namespace {

// An empty node with a fixed frame gives known coordinates, and the name is how a test finds it in
// the dump.
Node box(qreal w, qreal h, QString name)
{
    return empty().frame(w, h).named(std::move(name));
}

TEST(WidgetDump, RecordsOpacityAccentLabelAndLinkDownTheTree)
{
    const Node root =
        vstack({box(10, 10, "leaf").label("Leaf").link("ambrel://widget/open")}).withOpacity(0.5).accent(true);
    const QJsonObject leaf = nodesNamed(dump(layout(root, {10, 10})), "leaf").front();
    // Opacity and accent are set on the stack alone, yet the leaf's own record must carry them.
    EXPECT_DOUBLE_EQ(leaf.value("opacity").toDouble(), 0.5);
    EXPECT_TRUE(leaf.value("accentable").toBool());
    EXPECT_EQ(leaf.value("label").toString(), QStringLiteral("Leaf"));
    EXPECT_EQ(leaf.value("url").toString(), QStringLiteral("ambrel://widget/open"));
}

TEST(WidgetDump, LinkAtFindsTheInnermostRegion)
{
    const Node root =
        hstack({box(10, 10, "a").link("ambrel://widget/devices"), box(10, 10, "b")}).link("ambrel://widget/settings");
    const Placed tree = layout(root, {20, 10});
    // Box a covers x from 0 to 10 and b from 10 to 20. Point 5 lies in both a's link and the
    // stack's, and the inner one wins; b has none, so 15 gets the stack's; 25 is outside the tree.
    EXPECT_EQ(linkAt(tree, {5, 5}), QStringLiteral("ambrel://widget/devices"));
    EXPECT_EQ(linkAt(tree, {15, 5}), QStringLiteral("ambrel://widget/settings"));
    EXPECT_EQ(linkAt(tree, {25, 5}), QString());
}

} // namespace
