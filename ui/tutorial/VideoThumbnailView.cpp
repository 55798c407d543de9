/*
 * Shows a play button over the whole video area and reports a click through a callback; it loads
 * nothing of the video itself. The symbol and the title are child labels, while paintEvent draws
 * the panel behind them from the button's pressed state.
 */
#include "ui/tutorial/VideoThumbnailView.h"

#include "foundation/Localized.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/tutorial/TutorialText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace tutorial {

namespace {

constexpr qreal kCornerRadius = 8;

} // namespace

VideoThumbnailView::VideoThumbnailView(QString videoPath, std::function<void()> onPlay, QWidget* parent)
    : QAbstractButton(parent), videoPath_(std::move(videoPath))
{
    setObjectName(QStringLiteral("VideoThumbnailView"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch();
    auto* symbol = symbolLabel("play.circle.fill"_sym, {50, FontWeight::regular, withOpacity(Qt::white, 0.9)}, this);
    auto* title = plainLabel(localized(QStringLiteral("Watch Tutorial"), "Tutorial video play button"),
                             textStyleFont(TextStyle::caption1), withOpacity(Qt::white, 0.8), this);
    title->setObjectName(QStringLiteral("title"));
    for (QLabel* label : {symbol, title}) {
        // Without this the labels would receive the mouse events themselves; now a press on the
        // symbol or title lands on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    // The callback is moved into the connection and lives as long as it; an empty one makes a
    // click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onPlay = std::move(onPlay)] {
        if (onPlay) onPlay();
    });
}

void VideoThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel darkens from 40 % to 50 % black while the button is held down.
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius),
                     withOpacity(Qt::black, isDown() ? 0.5 : 0.4));
}

} // namespace tutorial
