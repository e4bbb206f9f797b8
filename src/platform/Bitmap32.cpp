/*
 * Changes the pixels of a 32-bit image, clipping each operation to the bitmap so that row pointers
 * stay in range. Each operation that gets past its early returns ends in Changed(), once per call
 * and not per row.
 */
#include "Bitmap32.h"

#include <algorithm>
#include <cstring>

void TBitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Multiplied in 64 bits: 100000 x 100000 would overflow an int and could slip under the limit.
    if (qint64(width) * height > MaxPixels) width = height = 0;
    // The same size again keeps the pixels and notifies nobody; a new size starts zeroed.
    if (m_image.width() == width && m_image.height() == height && !m_image.isNull() && m_image.format() == m_format)
        return;
    m_image = (width > 0 && height > 0) ? QImage(width, height, m_format) : QImage();
    if (!m_image.isNull()) m_image.fill(0u);
    Changed();
}

void TBitmap32::Clear(quint32 argb) {
    if (!m_image.isNull()) m_image.fill(argb);
    Changed();
}

void TBitmap32::FillRect(int left, int top, int right, int bottom, quint32 argb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width());
    bottom = std::min(bottom, Height());
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) std::fill(ScanLine(y) + left, ScanLine(y) + right, argb);
    Changed();
}

void TBitmap32::Draw(int x, int y, const TBitmap32& src) {
    const QRect r = QRect(x, y, src.Width(), src.Height()).intersected(BoundsRect());
    if (r.isEmpty()) return;
    // With x = -3, r.left() is 0 and each row is read from source column 3.
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::memcpy(ScanLine(row) + r.left(), src.ScanLine(row - y) + (r.left() - x), size_t(r.width()) * 4);
    Changed();
}

void TBitmap32::Assign(const QImage& image) {
    if (qint64(image.width()) * image.height() > MaxPixels)
        m_image = QImage();
    else
        m_image = image.convertToFormat(m_format);
    Changed();
}
