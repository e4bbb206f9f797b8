/*
 * Sizes, fills and copies the pixels of a picture held in one QImage. Sizing and assigning turn an
 * oversized picture into a null image, which isEmpty() reports; fills and copies clip to the
 * current size and do nothing on an empty one.
 */
#include "Bitmap.h"

#include "formats/Dib.h"

#include <algorithm>
#include <cstring>

void Bitmap::setSize(int width, int height) {
    // Worked out before resizing replaces the image: a picture already of this size and format
    // keeps its pixels.
    const bool fresh = !m_image.isNull() && m_image.size() == QSize(width, height) && m_image.format() == m_format;
    setSizeUnset(width, height);
    if (!fresh && !m_image.isNull()) m_image.fill(0u);
}

void Bitmap::setSizeUnset(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Multiplied in 64 bits: 65536 x 65536 would overflow an int.
    if (qint64(width) * height > MaxImagePixels) width = height = 0;
    if (m_image.width() == width && m_image.height() == height && !m_image.isNull() && m_image.format() == m_format)
        return;
    m_image = (width > 0 && height > 0) ? QImage(width, height, m_format) : QImage();
}

void Bitmap::clear(quint32 argb) {
    if (!m_image.isNull()) m_image.fill(argb);
}

void Bitmap::fillRect(int left, int top, int right, int bottom, quint32 argb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width());
    bottom = std::min(bottom, height());
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) std::fill(scanLine(y) + left, scanLine(y) + right, argb);
}

void Bitmap::draw(int x, int y, const Bitmap& src) {
    const QRect r = QRect(x, y, src.width(), src.height()).intersected(rect());
    if (r.isEmpty()) return;
    // With x = -3, r.left() is 0 and each row is copied from source column 3.
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::memcpy(scanLine(row) + r.left(), src.scanLine(row - y) + (r.left() - x), size_t(r.width()) * 4);
}

void Bitmap::assign(const QImage& image) {
    if (qint64(image.width()) * image.height() > MaxImagePixels)
        m_image = QImage();
    else
        m_image = image.convertToFormat(m_format);
}
