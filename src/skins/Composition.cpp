// The selected skin as the instrument's layer set.
#include "shell/TfrmMain.h"

#include "platform/Dib.h"
#include "platform/Platform.h"
#include "skins/BmpRegionUtils.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Fonts are given by their cell height in pixels; Qt sizes them by the em, so scale to fit the height.
QFont readoutFont(const TTarvelSkin& skin) {
    QFont f(skin.FontFace);
    // The limits keep the pixel size positive and the square below within an int.
    const int height = std::clamp(skin.FontSize, 1, 400);
    f.setPixelSize(height);
    f.setBold(skin.FontBold);
    f.setItalic(skin.FontItalic);
    f.setStyleStrategy(QFont::PreferAntialias);
    const int cell = QFontMetrics(f).height();
    // A font set to 20 pixels whose cell measures 24 is set to 400 / 24, that is 16, so that its
    // cell comes close to 20.
    if (cell > height) f.setPixelSize(std::max(1, height * height / cell));
    return f;
}

} // namespace

// The pointer comes by reference, so the caller's own pointer is cleared. Deleting null does
// nothing, so layers that were not built may be passed.
void TfrmMain::FreeLayer(TRotLayer*& Layer) {
    delete Layer;
    Layer = nullptr;
}

void TfrmMain::BuildSkinCatalogue() {
    // The folder names are joined to ExeDir without a separator, so ExeDir has to end in one.
    Skins = std::make_unique<TSkinList>(ExeDir + QStringLiteral("skins"), Options->skinPath,
                                        ExeDir + QStringLiteral("default/default.ini"));
}

// Skin rectangles are in image coordinates, so the base's left edge is taken off before the base's
// place is added. With BaseX 300, base left 10 and button left 50 the result is 340; on slide A
// with MeasurementA 25.5 it is 365.5.
float TfrmMain::ButtonX(const TRectPlus& Rect, int Slot) const {
    const TTarvelSkin* skin = Skins ? Skins->Skin.get() : nullptr;
    const qint64 left = qint64(Rect.GetSlot(Slot).Left) + State.BaseX - (skin ? skin->BaseRect.Left : 0);
    if (Rect.OnSlideA()) return float(double(left) + double(State.MeasurementA));
    if (Rect.OnSlideB()) return float(double(left) + double(State.MeasurementB));
    return float(left);
}

// The measurements do not enter here: a button on a slide moves with it along x only.
float TfrmMain::ButtonY(const TRectPlus& Rect, int Slot) const {
    const TTarvelSkin* skin = Skins ? Skins->Skin.get() : nullptr;
    return float(qint64(Rect.GetSlot(Slot).Top) + State.BaseY - (skin ? skin->BaseRect.Top : 0));
}

void TfrmMain::BuildButton(const TRectPlus& Rect, const TBitmap32& Picture, TMount Mount, TRotLayer*& NormalLayer,
                           TRotLayer*& DownLayer, TRotLayer*& OverLayer) {
    // Called for each mount in turn, so a button is built only in the pass of its own mount; in
    // the others its layer pointers are left alone.
    if (Rect.Mount != Mount || Rect.GetSlot(Layout).IsAllZero()) return;
    const bool linear = !Rect.OnBase() && !Options->LowQuality;
    const auto make = [&](int slot, bool visible) {
        auto* l = new TRotLayer(&Src.Layers);
        CutOut(Rect.GetSlot(slot), Picture, l->Bitmap);
        l->Bitmap.DrawMode = TDrawMode::dmBlend;
        l->Bitmap.ResamplerFilter = linear ? TResamplerFilter::Linear : TResamplerFilter::Nearest;
        l->OpaqueHitsOnly = true;
        l->SetVisible(visible);
        return l;
    };
    NormalLayer = make(Normal, true);
    DownLayer = make(Down, false);
    OverLayer = make(Over, false);
}

