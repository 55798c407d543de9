#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

namespace chargingpage {

// The texts of one feature's explanation, already localized: a title, a body (paragraphs split by a blank line)
// and a worked example.
struct InfoPopoverContent {
    QString title;
    QString body;
    QString example;

    bool operator==(const InfoPopoverContent&) const = default;
};

// The button's help tag: "What is %@?" with the title as the argument, so a "%" in the title stays as it is.
QString infoPopoverTooltip(const QString& title);

// The explanation itself: a 380-point-wide column (its height follows the text) with the title under an accent
// symbol, the body, a divider and the "EXAMPLE" block.
class InfoPopoverView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 380;

    explicit InfoPopoverView(const InfoPopoverContent& content, QWidget* parent = nullptr);
};

// The small "i" button beside a feature's switch. Each click flips isPresented(); while presented, the explanation
// stands in an arrowed Qt::Popup beside the button on its trailing side. A click outside closes the popup and
// writes false back. Only one explanation is open in the application at a time: opening one closes any other.
class InfoPopoverButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit InfoPopoverButton(InfoPopoverContent content, QWidget* parent = nullptr);
    ~InfoPopoverButton() override;

    const InfoPopoverContent& content() const { return content_; }
    bool isPresented() const { return !popup_.isNull(); }
    void setPresented(bool presented);
    // The popup window while presented, else null.
    QWidget* popup() const { return popup_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void popupClosed();

    InfoPopoverContent content_;
    QPointer<QWidget> popup_;
};

} // namespace chargingpage
