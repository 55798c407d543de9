#pragma once

#include "support/AnimationTestClock.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

// A stand-in for the dropdown for pictures of its sections: 320 points wide on the popover material, 12 points of
// padding, a placeholder where the battery header sits, then the sections one under the other. The sections'
// animations run on its own clock, so a picture shows them settled; add the sections after making the panel.
class SectionPanel {
public:
    static constexpr int kWidth = 320;

    explicit SectionPanel(kit::ColorScheme scheme)
        : window_(kit::VisualEffectMaterial::popover, kit::VisualEffectBlendingMode::behindWindow)
    {
        setWindowColorScheme(&window_, scheme);
        layout_ = new QVBoxLayout(&window_);
        layout_->setContentsMargins(12, 12, 12, 12);
        layout_->setSpacing(0);
        auto* header = new kit::Card(&window_);
        header->setFixedHeight(64);
        auto* label = new QLabel(QStringLiteral("battery header"), header);
        label->setFont(kit::systemFont(11));
        label->setEnabled(false);
        header->contentLayout()->addWidget(label);
        layout_->addWidget(header);
    }

    QWidget& window() { return window_; }

    void add(QWidget* section) { layout_->addWidget(section); }

    // The header placeholder's height and the panel's padding, in points.
    static constexpr int kHeaderHeight = 64;
    static constexpr int kPadding = 12;

    // Shows the panel at its fitted height and draws it at twice the point size.
    QImage picture()
    {
        window_.setFixedWidth(kWidth);
        window_.show();
        QApplication::processEvents();
        clock_.settle();
        QApplication::processEvents();
        window_.setFixedHeight(layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(kWidth)
                                                            : layout_->totalSizeHint().height());
        QApplication::processEvents();
        QImage image(window_.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        window_.render(&image);
        return image;
    }

    // The part of a picture below the header placeholder, where the sections lie.
    static QImage sections(const QImage& picture)
    {
        const int top = 2 * (kPadding + kHeaderHeight);
        return picture.copy(0, top, picture.width(), picture.height() - top);
    }
    // The material behind the sections, as drawn in the left padding halfway down (clear of rounded corners).
    static QColor backdrop(const QImage& picture) { return picture.pixelColor(kPadding, picture.height() / 2); }

private:
    // Declared before the window, so the clock outlives what it drives.
    platform::ManualScheduler scheduler_;
    AnimationTestClock clock_{scheduler_};
    kit::VisualEffectView window_;
    QVBoxLayout* layout_ = nullptr;
};
