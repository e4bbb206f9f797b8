/*
 * Puts up a black, frameless window with the start picture and a web link, centred on the primary
 * screen, that closes and deletes itself when its timer runs out or it is clicked. showNow paints
 * it without waiting for the event loop, so the picture is there while the program is still
 * starting.
 */
#include "SplashWindow.h"

#include "DialogCursors.h"
#include "LinkLabel.h"
#include "core/AppInfo.h"
#include "ui/WebLinks.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {
constexpr QSize WindowSize(498, 304);
constexpr QPoint PictureAt(2, 2), LinkAt(52, 282);
} // namespace

SplashWindow::SplashWindow(CursorTable* cursors, const QString& pictureFolder)
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(QStringLiteral("Tarvel"));
    // The instrument, shown a moment later, is what the user works with; the splash never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WindowSize);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(pictureFolder + QStringLiteral("splash.png")));
    picture->move(PictureAt);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents); // a click on it closes the window
    auto* link = new LinkLabel(QString::fromLatin1(MakerHost), this);
    link->move(LinkAt);
    link->adjustSize();
    connect(link, &LinkLabel::clicked, this, [] { openWebLink(); });

    m_timer.setSingleShot(true);
    m_timer.setInterval(ShowMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    (new DialogCursors(cursors, this))->addClickable(link);
}

void SplashWindow::showNow() {
    // On a 1920 x 1080 screen the centre is (959, 539) and the window's own is (248, 151), so it
    // goes to (711, 388).
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    show();
    // show alone may leave the painting for later; repaint and one round of events bring the
    // picture up now.
    repaint();
    QCoreApplication::processEvents();
    m_timer.start();
}

void SplashWindow::mousePressEvent(QMouseEvent*) {
    m_timer.stop();
    close();
}
