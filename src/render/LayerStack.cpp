/*
 * Empties the stack, destroying its layers, so references from add() dangle.
 */
#include "LayerStack.h"

void LayerStack::clear() {
    m_layers.clear();
    markDirty();
}
