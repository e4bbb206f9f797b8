#include "PortalShortcut.h"
#include "GlobalShortcut.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRandomGenerator>

#include <xkbcommon/xkbcommon.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ShortcutId = QStringLiteral("toggle-lock");

// The shortcut as asked for: its id, what it does and the key the user chose.
QList<PortalShortcut::Entry> wantedShortcuts(QKeyCombination keys) {
    return {{ShortcutId,
             {{QStringLiteral("description"), PortalShortcut::tr("Lock or unlock the instrument")},
              {QStringLiteral("preferred_trigger"), PortalShortcut::triggerName(keys)}}}};
}

QString newToken() {
    return QStringLiteral("tarvel%1").arg(QRandomGenerator::global()->generate());
}

// The portal's errors that mean it has no global shortcuts at all, rather than that it refused ours.
bool meansNotOffered(QDBusError::ErrorType type) {
    switch (type) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::Disconnected: return true;
    default: return false;
    }
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut::Entry& e) {
    arg.beginStructure();
    arg << e.id << e.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut::Entry& e) {
    arg.beginStructure();
    arg >> e.id >> e.properties;
    arg.endStructure();
    return arg;
}

PortalShortcut::PortalShortcut(const QDBusConnection& bus, QKeyCombination keys, std::function<void()> onPress,
                               std::function<void(Unbound)> onUnbound, QObject* parent)
    : QObject(parent), m_bus(bus), m_keys(keys), m_onPress(std::move(onPress)), m_onUnbound(std::move(onUnbound)) {
    qDBusRegisterMetaType<Entry>();
    qDBusRegisterMetaType<QList<Entry>>();
    if (!m_bus.isConnected()) {
        // Told once the caller holds this object, as every other answer is.
        QMetaObject::invokeMethod(
            this, [this] { fail(Unbound::NotOffered); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << Interface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) return fail(reply.error());
        m_version = reply.value().variant().toUInt();
        createSession();
    });
}

PortalShortcut::~PortalShortcut() {
    if (m_session.isEmpty() || !m_bus.isConnected()) return;
    // No answer is awaited: the program may be on its way out.
    m_bus.send(QDBusMessage::createMethodCall(Service, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")));
}

QString PortalShortcut::triggerName(QKeyCombination keys) {
    QStringList parts;
    const Qt::KeyboardModifiers mods = keys.keyboardModifiers();
    if (mods & Qt::ControlModifier) parts << QStringLiteral("CTRL");
    if (mods & Qt::AltModifier) parts << QStringLiteral("ALT");
    if (mods & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
    if (mods & Qt::MetaModifier) parts << QStringLiteral("LOGO");
    char name[64] = {};
    const quint32 sym = GlobalShortcut::keySymOf(keys.key());
    if (!sym || xkb_keysym_get_name(sym, name, sizeof name) <= 0) return {};
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

void PortalShortcut::createSession() {
    // A fixed session token: Plasma names the program's entry in its shortcut settings after it, so the key the
    // user gives it there holds from one start to the next. Plasma 5.27's portal (version 1) takes the shortcuts
    // with the session, as the portal's first drafts had it; later ones ignore them there.
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), QStringLiteral("tarvel")},
                         {QStringLiteral("shortcuts"), QVariant::fromValue(wantedShortcuts(m_keys))}}},
            SLOT(sessionCreated(uint, QVariantMap)));
}

void PortalShortcut::request(const QString& method, QList<QVariant> arguments, const char* slot) {
    // The answer is a signal of a request object whose path the token gives, listened to before asking, as a
    // fast portal may answer before the call returns.
    const QString token = newToken();
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = DesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    m_bus.connect(Service, path, RequestInterface, QStringLiteral("Response"), this, slot);
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, DesktopPath, Interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError()) fail(w->error());
    });
}

void PortalShortcut::fail(Unbound why) {
    if (m_failed) return;
    m_failed = true;
    if (m_onUnbound) m_onUnbound(why);
}

void PortalShortcut::fail(const QDBusError& error) {
    fail(meansNotOffered(error.type()) ? Unbound::NotOffered : Unbound::Refused);
}

void PortalShortcut::sessionCreated(uint response, const QVariantMap& results) {
    if (response != 0) return fail(Unbound::Refused);
    m_session = results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty()) return fail(Unbound::Refused);
    m_bus.connect(Service, DesktopPath, Interface, QStringLiteral("Activated"), this,
                  SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Binding makes Plasma 5.27 open its shortcut settings every time; what it took with the session is
    // listed without that. Later portals want the binding at every start.
    if (m_version <= 1)
        request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap()},
                SLOT(listed(uint, QVariantMap)));
    else
        bind();
}

void PortalShortcut::bind() {
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(wantedShortcuts(m_keys)), QString(),
             QVariantMap()},
            SLOT(bindAnswered(uint, QVariantMap)));
}

bool PortalShortcut::takeTrigger(const QVariantMap& results) {
    QList<Entry> given;
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    if (list.canConvert<QDBusArgument>()) list.value<QDBusArgument>() >> given;
    for (const Entry& e : given) {
        const QString trigger = e.properties.value(QStringLiteral("trigger_description")).toString();
        if (e.id != ShortcutId || trigger.isEmpty()) continue;
        m_boundTrigger = trigger;
        emit bound();
        return true;
    }
    return false;
}

void PortalShortcut::listed(uint response, const QVariantMap& results) {
    if (response == 0 && takeTrigger(results)) return;
    bind();
}

void PortalShortcut::bindAnswered(uint response, const QVariantMap& results) {
    if (response != 0) return fail(Unbound::Refused);
    if (!takeTrigger(results)) fail(Unbound::NoKey);
}

void PortalShortcut::activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                               const QVariantMap& options) {
    Q_UNUSED(timestamp);
    Q_UNUSED(options);
    if (session.path() == m_session && id == ShortcutId && m_onPress) m_onPress();
}
