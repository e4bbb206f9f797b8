/*
 * Turns cursor files into Qt cursors and drives the one shown across the application.
 * setAppCursor() picks an index, showFrame() puts the current step on screen and starts a
 * single-shot timer for its duration, and the timer's handler moves to the next step and calls
 * showFrame() again. m_overriding records whether Qt's override stack holds our entry.
 */
#include "CursorTable.h"

#include "Platform.h"

#include <QGuiApplication>
#include <QPixmap>

#include <utility>

QString CursorTable::fileName(int index) {
    static const char* const Names[Count] = {
        "hand",     "grab",     "pointer",      "down",         "handExtend",  "grabExtend", "handRotate", "grabRotate",
        "handMove", "grabMove", "handRelative", "grabRelative", "pointerPlus", "downPlus",   "handLink",   "grabLink",
    };
    if (index < 1 || index > Count) return {};
    return QStringLiteral("img/%1.ani").arg(QLatin1String(Names[index - 1]));
}

CursorTable::CursorTable(QObject* parent) : QObject(parent), m_cursors(Count + 1), m_qcursors(Count + 1) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const AnimatedCursor* c = cursor(m_current);
        // Returning without showFrame() leaves the timer stopped, which ends the animation.
        if (!c) return;
        if (m_pointerHere && !m_pointerHere()) return pauseAnimation();
        m_step = (m_step + 1) % c->stepCount();
        showFrame();
    });
}

CursorTable::~CursorTable() {
    // The override cursor belongs to the application object, so there is nothing to restore once
    // that is gone.
    if (qGuiApp) release();
}

void CursorTable::loadAll(const QString& exeDir) {
    for (int i = 1; i <= Count; ++i) load(i, exeDir + fileName(i));
}

bool CursorTable::load(int index, const QString& path) {
    if (index < 1 || index > Count) return false;
    m_cursors[index] = readAniCursorFile(path);
    // Kept parallel to the frames, since showFrame() looks up both lists by the same index; a
    // failed load leaves both empty.
    m_qcursors[index].clear();
    if (m_cursors[index]) {
        for (const CursorFrame& f : m_cursors[index]->frames)
            m_qcursors[index].append(QCursor(QPixmap::fromImage(f.image), f.hotSpot.x(), f.hotSpot.y()));
    }
    if (index == m_current && m_overriding) {
        // The cursor on screen was replaced; show the new one from its first step.
        m_step = 0;
        showFrame();
    }
    return m_cursors[index].has_value();
}

bool CursorTable::has(int index) const {
    return cursor(index) != nullptr;
}

const AnimatedCursor* CursorTable::cursor(int index) const {
    if (index < 1 || index > Count || !m_cursors[index]) return nullptr;
    return &*m_cursors[index];
}

void CursorTable::setAppCursor(int index) {
    // Called on every mouse move: the same cursor again must not restart its animation.
    if (index == m_current && m_overriding) {
        // After a pause the same step is shown again, which restarts its timer.
        if (std::exchange(m_paused, false)) showFrame();
        return;
    }
    m_paused = false;
    m_current = index;
    m_step = 0;
    showFrame();
}

void CursorTable::pauseAnimation() {
    m_timer.stop();
    m_paused = m_overriding;
}

void CursorTable::release() {
    m_timer.stop();
    if (m_overriding) QGuiApplication::restoreOverrideCursor();
    m_overriding = false;
    platform().cursorChanged();
}

void CursorTable::showFrame() {
    m_timer.stop();
    QCursor shown(m_current == Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
    const AnimatedCursor* c = cursor(m_current);
    if (c) {
        // Steps are not frames: with the sequence 0, 1, 2, 1, step 3 shows frame 1 again.
        shown = m_qcursors[m_current][c->sequence[m_step]];
        if (c->stepCount() > 1) m_timer.start(c->rateMs[m_step]);
    }
    // Later frames replace our entry on the override stack. Pushing one per frame would pile them
    // up, and the single restore in release() would only uncover the frame before.
    if (m_overriding) {
        QGuiApplication::changeOverrideCursor(shown);
    } else {
        QGuiApplication::setOverrideCursor(shown);
        m_overriding = true;
    }
    platform().cursorChanged();
}
