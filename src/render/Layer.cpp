/*
 * Tells the owning stack which picture area a layer's changes outdate, and derives default column
 * extents from its bounds.
 */
#include "Layer.h"

#include "LayerStack.h"

void Layer::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    if (m_stack) m_stack->markDirty(paintBounds());
}

void Layer::changed() {
    if (m_visible && m_stack) m_stack->markDirty();
}

std::pair<int, int> Layer::rowExtent(int top, int bottom) const {
    const QRect b = paintBounds();
    if (b.isEmpty() || b.bottom() < top || b.top() >= bottom) return {0, 0};
    // QRect::right() is inclusive, so columns 10 to 19 give {10, 20}.
    return {b.left(), b.right() + 1};
}
