#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <utility>
#include <vector>

class QImage;
class QPainter;
class LayerStack;

// For each row of a buffer, the columns [first, second) that painting touched; none where first >= second.
using TouchedColumns = std::vector<std::pair<int, int>>;

// What a layer paints from: equal keys paint equal pixels in the same place, so a picture painted from the layer
// earlier can stand.
struct PaintKey {
    qint64 image = 0; // the picture's QImage::cacheKey()
    double transform[9] = {};
    quint32 settings = 0; // how the picture is drawn
    bool operator==(const PaintKey&) const = default;
};

// One layer of the compositor, owned by its stack.
class Layer {
public:
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // Called on every layer before a repaint, visible or not.
    virtual void prepareToPaint() {}
    // Paints through `painter`, open on a buffer whose pixel (0, 0) is image point `origin`. The painter's
    // state is the layer's to set.
    virtual void paint(QPainter& painter, QPoint origin) = 0;
    // Paints straight into `device` (premultiplied ARGB32, pixel (0, 0) at image point `origin`), unclipped,
    // where the layer can do without a painter, and widens `touched` (if given, a row each) by the columns it
    // painted on; false, with nothing painted, where it cannot.
    virtual bool paintInto(QImage& /*device*/, QPoint /*origin*/, TouchedColumns* /*touched*/) { return false; }
    // The image rectangle the layer may touch.
    virtual QRect paintBounds() const = 0;
    // The columns [first, second) the layer may touch within image rows [top, bottom); none when first >= second.
    virtual std::pair<int, int> rowExtent(int top, int bottom) const;
    virtual bool hitTest(int x, int y) const = 0;
    // None for a layer that cannot tell: whatever it lies in is painted afresh every time.
    virtual std::optional<PaintKey> paintKey() const { return std::nullopt; }

    // Layers that fill whatever is painted (a backdrop, a veil) do not decide how much is painted.
    bool coversPaintArea() const { return m_coversPaintArea; }
    void setCoversPaintArea(bool on) { m_coversPaintArea = on; }

    // Tells the stack that its picture is out of date (only a visible layer's change matters).
    void changed();

protected:
    Layer() = default;

private:
    friend class LayerStack;
    LayerStack* m_stack = nullptr;
    bool m_visible = true;
    bool m_coversPaintArea = false;
};
