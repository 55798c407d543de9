/*
 * Builds the labels that the tutorial's views are made of. The two text builders end in
 * styleLabel, which gives them the same font, colour and see-through background, while symbolLabel
 * puts a drawn pixmap in its label. Each label is a child of the given parent, which then owns it;
 * with a null parent the caller does.
 */
#include "ui/tutorial/TutorialText.h"

#include "ui/kit/SystemColor.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

using namespace kit;

namespace tutorial {

namespace {

void styleLabel(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    // Both text roles get the colour, so it holds whether the label draws plain or rich text.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
}

} // namespace

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    styleLabel(label, font, color);
    return label;
}

QLabel* markdownLabel(const QString& markdown, const QFont& font, const QColor& color, QWidget* parent)
{
    // Qt's Markdown reader colours links with the application's palette, whatever the label's, so the text is
    // read here, its links recoloured, and handed to the label as rich text.
    QTextDocument document;
    document.setDefaultFont(font);
    document.setMarkdown(markdown, QTextDocument::MarkdownNoHTML);
    QTextCharFormat linkFormat;
    linkFormat.setForeground(systemColor(SystemColor::link, ColorScheme::dark));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor()) continue;
            // The cursor selects exactly this link's fragment, and merging changes only the
            // colour, so the link's target and weight stay.
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(linkFormat);
        }
    }
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(document.toHtml());
    label->setOpenExternalLinks(false);
    // Links answer to the mouse and the keyboard; selecting the text is not enabled.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setWordWrap(true);
    styleLabel(label, font, color);
    return label;
}

QLabel* symbolLabel(const SymbolName& name, const SymbolStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap has at least two pixels per point: a ratio of 1 is raised to 2, while 3 stays 3.
    label->setPixmap(SymbolProvider::shared().pixmap(name, style, std::max<qreal>(ratio, 2.0)));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setObjectName(QStringLiteral("symbol:") + name.toString());
    return label;
}

} // namespace tutorial
