#pragma once

#include <QByteArray>
#include <QtGlobal>

// Little-endian fields of the Windows file formats the program reads and writes (BMP, CUR, ANI).
namespace le {

inline quint16 u16(const void* at) {
    const auto* p = static_cast<const uchar*>(at);
    return quint16(p[0] | (p[1] << 8));
}
inline quint32 u32(const void* at) {
    const auto* p = static_cast<const uchar*>(at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline qint32 s32(const void* at) {
    return qint32(u32(at));
}

inline void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace le
