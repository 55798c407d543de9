#pragma once

#include "energy/EnergyModels.h"
#include "ui/energy/HelperProcessRules.h"

#include <QtCore/QUrl>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
namespace kit {
class FoldingBox;
} // namespace kit

namespace platform {
class ProcessList;
class Scheduler;
class SerialQueue;
} // namespace platform

namespace energyui {

class HelperGroupBlock;

// One category chip: its symbol, count and label on a tinted tile; checked while its category is selected.
class HelperCategoryChip final : public QAbstractButton {
    Q_OBJECT

public:
    HelperCategoryChip(helperprocesses::Category category, int count, QWidget* parent = nullptr);
    helperprocesses::Category category() const { return category_; }
    int count() const { return count_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    helperprocesses::Category category_;
    int count_;
};

// The "What <app> is made of" section of an app's detail page: the Activity Monitor link, the summary sentence, the
// category chips with the selected category's explanation, the list header with "Show all", the process groups and
// the caption. It looks the app's processes up once (loadHelpersIfNeeded, which the detail page calls each time it
// comes into view), off the main thread; the answer lands only while the section exists. The section hides itself
// while fewer than two processes are known, as the page shows it only from two on.
//
// Process arguments stay private: rows name a process by its derived detail or executable name, masked, and nothing
// about the processes is logged. Main thread only; everything in Dependencies must outlive the section.
class HelperProcessesSection final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        platform::ProcessList& processes; // read on the queue's thread
        platform::SerialQueue& queue;     // where the lookup runs (Platform::backgroundWork().queue())
        platform::Scheduler& scheduler;   // brings the answer back to the main thread
        // Opens an address without waiting on the GUI thread (the simulated Mac records it); may be empty.
        std::function<void(const QUrl&)> openURL;
    };

    // The address the link opens.
    static QUrl activityMonitorURL();

    HelperProcessesSection(const energy::EnergyAppAggregate& app, Dependencies dependencies, QWidget* parent = nullptr);
    ~HelperProcessesSection() override;

    // Starts the lookup the first time; later calls do nothing.
    void loadHelpersIfNeeded();
    bool helpersLoaded() const { return loadStarted_; }
    const std::vector<helperprocesses::HelperInfo>& helpers() const { return helpers_; }
    // Shows these processes as if the lookup had found them (the review shots' way in).
    void setHelpers(std::vector<helperprocesses::HelperInfo> helpers);

    std::optional<helperprocesses::Category> explainCategory() const { return explainCategory_; }
    std::optional<QString> expandedGroupId() const { return expandedGroupId_; }
    // What the controls do: a chip click, the card's close button, "Show all", a group header's click.
    void toggleCategory(helperprocesses::Category category);
    void closeExplanation();
    void showAll();
    void setExpandedGroup(const std::optional<QString>& groupId);

    // What is shown, for tests and the review shots.
    QLabel* titleLabel() const { return title_; }
    QAbstractButton* activityMonitorButton() const { return activityMonitor_; }
    QLabel* summaryLabel() const { return summary_; }
    std::vector<HelperCategoryChip*> chips() const { return chips_; }
    kit::FoldingBox* explanationBox() const { return explanation_; }
    QLabel* explanationText() const { return explanationText_; }
    QLabel* listHeaderLabel() const { return listHeader_; }
    QAbstractButton* showAllButton() const { return showAll_; }
    std::vector<HelperGroupBlock*> groupBlocks() const { return blocks_; }
    QLabel* emptyListText() const { return emptyList_; }
    QLabel* captionLabel() const { return caption_; }

Q_SIGNALS:
    void helpersChanged();

private:
    void rebuildChips();
    void rebuildList();
    void showExplanation(bool animated);
    void updateListHeader();

    QString displayName_;
    std::optional<QString> appPath_;
    Dependencies deps_;
    bool loadStarted_ = false;
    std::vector<helperprocesses::HelperInfo> helpers_;
    std::optional<helperprocesses::Category> explainCategory_;
    std::optional<QString> expandedGroupId_;

    QLabel* title_ = nullptr;
    QAbstractButton* activityMonitor_ = nullptr;
    QLabel* summary_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    std::vector<HelperCategoryChip*> chips_;
    kit::FoldingBox* explanation_ = nullptr;
    QLabel* explanationText_ = nullptr;
    QLabel* listHeader_ = nullptr;
    QAbstractButton* showAll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    std::vector<HelperGroupBlock*> blocks_;
    QLabel* emptyList_ = nullptr;
    QLabel* caption_ = nullptr;
};

} // namespace energyui
