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
