/*
 * Wraps the platform's tray icon, passing its double click on as a signal.
 */
#include "TrayController.h"

#include "AppIcon.h"
#include "platform/TrayIcon.h"

TrayController::TrayController() : m_icon(std::make_unique<TrayIcon>()) {
    m_icon->setIcon(appIcon());
    m_icon->setTip(QStringLiteral("Tarvel"));
    connect(m_icon.get(), &TrayIcon::doubleClicked, this, &TrayController::showRequested);
}

// Defined here, where TrayIcon is a complete type, as unique_ptr needs to delete it.
TrayController::~TrayController() = default;

void TrayController::setup(bool shown, QMenu* menu) {
    // The menus are in place before the icon is enabled.
    m_icon->setPopupMenuL(menu);
    m_icon->setPopupMenuR(menu);
    m_icon->setEnabled(shown);
}

void TrayController::setTip(const QString& tip) {
    m_icon->setTip(tip);
}

QString TrayController::tip() const {
    return m_icon->tip();
}
