/*
 * Keeps a tray icon and tells its single clicks from its double clicks. The QSystemTrayIcon is
 * made when the icon is first enabled; until then the image, tip and right-click menu wait in
 * members, and ensureIcon() hands them over. A left click goes to m_clicks and starts
 * m_clickTimer; a second click or the host's own double-click event stops the timer and emits
 * doubleClicked(), otherwise clickWaited() opens the left-click menu.
 */
#include "TrayIcon.h"

#include "Platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), m_clicks(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, &TrayIcon::clickWaited);
}

TrayIcon::~TrayIcon() {
    // The tray icon is made without a parent, so nothing else deletes it.
    delete m_tray;
}

void TrayIcon::ensureIcon() {
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(m_iconImage);
    m_tray->setToolTip(m_tip);
    if (m_menuR) m_tray->setContextMenu(m_menuR);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            leftClicked();
        else if (reason == QSystemTrayIcon::DoubleClick)
            hostDoubleClicked();
        else if (reason == QSystemTrayIcon::Context)
            // A notification area that shows no menu of its own (swaybar) asks the program for it; where Qt or
            // the area showed it already, it is up by now.
            QTimer::singleShot(0, this, [this] {
                if (m_menuR && !m_menuR->isVisible()) m_menuR->popup(QCursor::pos());
            });
    });
}

void TrayIcon::leftClicked() {
    const quint32 now = platform().milliseconds();
    if (m_clicks.click(now) == TrayClickRule::Outcome::Double) {
        m_clickTimer.stop();
        emit doubleClicked();
        return;
    }
    // Kept now, since the pointer may have moved on by the time the menu opens.
    m_clickPos = QCursor::pos();
    m_clickTimer.start(std::max(0, m_clicks.msUntilDue(now)));
}

void TrayIcon::hostDoubleClicked() {
    // leftClicked() may have told the rule of the same clicks already, so the rule decides whether
    // this still counts as a double click.
    if (m_clicks.doubleClick(platform().milliseconds()) != TrayClickRule::Outcome::Double) return;
    m_clickTimer.stop();
    emit doubleClicked();
}

void TrayIcon::clickWaited() {
    const quint32 now = platform().milliseconds();
    if (m_clicks.poll(now) != TrayClickRule::Outcome::Single) {
        // Timers may fire a little early; wait out the rest.
        if (m_clicks.isPending()) m_clickTimer.start(std::max(1, m_clicks.msUntilDue(now)));
        return;
    }
    if (m_menuL) m_menuL->popup(m_clickPos);
}

void TrayIcon::setEnabled(bool on) {
    m_enabled = on;
    if (on) {
        ensureIcon();
        m_tray->show();
    } else if (m_tray) {
        m_tray->hide();
    }
}

void TrayIcon::setIcon(const QIcon& icon) {
    m_iconImage = icon;
    if (m_tray) m_tray->setIcon(icon);
}

void TrayIcon::setTip(const QString& tip) {
    if (tip == m_tip) return;
    m_tip = tip;
    if (m_tray) m_tray->setToolTip(tip);
}

void TrayIcon::setPopupMenuR(QMenu* menu) {
    m_menuR = menu;
    if (m_tray) m_tray->setContextMenu(menu);
}

bool TrayIcon::isShown() const {
    return m_tray && m_tray->isVisible();
}
