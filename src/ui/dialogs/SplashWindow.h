#pragma once

#include <QTimer>
#include <QWidget>

class CursorTable;

// The picture shown while the program starts: 2.5 s, or until it is clicked.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // `pictureFolder` holds the artwork ("splash.png"), with its trailing "/".
    SplashWindow(CursorTable* cursors, const QString& pictureFolder);

    // Shows and paints it at once, and starts its time once the event loop runs.
    void showNow();

    static constexpr int ShowMs = 2500;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer m_timer;
};
