#pragma once

#include <QRect>

#include <vector>

class QPainter;
class TBitmap32;
class TImage32;
class TLayerCollection;

// One layer of the compositor. A new layer goes on top of its collection; deleting it takes it out.
class TCustomLayer {
public:
    explicit TCustomLayer(TLayerCollection* collection);
    virtual ~TCustomLayer();
    TCustomLayer(const TCustomLayer&) = delete;
    TCustomLayer& operator=(const TCustomLayer&) = delete;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // Called on every layer before a repaint, visible or not.
    virtual void PrepareToPaint() {}
    // Paints through `painter`, open on a buffer whose pixel (0, 0) is image point `origin`. The painter's
    // state is the layer's to set.
    virtual void Paint(QPainter& painter, QPoint origin) = 0;
    // The image rectangle the layer may touch.
    virtual QRect PaintBounds() const = 0;
    virtual bool HitTest(int x, int y) const = 0;
    // Layers that fill whatever is painted (a backdrop, a veil) do not decide how much is painted.
    bool CoversPaintArea = false;

    // Asks the image to repaint (only a visible layer's change matters).
    void Changed();
    TLayerCollection* LayerCollection() const { return m_collection; }

private:
    TLayerCollection* m_collection;
    bool m_visible = true;
    friend class TLayerCollection;
};

// The layers of an image in painting order, bottom first. Owns them.
class TLayerCollection {
public:
    explicit TLayerCollection(TImage32* owner) : m_owner(owner) {}
    ~TLayerCollection();
    int Count() const { return int(m_items.size()); }
    TCustomLayer* Items(int i) const { return m_items[size_t(i)]; }
    void Clear();
    TImage32* Owner() const { return m_owner; }

private:
    friend class TCustomLayer;
    TImage32* m_owner;
    std::vector<TCustomLayer*> m_items;
    bool m_clearing = false;
};
