/*
 * Watches a dialog's widgets with an event filter and sets the program's one cursor as the pointer
 * enters or presses them, passing the events on untouched.
 */
#include "DialogCursors.h"

#include "platform/CursorTable.h"

#include <QEvent>
#include <QWidget>

DialogCursors::DialogCursors(CursorTable* cursors, QWidget* dialog) : QObject(dialog), m_cursors(cursors) {
    watch(dialog);
    for (QWidget* child : dialog->findChildren<QWidget*>()) watch(child);
}

void DialogCursors::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

void DialogCursors::addClickable(QWidget* widget) {
    m_clickable.insert(widget);
    watch(widget);
}

bool DialogCursors::eventFilter(QObject* watched, QEvent* event) {
    if (!m_cursors) return false;
    // Widgets are told apart by address; one that is watched but not in the set gets the arrow on
    // entry.
    const bool clickable = m_clickable.contains(watched);
    switch (event->type()) {
    case QEvent::Enter: m_cursors->setAppCursor(clickable ? int(CursorShape::Pointer) : CursorTable::Arrow); break;
    case QEvent::MouseButtonPress:
        if (clickable) m_cursors->setAppCursor(CursorShape::Down);
        break;
    default: break;
    }
    return false;
}
