#pragma once

#include "core/Region.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QSet>
#include <QWidget>

// Test double: a desktop made of plain values, with every call that would show or change something
// recorded instead.
class FakePlatform : public Platform {
public:
    QPoint pointer{0, 0};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 clock = 0;
    QString clipboard;
    QRect desktop{0, 0, 1920, 1080};
    QList<QRect> monitorList;
    QList<QRect> workAreaList; // empty: the whole monitors
    QImage screen;             // what grabScreen returns parts of (desktop coordinates); empty means black
    QStringList messages;
    QStringList details; // of each message
    QList<QUrl> openedUrls;
    QList<QStringList> started;
    int beeps = 0;
    int quitRequests = 0;
    int sleptMs = 0;
    int grabs = 0;
    QSet<const QWidget*> clickThrough;
    QKeyCombination shortcut;
    QKeyCombination takenShortcut; // a combination another program holds
    std::function<void()> onShortcut;
    QHash<const QWidget*, Region> shapes;
    QHash<const QWidget*, bool> onTop;
    int shapesSent = 0;
    QList<QRect> putAreas; // window coordinates
    qint64 pixelsPut = 0;
    // With keepsScreens, what each window shows, as an X server keeps it: puts land inside the window's shape
    // while it is shown, and a new shape leaves what it uncovers stale; for Uncovered::Exposed the window gets a
    // paint event of their bounding rectangle when deliverExposures() is called.
    bool keepsScreens = false;
    QHash<const QWidget*, QImage> screens;
    QHash<QWidget*, QRect> exposures;
    static constexpr quint32 Stale = 0xffde0badu;
    int prepared = 0;
    int overlays = 0;
    // Where windows really are, when a test says so; else where Qt has them.
    QHash<const QWidget*, QPoint> windowOrigins;
    bool foreground = true;
    bool systemTray = false;
    bool xwayland = false; // no desktop to read, clicks taken all over the window, focus that flickers
    int stackedUnder = 0;
    QHash<const QWidget*, const QWidget*> stackedBelow; // the window each was last put under

    FakePlatform() { monitorList.append(QRect(0, 0, 1920, 1080)); }

    QPoint cursorPos() override { return pointer; }
    void setCursorPos(QPoint p) override { pointer = p; }
    Qt::KeyboardModifiers keyboardModifiers() override { return modifiers; }
    quint32 baseKeySym(quint32) override { return 0; }
    quint32 milliseconds() override { return clock; }
    void sleep(int ms) override { sleptMs += ms; }
    void beep() override { ++beeps; }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& t) override { clipboard = t; }
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    bool startDetached(const QString& program, const QStringList& args) override {
        started.append(QStringList{program} + args);
        return true;
    }
    QRect virtualDesktop() override { return desktop; }
    QList<QRect> monitors() override { return monitorList; }
    QList<QRect> workAreas() override { return workAreaList.isEmpty() ? monitorList : workAreaList; }
    void watchScreens(std::function<void()> changed) override { screensChanged = std::move(changed); }
    std::function<void()> screensChanged; // the test calls it when it changed the monitors
    QSize primaryScreenSize() override { return monitorList.isEmpty() ? desktop.size() : monitorList.first().size(); }
    QImage grabScreen(const QRect& r) override {
        ++grabs;
        QImage out(r.size(), QImage::Format_ARGB32);
        out.fill(0xff000000);
        if (!screen.isNull()) {
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x) {
                    const QPoint p = QPoint(x, y) + r.topLeft() - desktop.topLeft();
                    if (screen.rect().contains(p)) out.setPixel(x, y, screen.pixel(p) | 0xff000000u);
                }
        }
        return out;
    }
    using Platform::messageBox;
    void messageBox(const QString& text, const QString&, MessageIcon, const QString& more) override {
        messages.append(text);
        details.append(more);
    }
    void requestQuit() override { ++quitRequests; }
    void makeOverlay(QWidget*) override { ++overlays; }
    void prepareToolWindow(QWidget*) override { ++prepared; }
    QPoint windowOrigin(QWidget* w) override { return windowOrigins.value(w, w->geometry().topLeft()); }
    void setStayOnTop(QWidget* w, bool top) override { onTop[w] = top; }
    void stackUnderActiveWindow(QWidget*) override { ++stackedUnder; }
    void stackUnder(QWidget* w, QWidget* above) override { stackedBelow[w] = above; }
    void keepOnTop(QWidget*, std::function<bool()> wanted) override { keepsOnTop = std::move(wanted); }
    std::function<bool()> keepsOnTop; // whether the window would be raised again now
    Region setWindowShape(QWidget* w, const Region& r, Uncovered uncovered) override {
        if (shapes.contains(w) && shapes[w] == r) return {};
        if (keepsScreens) {
            QImage& canvas = screenOf(w);
            const Region before = shapes.value(w);
            QRect bound;
            for (const QRect& rect : r.rects())
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left(); x <= rect.right(); ++x)
                        if (!before.contains(x, y) && canvas.rect().contains(x, y)) {
                            canvas.setPixel(x, y, Stale);
                            bound |= QRect(x, y, 1, 1);
                        }
            if (uncovered == Uncovered::Exposed && !bound.isEmpty()) exposures[w] |= bound;
        }
        shapes[w] = r;
        ++shapesSent;
        return {};
    }
    void deliverExposures() {
        const auto pending = exposures;
        exposures.clear();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            QPaintEvent event{QRegion(it.value())};
            QCoreApplication::sendEvent(it.key(), &event);
        }
    }
    QImage& screenOf(const QWidget* w) { // window coordinates: the window lies over the whole desktop
        QImage& canvas = screens[w];
        if (canvas.isNull()) {
            canvas = QImage(desktop.size(), QImage::Format_ARGB32);
            canvas.fill(Stale);
        }
        return canvas;
    }
    void setClickThrough(QWidget* w, bool through) override {
        if (through)
            clickThrough.insert(w);
        else
            clickThrough.remove(w);
    }
    bool setGlobalShortcut(QKeyCombination keys, std::function<void()> onPress) override {
        if (keys == takenShortcut) return false;
        shortcut = keys;
        onShortcut = std::move(onPress);
        return true;
    }
    void putImage(QWidget* w, const QImage& image, const QRect& source, QPoint at) override {
        putAreas.append(QRect(at, source.size()));
        pixelsPut += qint64(source.width()) * source.height();
        if (!keepsScreens || !w->isVisible()) return; // an unmapped window keeps nothing
        QImage& canvas = screenOf(w);
        const Region shape = shapes.value(w);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QPoint to = at + QPoint(x, y);
                if (shape.contains(to.x(), to.y()) && canvas.rect().contains(to))
                    canvas.setPixel(to, image.pixel(source.topLeft() + QPoint(x, y)));
            }
    }
    bool isForeground(const QWidget*) override { return foreground; }
    bool canReadDesktop() override { return !xwayland; }
    bool focusFlickersOnPress() override { return xwayland; }
    bool honoursInputShape() override { return !xwayland; }
    bool hasSystemTray() override { return systemTray; }
};

// Installs a fake for the lifetime of a scope.
struct ScopedFakePlatform {
    FakePlatform fake;
    ScopedFakePlatform() { setPlatform(&fake); }
    ~ScopedFakePlatform() { setPlatform(nullptr); }
    FakePlatform* operator->() { return &fake; }
};
