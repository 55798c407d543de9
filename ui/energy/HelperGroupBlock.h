#pragma once

#include "ui/energy/HelperProcessRules.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <vector>

namespace kit {
class FoldingBox;
} // namespace kit

namespace energyui {

// The header row of one group: its category symbol, its name (and second line), its figure and, for a group that
// opens, the chevron. Painted from the rules; clicking it is the block's business.
class HelperGroupHeader final : public QAbstractButton {
    Q_OBJECT

public:
    HelperGroupHeader(helperprocesses::HelperGroup group, std::uint64_t helperTotal, QWidget* parent = nullptr);

    const helperprocesses::GroupFigure& figure() const { return figure_; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    helperprocesses::HelperGroup group_;
    helperprocesses::GroupFigure figure_;
    bool expanded_ = false;
};

// One member of an open group: a dot, its label and process number, its share and raw energy. Takes no clicks.
class HelperMemberRow final : public QWidget {
    Q_OBJECT

public:
    HelperMemberRow(const helperprocesses::HelperInfo& member, helperprocesses::Category category,
                    std::uint64_t helperTotal, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QString shareText() const { return share_; }
    std::optional<QString> energyText() const { return energy_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    helperprocesses::Category category_;
    QString label_;
    QString pid_;
    QString share_;
    std::optional<QString> energy_;
};

// One group of the helper list: the header and, while the group is expanded, its member rows, which fold in and out.
// A group of one member never opens. The block only reports clicks (expandRequested with the group's id, or an empty
// text to close it); the section owns which group is open and calls setExpanded. Main thread only.
class HelperGroupBlock final : public QWidget {
    Q_OBJECT

public:
    HelperGroupBlock(helperprocesses::HelperGroup group, std::uint64_t helperTotal, QWidget* parent = nullptr);

    const helperprocesses::HelperGroup& group() const { return group_; }
    HelperGroupHeader* header() const { return header_; }
    // The member rows, built when the group first opens.
    std::vector<HelperMemberRow*> memberRows() const;
    bool isExpanded() const { return expanded_; }
    // animated: fold along the section's 0.22 s ease-in-out; otherwise at once.
    void setExpanded(bool expanded, bool animated);

Q_SIGNALS:
    void expandRequested(const QString& groupId);

private:
    void buildMembers();

    helperprocesses::HelperGroup group_;
    std::uint64_t helperTotal_ = 0;
    bool expanded_ = false;
    HelperGroupHeader* header_ = nullptr;
    kit::FoldingBox* fold_ = nullptr;
    QWidget* members_ = nullptr;
};

} // namespace energyui
