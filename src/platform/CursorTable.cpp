#include "CursorTable.h"

#include <QGuiApplication>

QString CursorTable::fileName(int) { return {}; }
CursorTable::CursorTable(QObject* parent) : QObject(parent) {}
CursorTable::~CursorTable() = default;
void CursorTable::loadAll(const QString&) {}
bool CursorTable::load(int, const QString&) { return false; }
bool CursorTable::has(int) const { return false; }
const AnimatedCursor* CursorTable::cursor(int) const { return nullptr; }
void CursorTable::setAppCursor(int index) { m_current = index; }
void CursorTable::release() {}
void CursorTable::showFrame() {}
