#pragma once

#include "platform/ProcessList.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace energy {

// The processes that make up one app (its main executable and the helpers it runs for rendering, the GPU, plugins,
// networking and updates), classified and labelled for the energy dashboard's per-app detail. No state: every
// function may run on any thread (the dashboard calls helpers() off the main thread).
namespace ProcessHelpers {

// In display order; the display texts are "Main", "Renderers", "Plugins", "GPU", "Network", "Utility", "Other".
enum class Category { main, renderer, plugin, gpu, network, utility, other };

inline constexpr std::array<Category, 7> kAllCategories{Category::main, Category::renderer, Category::plugin,
                                                        Category::gpu,  Category::network,  Category::utility,
                                                        Category::other};

QString displayText(Category category);
// The category of a display text; none for any other text.
std::optional<Category> categoryFromDisplayText(const QString& text);

// One process of the app.
struct HelperInfo {
    std::int32_t id = 0; // the row's identity: the process identifier
    std::int32_t pid = 0;
    QString name; // the executable's file name
    Category category = Category::other;
    std::optional<QString> title;          // argv[0]; only for plugin, network, utility and other
    std::optional<QString> detail;         // a short label from the title
    std::optional<std::uint64_t> energyNJ; // billed since the process started, nanojoules

    bool operator==(const HelperInfo&) const = default;
};
std::size_t qHash(const HelperInfo& info, std::size_t seed = 0) noexcept;

// The app's processes, in the kernel's order: those whose executable lies inside bundlePath, or whose file name
// starts with appName (both case-sensitive). Empty, without reading the table, when both are absent or empty.
std::vector<HelperInfo> helpers(platform::ProcessList& processes, const std::optional<QString>& bundlePath,
                                const std::optional<QString>& appName);

// (category, count) pairs, largest count first; categories without helpers are left out. Equal counts keep the
// display order of the categories.
std::vector<std::pair<Category, int>> groupByCategory(const std::vector<HelperInfo>& helpers);

// The process identifiers above 0, in the kernel's order.
std::vector<std::int32_t> allPIDs(platform::ProcessList& processes);

// The category of an executable named fileName in the app named appName.
Category classify(const QString& fileName, const std::optional<QString>& appName);

// The process's argv[0]; none when its arguments cannot be read, or it is empty or not UTF-8.
std::optional<QString> firstArgument(platform::ProcessList& processes, std::int32_t pid);
// The same over an argument area in the KERN_PROCARGS2 layout (see platform::ProcessList::argumentArea).
std::optional<QString> firstArgumentOfArea(const QByteArray& area);

// A short label from a title: the extension's name after "extension-host (…)", else the text after the first ": ",
// either cut before a "[…]" suffix; none when neither gives text.
std::optional<QString> detailFromTitle(const QString& title);

} // namespace ProcessHelpers

} // namespace energy
