#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class CursorTable;
class QWidget;

// The dialogs' cursor convention: the pointing hand over what can be clicked, the pressed hand on a press
// there, the standard arrow elsewhere. The program shows one cursor over all its windows, so a dialog sets
// it as the pointer moves over it.
class DialogCursors : public QObject {
    Q_OBJECT
public:
    DialogCursors(CursorTable* cursors, QWidget* dialog);
    // `widget` can be clicked; call after the dialog's children exist.
    void addClickable(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);

    CursorTable* m_cursors;
    QSet<QObject*> m_clickable;
};
