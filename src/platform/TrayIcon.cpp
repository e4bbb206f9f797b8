#include "TrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    delete m_tray;
}

void TrayIcon::ensureIcon() {
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(m_iconImage);
    m_tray->setToolTip(m_tip);
    if (m_menuR) m_tray->setContextMenu(m_menuR);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
        else if (reason == QSystemTrayIcon::Trigger && m_menuL)
            m_menuL->popup(QCursor::pos());
    });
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
