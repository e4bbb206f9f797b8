#pragma once

#include <QRect>

#include <memory>
#include <utility>
#include <vector>

#include "Layer.h"

// The layers of a picture in painting order, bottom first. Owns them; remembers whether the picture painted
// from them is still up to date.
class LayerStack {
public:
    // Makes a layer on top of the others and hands out a reference that lives as long as the stack keeps it.
    template <class L, class... Args> L& add(Args&&... args) {
        auto layer = std::make_unique<L>(std::forward<Args>(args)...);
        L& ref = *layer;
        layer->m_stack = this;
        m_layers.push_back(std::move(layer));
        markDirty();
        return ref;
    }
    void clear();

    int count() const { return int(m_layers.size()); }
    Layer& at(int i) const { return *m_layers[size_t(i)]; }
    auto begin() const { return m_layers.begin(); }
    auto end() const { return m_layers.end(); }

    // Whether the picture painted from the layers is out of date: everywhere, or only in dirtyArea() when only
    // layers came or went from view (a button's look).
    bool isDirty() const { return m_dirtyAll || !m_dirtyArea.isEmpty(); }
    bool isDirtyEverywhere() const { return m_dirtyAll; }
    QRect dirtyArea() const { return m_dirtyArea; }
    void markDirty() { m_dirtyAll = true; }
    void markDirty(const QRect& area) { m_dirtyArea = m_dirtyArea.united(area); }
    void markClean() {
        m_dirtyAll = false;
        m_dirtyArea = QRect();
    }

private:
    std::vector<std::unique_ptr<Layer>> m_layers;
    bool m_dirtyAll = true;
    QRect m_dirtyArea;
};
