/*
 * Gives the running program a name and an object on the session bus and, from a second process,
 * calls that object's one method. The constructor claims the name and then exports the scriptable
 * slot; askToToggleLock() needs no instance and turns a failure into text.
 */
#include "InstanceBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString Path = QStringLiteral("/");
// Must equal the D-Bus Interface named in the class's Q_CLASSINFO, under which the slot is
// exported.
const QString Interface = QStringLiteral("com.ostrabel.Tarvel");

} // namespace

InstanceBus::InstanceBus(std::function<void()> onToggleLock, QObject* parent)
    : QObject(parent), m_toggleLock(std::move(onToggleLock)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without the name the object is not registered, and m_offered stays false.
    if (!bus.isConnected() || !bus.registerService(QString::fromLatin1(Service))) return;
    m_offered = bus.registerObject(Path, this, QDBusConnection::ExportScriptableSlots);
}

void InstanceBus::toggleLock() {
    // Queued: the caller has its answer before a message box the lock may show.
    QMetaObject::invokeMethod(
        this, [this] { m_toggleLock(); }, Qt::QueuedConnection);
}

std::optional<QString> InstanceBus::askToToggleLock() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QCoreApplication::translate("InstanceBus", "Tarvel cannot reach the session bus: %1")
            .arg(bus.lastError().message());
    // Blocks the asking process for at most 5000 ms.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), Path, Interface, QStringLiteral("toggleLock")),
        QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QCoreApplication::translate("InstanceBus", "No Tarvel is running on this session.");
    return std::nullopt;
}
