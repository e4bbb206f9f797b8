#include "platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString SessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/s");

struct Entry {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Entry& e) {
    arg.beginStructure();
    arg << e.id << e.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Entry& e) {
    arg.beginStructure();
    arg >> e.id >> e.properties;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

namespace {

// The desktop's portal as the program meets it: requests answered by a Response signal on the request object the
// caller's token names, each answer chosen by the test.
class FakePortal : public QDBusVirtualObject {
public:
    bool hasInterface = true;
    uint createAnswer = 0;
    uint bindAnswer = 0;
    bool bindsKey = true;

    std::optional<Entry> asked; // the shortcut BindShortcuts was given
    bool closed = false;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection bus = connection;
        if (message.path() == SessionPath && message.member() == QStringLiteral("Close")) {
            closed = true;
            bus.send(message.createReply());
            return true;
        }
        if (!hasInterface || message.interface() != Interface) {
            bus.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
            return true;
        }
        const QList<QVariant> args = message.arguments();
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = qdbus_cast<QVariantMap>(args.last()).value(QStringLiteral("handle_token")).toString();
        const QString request = DesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        uint answer = 0;
        QVariantMap results;
        if (message.member() == QStringLiteral("CreateSession")) {
            answer = createAnswer;
            results[QStringLiteral("session_handle")] = SessionPath;
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            QList<Entry> given;
            args.at(1).value<QDBusArgument>() >> given;
            if (!given.isEmpty()) asked = given.first();
            answer = bindAnswer;
            QList<Entry> bound;
            if (bindsKey && asked)
                bound << Entry{asked->id,
                               {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+Shift+U")}}};
            results[QStringLiteral("shortcuts")] = QVariant::fromValue(bound);
        }
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << answer << results;
        bus.send(response);
        return true;
    }
};

// A session bus of our own, with the fake portal on a connection of its own.
class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<Entry>();
        qDBusRegisterMetaType<QList<Entry>>();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void offerPortal() {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerService(Service));
        ASSERT_TRUE(bus.registerVirtualObject(DesktopPath, &portal, QDBusConnection::SubPath));
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopPath, Interface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        QDBusConnection(QStringLiteral("portal")).send(signal);
    }

    FakePortal portal;
    int presses = 0;
    std::optional<PortalShortcut::Unbound> unbound;

    std::unique_ptr<PortalShortcut> ask() {
        return std::make_unique<PortalShortcut>(
            client(), QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_U),
            [this] { ++presses; }, [this](PortalShortcut::Unbound why) { unbound = why; });
    }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

// The desktop binds the combination: its presses come as the portal's Activated signal, only for our session and
// our shortcut; the session closes with the object.
TEST_F(PortalShortcutTest, ABoundShortcutsPressesComeThroughThePortal) {
    offerPortal();
    auto shortcut = ask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shortcut->boundTrigger().isEmpty(); }, 5000));
    EXPECT_EQ(shortcut->boundTrigger(), QStringLiteral("Ctrl+Alt+Shift+U"));
    ASSERT_TRUE(portal.asked);
    EXPECT_EQ(portal.asked->properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+ALT+SHIFT+u"));
    EXPECT_FALSE(portal.asked->properties.value(QStringLiteral("description")).toString().isEmpty());

    activate(SessionPath, QStringLiteral("elsewhere"));
    activate(SessionPath + QStringLiteral("x"), portal.asked->id);
    activate(SessionPath, portal.asked->id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses > 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(unbound);

    shortcut.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.closed; }, 5000));
}

// Each way the desktop can leave the combination without a key is told once, as what the user must do differs.
TEST_F(PortalShortcutTest, AShortcutTheDesktopDoesNotBindIsToldWhy) {
    struct Case {
        const char* what;
        bool offered, hasInterface;
        uint createAnswer, bindAnswer;
        bool bindsKey;
        PortalShortcut::Unbound expected;
    };
    using U = PortalShortcut::Unbound;
    const Case cases[] = {
        {"no portal on the bus", false, true, 0, 0, true, U::NotOffered},
        {"a portal without global shortcuts", true, false, 0, 0, true, U::NotOffered},
        {"the session refused", true, true, 2, 0, true, U::Refused},
        {"the binding cancelled", true, true, 0, 1, true, U::Refused},
        {"bound, but to no key (Plasma 5.27)", true, true, 0, 0, false, U::NoKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal.hasInterface = c.hasInterface;
        portal.createAnswer = c.createAnswer;
        portal.bindAnswer = c.bindAnswer;
        portal.bindsKey = c.bindsKey;
        if (c.offered) offerPortal();
        unbound.reset();
        auto shortcut = ask();
        ASSERT_TRUE(QTest::qWaitFor([&] { return unbound.has_value(); }, 5000));
        EXPECT_EQ(*unbound, c.expected);
        EXPECT_TRUE(shortcut->boundTrigger().isEmpty());
        shortcut.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
}

// The portal names keys by their keysyms, not as Qt shows them.
TEST(PortalShortcut, TriggerNamesUseKeysymNames) {
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::MetaModifier, Qt::Key_F5)), QStringLiteral("LOGO+F5"));
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp)),
              QStringLiteral("CTRL+Prior"));
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)),
              QStringLiteral("CTRL+ALT+space"));
}