// Needs a loaded skin, as it is read without a check; ApplySkin calls this only after its own
// test.
void TfrmMain::BuildButtonLayers(const TBitmap32& Picture, TMount Mount) {
    const TTarvelSkin& skin = *Skins->Skin;
    for (int b = 0; b < TTarvelSkin::ButtonCount; ++b)
        BuildButton(skin.Button(b), Picture, Mount, ButtonLayers[b][lkNormal], ButtonLayers[b][lkDown],
                    ButtonLayers[b][lkOver]);
}

// Rebuilds everything from the selected skin: frees the old layers, reads the image, keys out the
// transparent colour, then cuts each layer's picture from the result. The colour cycling below
// also runs through here, so a colour change is a full rebuild.
void TfrmMain::ApplySkin() {
    FreeLayer(BackdropLayer);
    FreeLayer(BaseLayer);
    FreeLayer(SlideALayer);
    FreeLayer(ColorBarALayer);
    FreeLayer(SlideBLayer);
    FreeLayer(ColorBarBLayer);
    FreeLayer(ReadoutLayer);
    for (auto& button : ButtonLayers)
        for (TRotLayer*& l : button) FreeLayer(l);

    // Has to be matched by EndUpdate on both ways out, the early return included.
    Src.BeginUpdate();
    Src.Layers.Clear();
    InactiveOverlayLayer = nullptr;
    m_readoutDrawn.clear();

    TTarvelSkin* skin = Skins ? Skins->Skin.get() : nullptr;
    // Two copies of the same image are needed because the buttons have a bleed colour of their
    // own.
    TBitmap32 picture, buttonPicture;
    if (skin) {
        if (auto img = readBmpFile(skin->Image)) {
            picture.Assign(*img);
            buttonPicture.Assign(*img);
        }
    }
    if (!skin || picture.Empty()) {
        // Nothing to show: a window nobody can see must not stay behind.
        Src.EndUpdate();
        platform().messageBox(QStringLiteral("There is an unrecoverable problem with the skin \"") +
                                  (skin ? skin->Name : QString()) +
                                  QStringLiteral("\".\r\n\r\nPlease remove this skin to fix this error."),
                              QStringLiteral("Tarvel"), MessageIcon::Error);
        platform().requestQuit();
        return;
    }

    Src.Color = TTarvelSkin::ColorToPixel(skin->GetTransColor());
    const quint32 trans = TTarvelSkin::ColorToPixel(skin->GetTransColor());
    const quint32 bleed = TTarvelSkin::ColorToPixel(skin->GetBleedColor());

    if (Options->SmoothEdges) {
        BackdropLayer = new TRotLayer(&Src.Layers);
        BackdropLayer->CoversPaintArea = true;
        BackdropLayer->Bitmap.DrawMode = TDrawMode::dmOpaque;
        // What was remembered belongs to another look; the desktop is taken afresh with the instrument hidden.
        EdgeBackdrop = WindowPicture{};
        // Before the first frame there is nothing to hide, and the backdrop is left empty here.
        if (FramesRendered > 0) {
            // Hide the instrument and give the desktop a moment to redraw behind it.
            m_shape = Region();
            platform().setWindowShape(this, m_shape);
            platform().sleep(20);
            CaptureBackdrop(State.FrameBounds.toQRect());
        }
    }

    // Must come before the CutOut calls below, since the layers get copies of these pixels and
    // later keying would not reach them.
    KeyColorToTransparent(picture, trans, bleed);
    KeyColorToTransparent(buttonPicture, trans, TTarvelSkin::ColorToPixel(skin->GetButtonBleedColor()));

    BaseLayer = new TRotLayer(&Src.Layers);
    BaseLayer->Bitmap.DrawMode = TDrawMode::dmBlend;
    CutOut(skin->BaseRect, picture, BaseLayer->Bitmap);
    BaseLayer->OpaqueHitsOnly = true;
    // The layer's bitmap starts at the corner of BaseRect, so the centre is made relative to it:
    // centre 120 with left edge 20 gives 100.
    BaseLayer->Pivot = QPointF(skin->BaseCenter.X - skin->BaseRect.Left, skin->BaseCenter.Y - skin->BaseRect.Top);

    BuildButtonLayers(buttonPicture, TMount::Base);

    const TRect size = skin->SizeRect.GetSlot(Layout);
    // A skin without a read-out rectangle gets no read-out layer, and ReadoutLayer stays null from
    // the freeing above.
    if (!size.IsAllZero()) {
        ReadoutLayer = new TRotLayer(&Src.Layers);
        ReadoutLayer->Bitmap.SetSize(size.Width(), size.Height());
        ReadoutLayer->Bitmap.DrawMode = TDrawMode::dmBlend;
        ReadoutLayer->Bitmap.ResamplerFilter =
            Options->LowQuality ? TResamplerFilter::Nearest : TResamplerFilter::Linear;
        ReadoutLayer->OpaqueHitsOnly = true;
        ReadoutLayer->Bitmap.Font = readoutFont(*skin);
        ReadoutLayer->Bitmap.FontColor = TTarvelSkin::ColorToPixel(skin->GetFontColor());
    }

    // Both slides are cut from the same SlideRect, each into a bitmap of its own.
    const auto makeSlide = [&] {
        auto* l = new TRotLayer(&Src.Layers);
        CutOut(skin->SlideRect, picture, l->Bitmap);
        l->Bitmap.DrawMode = TDrawMode::dmBlend;
        l->Bitmap.ResamplerFilter = Options->HighQuality ? TResamplerFilter::Linear : TResamplerFilter::Nearest;
        l->OpaqueHitsOnly = true;
        return l;
    };
    const auto makeBar = [&] {
        auto* l = new TRotLayer(&Src.Layers);
        l->Bitmap.DrawMode = TDrawMode::dmBlend;
        l->OpaqueHitsOnly = true;
        l->Bitmap.SetSize(State.MaxSlideLength, Options->ColorBars ? 3 : 5);
        l->Bitmap.ResamplerFilter = Options->SmoothEdges ? TResamplerFilter::Linear : TResamplerFilter::Nearest;
        return l;
    };

    SlideALayer = makeSlide();
    BuildButtonLayers(buttonPicture, TMount::SlideA);
    if (Options->ThinColorBars) {
        // The option overrides the skin's own index on each rebuild, so a newly loaded skin takes
        // on the colour chosen before.
        skin->SlideAColorIndex = Options->SelectedSlideAColor;
        ColorBarALayer = makeBar();
    }
    SlideBLayer = makeSlide();
    BuildButtonLayers(buttonPicture, TMount::SlideB);
    if (Options->ThinColorBars) {
        skin->SlideBColorIndex = Options->SelectedSlideBColor;
        ColorBarBLayer = makeBar();
    }

    InactiveOverlayLayer = new TRotLayer(&Src.Layers);
    InactiveOverlayLayer->CoversPaintArea = true;
    InactiveOverlayLayer->FillColor = 0x50808080u; // grey 128 at alpha 80
    InactiveOverlayLayer->Bitmap.DrawMode = TDrawMode::dmBlend;
    InactiveOverlayLayer->SetVisible(false);

    Src.EndUpdate();
    Src.Changed();
    // Reached only when the layers were built; the early return leaves both flags untouched.
    State.AxisAligned = false;
    State.RedrawPending = true;
}

// The skin steps to its next colour and the option takes over the new index before the rebuild.
// Without that copy, ApplySkin would put the old index back when thin colour bars are on.
void TfrmMain::CycleSlideAColor() {
    if (!Skins || !Skins->Skin) return;
    Skins->Skin->NextSlideAColor();
    Options->SelectedSlideAColor = Skins->Skin->SlideAColorIndex;
    ApplySkin();
}

void TfrmMain::CycleSlideBColor() {
    if (!Skins || !Skins->Skin) return;
    Skins->Skin->NextSlideBColor();
    Options->SelectedSlideBColor = Skins->Skin->SlideBColorIndex;
    ApplySkin();
}
