/*
 * Pins a window's colour scheme in a posted step that reads appearance_ when it runs, so after two
 * quick updates both steps apply the latest value.
 */
#include "ui/kit/WindowAppearancePinner.h"

#include "platform/Scheduler.h"

#include <QtCore/QPointer>

namespace kit {

WindowAppearancePinner::WindowAppearancePinner(platform::Scheduler& scheduler, std::optional<ColorScheme> appearance,
                                               QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), appearance_(appearance)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    queueStep();
}

void WindowAppearancePinner::setAppearance(std::optional<ColorScheme> appearance)
{
    appearance_ = appearance;
    queueStep();
}

void WindowAppearancePinner::queueStep()
{
    // Deferred: while a view is being built it may not sit in its window yet.
    scheduler_.post([self = QPointer<WindowAppearancePinner>(this)] {
        // The QPointer is null once the widget is destroyed; without a parent, window() would
        // return the pinner itself.
        if (self.isNull() || self->parentWidget() == nullptr) {
            return;
        }
        setWindowColorScheme(self->window(), self->appearance_);
    });
}

} // namespace kit
