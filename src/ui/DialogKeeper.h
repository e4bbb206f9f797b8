#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTimer>

class AppController;
class QWidget;

// Keeps the program's dialogs and message boxes in reach, although the instrument's window covers the desktop and
// stays above other windows: each one shows on the monitor that holds the instrument's base, where the instrument
// does not lie when there is room, and stacked above the instrument. When the last one closes, the instrument
// takes the keyboard back, as the window the user was working with.
class DialogKeeper : public QObject {
    Q_OBJECT
public:
    explicit DialogKeeper(AppController& app);
    ~DialogKeeper() override;

    // Whether one of the program's dialogs or message boxes is on screen.
    static bool anyShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* dialog);
    void stackAbove(QWidget* dialog);
    void returnKeyboard();

    AppController& m_app;
    QTimer m_keyboardTimer;
};

// Where a dialog `size` large (its frame included) goes on `area`: in the middle, or where it covers nothing of
// `instrument` at the place nearest the middle; in the middle again when there is no such place. Never off the
// area's top or left edge.
QPoint placeDialog(QSize size, const QRect& area, const QRegion& instrument);
