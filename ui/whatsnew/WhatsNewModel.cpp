/*
 * Filters release-note items down to those for this build's channel, and orders dotted version
 * strings. The item helpers rest on WhatsNewItem::isVisible(), while the comparison and the
 * feature-release test both parse through versionNumbers(), so a change to the parsing shifts
 * both. Nothing is cached: each call works from its arguments or its record and returns fresh
 * copies.
 */
#include "ui/whatsnew/WhatsNewModel.h"

#include <algorithm>

namespace whatsnew {

namespace {

std::vector<WhatsNewItem> visibleOf(const std::vector<WhatsNewItem>& items)
{
    std::vector<WhatsNewItem> visible;
    std::copy_if(items.begin(), items.end(), std::back_inserter(visible),
                 [](const WhatsNewItem& item) { return item.isVisible(); });
    return visible;
}

} // namespace

std::vector<WhatsNewItem> WhatsNewSection::visibleItems() const
{
    return visibleOf(items);
}

std::vector<WhatsNewItem> WhatsNewVersion::visibleItems() const
{
    return visibleOf(items);
}

int WhatsNewVersion::totalVisibleItemCount() const
{
    int count = static_cast<int>(visibleItems().size());
    for (const WhatsNewSection& section : extraSections)
        count += static_cast<int>(section.visibleItems().size());
    return count;
}

bool WhatsNewVersion::hasVisibleItems() const
{
    return std::any_of(items.begin(), items.end(), [](const WhatsNewItem& item) { return item.isVisible(); });
}

std::vector<std::int64_t> versionNumbers(const QString& version)
{
    std::vector<std::int64_t> numbers;
    for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts)) {
        // toLongLong also takes blanks around the digits; the rule takes a sign and digits only.
        const qsizetype digitsFrom = (piece.startsWith(u'+') || piece.startsWith(u'-')) ? 1 : 0;
        // A lone sign must go here, because all_of over an empty range is true and would let it
        // pass as digits.
        if (piece.size() == digitsFrom) continue;
        const bool digitsOnly =
            std::all_of(piece.begin() + digitsFrom, piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digitsOnly) continue;
        bool ok = false;
        const qlonglong value = piece.toLongLong(&ok, 10);
        // A number too large for 64 bits is dropped, so the numbers after it move up one position.
        if (ok) numbers.push_back(value);
    }
    return numbers;
}

bool isVersionNewer(const QString& a, const QString& b)
{
    const std::vector<std::int64_t> left = versionNumbers(a);
    const std::vector<std::int64_t> right = versionNumbers(b);
    const std::size_t length = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < length; ++i) {
        // "1.6" against "1.6.1" compares [1, 6, 0] with [1, 6, 1]: the third position decides, 0 >
        // 1 is false.
        const std::int64_t l = i < left.size() ? left[i] : 0;
        const std::int64_t r = i < right.size() ? right[i] : 0;
        if (l != r) return l > r;
    }
    return false;
}

bool isFeatureRelease(const QString& version)
{
    const std::vector<std::int64_t> numbers = versionNumbers(version);
    return numbers.size() < 3 || numbers[2] == 0;
}

} // namespace whatsnew
