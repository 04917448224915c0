#include "userinputhold.h"

#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

namespace {

// A drag's data lives only as long as the drag: its events cannot wait.
bool isDrag(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The modal windows shown now.
QList<QPointer<QWindow>> shownModalWindows()
{
    QList<QPointer<QWindow>> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->modality() != Qt::NonModal)
            shown << window;
    }
    return shown;
}

// The held input and the filter that holds it. Installed on the application
// while a hold is in force, so that every event passes it before its
// receiver sees it.
class InputHoldFilter : public QObject {
public:
    int depth = 0;
    // The modal windows that were shown when the outermost hold began: they
    // belong to no wait, and their input is held like any other.
    QList<QPointer<QWindow>> earlierModalWindows;

    // Asks for the held input to be handed on from the event loop: not at
    // once, since the waiting caller may start another wait right away, which
    // must hold it too.
    void scheduleDelivery()
    {
        if (!m_held.empty())
            QCoreApplication::postEvent(this, new QEvent(deliveryEvent()));
    }

    bool event(QEvent* event) override
    {
        if (event->type() != deliveryEvent())
            return QObject::event(event);
        // One at a time, oldest first; an entry may start a wait of its own,
        // which holds what comes meanwhile behind what is still here.
        while (depth == 0 && !m_held.empty()) {
            Held entry = std::move(m_held.front());
            m_held.erase(m_held.begin());
            if (!entry.receiver)
                continue;
            if (entry.close)
                QMetaObject::invokeMethod(entry.receiver, "close", Qt::DirectConnection);
            else
                QCoreApplication::sendEvent(entry.receiver, entry.event.get());
        }
        return true;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        bool const drag = isDrag(event->type());
        if ((!drag && !isUserInput(event->type())) || isForWaitsOwnWindow(receiver))
            return false;
        if (drag) {
            // Refused: the drop goes nowhere, as on a window that takes none.
            event->ignore();
            return true;
        }
        Held entry;
        entry.receiver = receiver;
        if (event->type() == QEvent::Close) {
            // Only the window system's close, which the user asked for; a
            // close the program makes is no input. Refused now, or the window
            // would go under the wait, and asked for again later.
            if (!event->spontaneous() || (!receiver->isWidgetType() && !receiver->isWindowType()))
                return false;
            event->ignore();
            entry.close = true;
        } else {
            entry.event.reset(event->clone());
        }
        m_held.push_back(std::move(entry));
        return true;
    }

private:
    // A modal window shown since the hold began is the wait's own (its
    // progress dialog, or a question asked from within the wait), and so is
    // any window that stands over one: their input must come through, or
    // the wait could never be cancelled nor the question answered.
    bool isWaitsOwn(QWindow const* window) const
    {
        for (QWindow const* w = window; w; w = w->transientParent() ? w->transientParent() : w->parent()) {
            if (w->isVisible() && w->modality() != Qt::NonModal && !earlierModalWindows.contains(w))
                return true;
        }
        return false;
    }

    // A window receives the input first and hands it on to the widget with
    // the focus or under the pointer: such an object is judged by the modal
    // window on top, which is the only one whose widgets the window system
    // lets it reach while it is the wait's own and application-modal.
    bool isForWaitsOwnWindow(QObject* receiver) const
    {
        if (receiver->isWindowType())
            return isWaitsOwn(static_cast<QWindow*>(receiver));
        QWindow const* modal = QGuiApplication::modalWindow();
        return modal && isWaitsOwn(modal);
    }

    static QEvent::Type deliveryEvent()
    {
        static QEvent::Type const type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        bool close = false;
    };
    std::vector<Held> m_held;
};

InputHoldFilter* inputHoldFilter()
{
    // Lives on the application's thread for the rest of the program.
    static InputHoldFilter* filter = new InputHoldFilter;
    return filter;
}

} // namespace

UserInputHold::UserInputHold()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return;
    m_active = true;
    InputHoldFilter* filter = inputHoldFilter();
    if (filter->depth++ == 0) {
        filter->earlierModalWindows = shownModalWindows();
        app->installEventFilter(filter);
    }
}

UserInputHold::~UserInputHold()
{
    if (!m_active)
        return;
    InputHoldFilter* filter = inputHoldFilter();
    if (--filter->depth > 0)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(filter);
    filter->earlierModalWindows.clear();
    filter->scheduleDelivery();
}

bool UserInputHold::isHolding()
{
    return QCoreApplication::instance() && inputHoldFilter()->depth > 0;
}
