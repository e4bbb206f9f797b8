/*
 * Keeps layers and their collection in step: a layer enters the list when built and leaves it when
 * deleted, and what alters the visible picture is reported to the owning image.
 */
#include "CustomLayer.h"

#include "Image32.h"

#include <algorithm>

TCustomLayer::TCustomLayer(TLayerCollection* collection) : m_collection(collection) {
    if (m_collection) m_collection->m_items.push_back(this);
}

TCustomLayer::~TCustomLayer() {
    if (m_collection && !m_collection->m_clearing) {
        auto& items = m_collection->m_items;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
        if (m_visible && m_collection->Owner()) m_collection->Owner()->Changed();
    }
}

void TCustomLayer::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    // Told directly, because Changed() stays silent for a layer that has just been hidden.
    if (m_collection && m_collection->Owner()) m_collection->Owner()->Changed();
}

void TCustomLayer::Changed() {
    if (m_visible && m_collection && m_collection->Owner()) m_collection->Owner()->Changed();
}

TLayerCollection::~TLayerCollection() { Clear(); }

void TLayerCollection::Clear() {
    // Stops the destructors from erasing entries of m_items while the loop walks it.
    m_clearing = true;
    for (TCustomLayer* l : m_items) delete l;
    m_items.clear();
    m_clearing = false;
    if (m_owner) m_owner->Changed();
}
