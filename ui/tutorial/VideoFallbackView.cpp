/*
 * Shows a fixed notice in place of a video that cannot play. The constructor builds a centred
 * column of symbol, title and hint from the shared label builders, and paintEvent fills the
 * rounded panel behind them. The path and the reason are only stored for callers to read back.
 */
#include "ui/tutorial/VideoFallbackView.h"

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
constexpr int kTextInset = 16;

} // namespace

VideoFallbackView::VideoFallbackView(QString videoPath, QString reason, QWidget* parent)
    : QWidget(parent), videoPath_(std::move(videoPath)), reason_(std::move(reason))
{
    setObjectName(QStringLiteral("VideoFallbackView"));
    // The dark scheme is asked for by name, so the colour does not follow the system's appearance.
    const QColor secondary = systemColor(SystemColor::secondaryLabel, ColorScheme::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kTextInset, 0, kTextInset, 0);
    layout->setSpacing(8);
    // This stretch and the one at the end share the spare height equally, which centres the
    // column.
    layout->addStretch();
    layout->addWidget(symbolLabel("play.rectangle.fill"_sym, {40, FontWeight::regular, secondary}, this), 0,
                      Qt::AlignHCenter);
    auto* title = plainLabel(localized(QStringLiteral("Video tutorial unavailable"), "Tutorial video fallback title"),
                             textStyleFont(TextStyle::caption1), secondary, this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = plainLabel(
        localized(QStringLiteral("Follow the steps above to remove the battery icon"), "Tutorial video fallback hint"),
        textStyleFont(TextStyle::caption2), withOpacity(secondary, 0.7), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    // Added without an alignment, unlike the title, so the hint gets the full width between the
    // insets to wrap in; its own alignment centres the lines.
    layout->addWidget(hint);
    layout->addStretch();
}

void VideoFallbackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), withOpacity(Qt::black, 0.3));
}

} // namespace tutorial
