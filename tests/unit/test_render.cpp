/*
 * Builds a real controller from a temporary installation folder and checks how the instrument is
 * composed of layers and drawn. Rig writes the settings, the skin and its picture. make() then
 * starts the controller, after a test has had the chance to arrange the fake desktop. The
 * composition tests mostly inspect the layers as built, while the render tests change the state,
 * run a frame and read back the state, the saved options, the pixels and the window shape sent to
 * the fake platform. A frame corrects the state it draws from, so values read after it may differ
 * from those put in.
 */
#include "FakePlatform.h"
#include "Scratch.h"
#include "formats/Dib.h"
#include "platform/TrayIcon.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr quint32 Key = 0xffff00ffu;   // the default key colour, as a pixel
constexpr quint32 Bleed = 0xff7f7f7fu; // the default bleed colour
// Both differ from the key and bleed colours and from each other, so a pixel's colour tells where
// it came from.
constexpr quint32 BaseColour = 0xff3060a0u;
constexpr quint32 SlideColour = 0xffa06030u;

// The skin picture: base at (0, 0, 60, 60), slide at (0, 100, 220, 12), everything else the key colour.
QImage picture() {
    QImage img(400, 200, QImage::Format_ARGB32);
    img.fill(Key);
    QPainter p(&img);
    p.fillRect(0, 0, 60, 60, QColor::fromRgba(BaseColour));
    p.fillRect(0, 100, 220, 12, QColor::fromRgba(SlideColour));
    return img;
}

const QByteArray Horizontal = "[General]\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=default.bmp\r\n";
// After the test's own lines, which win because a key's first occurrence counts.
const QByteArray Geometry = "BaseRect=0, 0, 60, 60\r\nBaseCenter=30, 30\r\nSlideRect=0, 100, 220, 12\r\n"
                            "SlideCenter=10, 106\r\n";

// An installation folder with a Tarvel.ini and a default skin, and the main window made from it.
struct Rig {
    // Members are destroyed in reverse order, so the controller goes first, then its folder, and
    // the fake platform outlives both. Keep this order.
    ScopedFakePlatform fake;
    Scratch dir;
    std::unique_ptr<AppController> w;

    // The options end up in [Options] and skinLines in [Horizontal], so each line passed in must
    // end with a line break or it runs into the next. skinSections come last because they open
    // sections of their own.
    Rig(const QByteArray& options, const QByteArray& skinLines = {}, const QImage& image = picture(),
        const QByteArray& skinSections = {}) {
        dir.write("Tarvel.ini", "[Options]\r\nFirstTime=0\r\n" + options +
                                    "[Units1]\r\nName=Degrees\r\nPixelNum=1\r\nUnitNum=1\r\nDecimalNum=2\r\n");
        dir.write("default/default.ini", Horizontal + skinLines + Geometry + skinSections);
        dir.write("default/default.bmp", writeBmp(image, false));
    }
    // Separate from the constructor so a test can set up the fake desktop first.
    AppController& make() {
        w = std::make_unique<AppController>(dir.folder(), dir.path("Tarvel.ini"), false);
        w->start();
        // A start that reports a problem fails here, so a bad settings or skin line is not
        // mistaken for a drawing error later.
        EXPECT_TRUE(fake->messages.isEmpty()) << fake->messages.join("|").toStdString();
        return *w;
    }
    void frame() {
        w->state().needsFrame = true;
        w->onIdle();
    }
    // This refers to the fake's own entry, which the next frame can change; tests that compare
    // before and after take a copy.
    const Region& shape() { return fake->shapes[&w->window()]; }
    // The shown picture's pixel at window pixel (x, y), opaque ARGB.
    quint32 shown(int x, int y) const {
        const QRect r = w->window().frameRect();
        // A fatal assertion cannot be used in a function that returns a value, so a point outside
        // the frame is recorded as a failure and the function goes on.
        EXPECT_TRUE(r.contains(x, y)) << x << "," << y;
        return w->window().frame().pixel(x, y);
    }
};

// A region as its rectangles, so that a failing comparison reads well.
std::string rects(const Region& r) {
    std::string out;
    for (const QRect& q : r.rects())
        out += "(" + std::to_string(q.left()) + "," + std::to_string(q.top()) + " " + std::to_string(q.width()) + "x" +
               std::to_string(q.height()) + ")";
    return out;
}

QByteArray quality(int q) {
    return "Quality=" + QByteArray::number(q) + "\r\n";
}

// Channels are compared one by one, with the tolerance included. Subtracting whole pixels would
// mix them: 0x00ff and 0x0100 differ by 1 as numbers but by 255 in the lowest channel.
bool near(quint32 a, quint32 b, int tolerance = 1) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

// Base buttons Menu (written first) and Close, a button on each slide, a read-out on the base.
const QByteArray Buttons = "MenuRect=5, 5, 8, 8\r\nCloseRect=40, 5, 8, 8\r\nInARect=150, 102, 8, 8, 1\r\n"
                           "InBRect=180, 102, 8, 8, 2\r\n";
const QByteArray Readout = "SizeRect=10, 40, 40, 12\r\n";

} // namespace

// The expected list runs from the bottom layer to the top one. Close comes before Menu although
// the skin names Menu first, so the stacking does not follow the order of the skin's lines.
TEST(Composition, LayersStackBaseThenSlideAThenSlideBThenTheHiddenVeil) {
    struct Case {
        int quality;
        bool bars, readout;
    } cases[] = {{3, true, true}, {1, false, false}, {2, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        Rig rig(quality(c.quality) + "ThinColorBars=" + QByteArray::number(c.bars) + "\r\n",
                Buttons + (c.readout ? Readout : QByteArray()));
        AppController& w = rig.make();
        // A button takes three neighbouring layers, in the order Normal, Down, Over, even when the
        // skin has no separate pictures for them.
        const auto button = [&](ButtonId b, std::vector<Layer*>& out) {
            for (Look look : {Look::Normal, Look::Down, Look::Over}) {
                EXPECT_NE(w.scene().button(b, look), nullptr) << int(b) << " " << int(look);
                out.push_back(w.scene().button(b, look));
            }
        };
        EXPECT_EQ(w.scene().backdrop() != nullptr, c.quality == 3) << c.quality;
        EXPECT_EQ(w.scene().readout() != nullptr, c.readout) << c.quality;
        EXPECT_EQ(w.scene().colorBarA() != nullptr, c.bars) << c.quality;
        EXPECT_EQ(w.scene().colorBarB() != nullptr, c.bars) << c.quality;
        std::vector<Layer*> want;
        if (c.quality == 3) want.push_back(w.scene().backdrop());
        want.push_back(w.scene().base());
        button(ButtonId::Close, want);
        button(ButtonId::Menu, want);
        if (c.readout) want.push_back(w.scene().readout());
        want.push_back(w.scene().slideA());
        button(ButtonId::InA, want);
        if (c.bars) want.push_back(w.scene().colorBarA());
        want.push_back(w.scene().slideB());
        button(ButtonId::InB, want);
        if (c.bars) want.push_back(w.scene().colorBarB());
        want.push_back(w.scene().veil());

        std::vector<Layer*> got;
        for (int i = 0; i < w.scene().compositor().layers().count(); ++i)
            got.push_back(&w.scene().compositor().layers().at(i));
        // Comparing the pointer lists checks identity, order and number at once. With everything
        // on at quality 3 there are 20 layers; without backdrop, bars and read-out there are 16.
        EXPECT_EQ(got, want) << "quality " << c.quality << " bars " << c.bars << " read-out " << c.readout;
        ASSERT_NE(w.scene().veil(), nullptr);
        EXPECT_FALSE(w.scene().veil()->isVisible());
    }
}

// Smoothing comes in steps: slide buttons and read-out from quality 1, the slides from 2, the
// colour bars at 3. The base and its buttons stay at Nearest throughout.
TEST(Composition, FiltersFollowTheQuality) {
    constexpr auto N = Filter::Nearest, L = Filter::Linear;
    struct Case {
        int quality;
        Filter slide, slideButton, readout, bar;
    } cases[] = {{0, N, N, N, N}, {1, N, L, L, N}, {2, L, L, L, N}, {3, L, L, L, L}};
    for (const Case& c : cases) {
        Rig rig(quality(c.quality), Buttons + Readout);
        // No frame is run before the checks, since one with both slides at right angles would
        // switch the filters to Nearest.
        AppController& w = rig.make();
        // A missing layer gives a value that matches no expected filter, so the comparison fails
        // with its message instead of a null pointer being followed.
        const auto filter = [](RotatedLayer* l) { return l ? l->bitmap().filter : Filter(-1); };
        EXPECT_EQ(filter(w.scene().slideA()), c.slide) << c.quality;
        EXPECT_EQ(filter(w.scene().slideB()), c.slide) << c.quality;
        EXPECT_EQ(filter(w.scene().readout()), c.readout) << c.quality;
        EXPECT_EQ(filter(w.scene().colorBarA()), c.bar) << c.quality;
        EXPECT_EQ(filter(w.scene().colorBarB()), c.bar) << c.quality;
        EXPECT_EQ(filter(w.scene().base()), N) << c.quality;
        for (Look look : {Look::Normal, Look::Down, Look::Over}) {
            EXPECT_EQ(filter(w.scene().button(ButtonId::InA, look)), c.slideButton)
                << c.quality << " look " << int(look);
            EXPECT_EQ(filter(w.scene().button(ButtonId::InB, look)), c.slideButton)
                << c.quality << " look " << int(look);
            EXPECT_EQ(filter(w.scene().button(ButtonId::Close, look)), N) << c.quality << " look " << int(look);
        }
    }
}

// ColorBars picks the thickness, 1 for three pixels and 0 for five. Whether there are bars at all
// is up to ThinColorBars, which is left out here, so this also relies on bars being on by default.
TEST(Composition, ColourBarsAreThreeOrFivePixelsHigh) {
    for (bool thin : {true, false}) {
        Rig rig("ColorBars=" + QByteArray::number(thin) + "\r\n");
        AppController& w = rig.make();
        ASSERT_NE(w.scene().colorBarA(), nullptr);
        ASSERT_NE(w.scene().colorBarB(), nullptr);
        const int height = thin ? 3 : 5;
        EXPECT_EQ(w.scene().colorBarA()->bitmap().height(), height);
        rig.frame(); // a frame sizes the bars to the slides; the height stays
        EXPECT_EQ(w.scene().colorBarA()->bitmap().height(), height);
        EXPECT_EQ(w.scene().colorBarB()->bitmap().height(), height);
    }
}

TEST(Composition, ButtonLooksFallBackAndAButtonWithoutALayoutHasNoLayers) {
    // Every look's picture is an 8 x 8 block of its own colour in the bottom row of the skin picture.
    QImage img = picture();
    const quint32 colours[] = {0xff101010u, 0xff202020u, 0xff303030u, 0xff404040u, 0xff505050u,
                               0xff606060u, 0xff707070u, 0xff808080u, 0xff909090u, 0xffa0a0a0u};
    {
        // The inner block ends the painter before the image is handed on, as a QImage should not
        // be used elsewhere while it is being painted.
        QPainter p(&img);
        for (int k = 0; k < 10; ++k) p.fillRect(10 * k, 180, 8, 8, QColor::fromRgba(colours[k]));
    }
    const auto at = [](int k) { return QByteArray::number(10 * k) + ", 180, 8, 8\r\n"; };
    // Close: every look. Menu: no Down. MoveLeft: only Normal. MoveUp: only its place in the layout.
    const QByteArray layout =
        "CloseRect=" + at(0) + "MenuRect=" + at(1) + "MoveLeftRect=" + at(2) + "MoveUpRect=" + at(3);
    // FlipA gets a picture here but no place in the layout, which is the case that must produce no
    // layers.
    const QByteArray sections = "[HorizontalControls]\r\nCloseRect=" + at(4) + "MenuRect=" + at(5) +
                                "MoveLeftRect=" + at(6) + "FlipARect=" + at(9) +
                                "[HorizontalControlsOver]\r\nCloseRect=" + at(7) + "MenuRect=" + at(8) +
                                "[HorizontalControlsDown]\r\nCloseRect=" + at(9);
    Rig rig("", layout, img, sections);
    AppController& w = rig.make();
    // Menu has no Down picture and takes its Over picture, block 8, not its Normal one, block 5.
    // MoveLeft has neither and uses Normal for both. MoveUp has no control picture at all and
    // falls back to the block at its layout place.
    struct Case {
        ButtonId button;
        int normal, down, over; // indexes into colours
    } cases[] = {{ButtonId::Close, 4, 9, 7},
                 {ButtonId::Menu, 5, 8, 8},
                 {ButtonId::MoveLeft, 6, 6, 6},
                 {ButtonId::MoveUp, 3, 3, 3}};
    for (const Case& c : cases) {
        // The array is indexed by int(look), so its order relies on Normal, Down and Over being 0,
        // 1 and 2.
        const int want[3] = {c.normal, c.down, c.over};
        for (Look look : {Look::Normal, Look::Down, Look::Over}) {
            RotatedLayer* l = w.scene().button(c.button, look);
            ASSERT_NE(l, nullptr) << int(c.button) << " look " << int(look);
            ASSERT_EQ(l->bitmap().width(), 8);
            EXPECT_EQ(l->bitmap().pixel(3, 3), colours[want[int(look)]]) << int(c.button) << " look " << int(look);
        }
    }
    for (Look look : {Look::Normal, Look::Down, Look::Over})
        EXPECT_EQ(w.scene().button(ButtonId::FlipA, look), nullptr) << int(look);
}

TEST(Composition, PivotAndButtonPlacesComeFromTheLayout) {
    {
        Rig rig("", "BaseRect=100, 50, 60, 60\r\nBaseCenter=120, 80\r\n");
        AppController& w = rig.make();
        ASSERT_NE(w.scene().base(), nullptr);
        // The pivot is relative to the layer's own corner: 120 - 100 = 20 and 80 - 50 = 30.
        EXPECT_EQ(w.scene().base()->pivot(), QPointF(20, 30));
    }

    Rig plain("");
    AppController& p = plain.make();
    p.state().baseX = 200;
    p.state().lengthA = 150.5f;
    p.state().lengthB = 20.25f;
    // Base x 200 plus layout x 300 gives 500, and a button on a slide moves with that slide's
    // length: 500 + 150.5 = 650.5 and 500 + 20.25 = 520.25. No frame may run before this, because
    // it would round the lengths.
    struct Case {
        Mount mount;
        float x;
    } cases[] = {{Mount::SlideA, 650.5f}, {Mount::SlideB, 520.25f}, {Mount::Base, 500.f}};
    for (const Case& c : cases) {
        SkinElement r;
        r.rect(Slot::Layout) = Rect{300, 0, 308, 8};
        r.mount = c.mount;
        EXPECT_EQ(p.scene().buttonPosition(*p.skins().skin(), r, Slot::Layout, p.state()).x(), c.x) << int(c.mount);
    }
}

TEST(Composition, CyclingTheSlideAColourWrapsAndIsRemembered) {
    {
        Rig rig("SelectedSlideAColor=4\r\n");
        AppController& w = rig.make();
        EXPECT_EQ(w.skins().skin()->slideAColorIndex, 4);
        rig.frame();
        EXPECT_EQ(w.scene().colorBarA()->bitmap().pixel(100, 1), 0xffffffffu); // the fifth default colour: white
        w.cycleSlideColor(Slide::A);
        // There are five default colours, so stepping on from index 4 returns to 0. Both the skin
        // in use and the saved option must move.
        EXPECT_EQ(w.skins().skin()->slideAColorIndex, 0);
        EXPECT_EQ(w.options().slideAColor, 0);
        rig.frame();
        EXPECT_EQ(w.scene().colorBarA()->bitmap().pixel(100, 1), 0xffff0000u); // the first: red
    }

    // Without bars the saved choices are not taken over, and both indexes start at 0.
    Rig off("ThinColorBars=0\r\nSelectedSlideAColor=3\r\nSelectedSlideBColor=2\r\n");
    AppController& o = off.make();
    EXPECT_EQ(o.scene().colorBarA(), nullptr);
    EXPECT_EQ(o.scene().colorBarB(), nullptr);
    EXPECT_EQ(o.skins().skin()->slideAColorIndex, 0);
    EXPECT_EQ(o.skins().skin()->slideBColorIndex, 0);
    o.skins().skin()->slideAColorIndex = 1;
    // Applying the skin again keeps the index set on it just now and does not bring back the saved
    // 3 and 2.
    o.applySkin();
    EXPECT_EQ(o.skins().skin()->slideAColorIndex, 1);
    EXPECT_EQ(o.skins().skin()->slideBColorIndex, 0);
}

TEST(Render, LengthsAreLimitedThenRoundedAndStored) {
    Rig rig("");
    AppController& w = rig.make();
    const float max = float(w.state().maxSlideLength);
    ASSERT_GT(max, 300);
    struct Case {
        float in, out;
    } cases[] = {{-5, 0},   {0.5f, 0},     {0.999f, 0},     {1, 1},      {2.5f, 2},
                 {3.5f, 4}, {150.4f, 150}, {max + 10, max}, {1e9f, max}, {max - 0.5f, max - 1}};
    for (const Case& c : cases) {
        w.state().lengthA = c.in;
        w.state().lengthB = c.in;
        rig.frame();
        EXPECT_EQ(w.state().lengthA, c.out) << c.in;
        EXPECT_EQ(w.state().lengthB, c.out) << c.in;
        EXPECT_EQ(w.options().lengthA, c.out) << c.in;
        EXPECT_EQ(w.options().lengthB, c.out) << c.in;
    }
}

// Rounding does not wrap: 359.9996 becomes 360, not 0, and negative angles stay negative. The
// comparison allows for float error because most thousandths have no exact float value.
TEST(Render, AnglesAreRoundedToThousandthsAndStored) {
    Rig rig("");
    AppController& w = rig.make();
    struct Case {
        float a, b, wantA, wantB;
    } cases[] = {{12.34567f, 40.00049f, 12.346f, 40.0f},
                 {-3.0004f, 359.9996f, -3.0f, 360.0f},
                 {0.1234f, 7.9995001f, 0.123f, 8.0f}};
    for (const Case& c : cases) {
        w.state().angleA = c.a;
        w.state().angleB = c.b;
        rig.frame();
        EXPECT_FLOAT_EQ(w.state().angleA, c.wantA) << c.a;
        EXPECT_FLOAT_EQ(w.state().angleB, c.wantB) << c.b;
        EXPECT_FLOAT_EQ(w.options().angleA, c.wantA) << c.a;
        EXPECT_FLOAT_EQ(w.options().angleB, c.wantB) << c.b;
    }
}

TEST(Render, RightAnglesDrawNearestAndOtherAnglesRestoreEachLayersFilter) {
    Rig rig(quality(3) + "ThinColorBars=1\r\n", Buttons + Readout);
    AppController& w = rig.make();
    rig.frame();
    // Every layer that draws a picture, with the filter it was built with (the veil is one colour).
    std::vector<std::pair<AffineLayer*, Filter>> own;
    for (const auto& l : w.scene().compositor().layers())
        if (auto* picture = dynamic_cast<AffineLayer*>(l.get())) own.emplace_back(picture, picture->bitmap().filter);
    // Everything except the veil must have been collected; a layer missed here would go unchecked
    // below.
    ASSERT_EQ(own.size(), size_t(w.scene().compositor().layers().count() - 1));
    // If no layer had started out as Linear, switching to Nearest and back would prove nothing.
    ASSERT_NE(std::count_if(own.begin(), own.end(), [](const auto& o) { return o.second == Filter::Linear; }), 0);

    // Both slides must lie on a multiple of 90, whatever the number of turns, so 0 with 91 is not
    // aligned. 90.0004 counts because the frame first rounds it to 90. Aligned and other steps
    // alternate, so filters have to come back after being replaced.
    struct Step {
        float a, b;
        bool aligned;
    } steps[] = {{0, 180, true}, {-90, 450, true}, {0, 91, false}, {90.0004f, 270, true}, {90, 270.5f, false}};
    for (const Step& s : steps) {
        w.state().angleA = s.a;
        w.state().angleB = s.b;
        rig.frame();
        EXPECT_EQ(w.scene().isAxisAligned(), s.aligned) << s.a << " " << s.b;
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(own[i].first->bitmap().filter, s.aligned ? Filter::Nearest : own[i].second)
                << s.a << " " << s.b << " layer " << i;
    }
}

TEST(Render, ReadingGoesToTheReadoutTitleAndTip) {
    Rig rig("", Readout);
    AppController& w = rig.make();
    // The reading is B minus A brought into one turn: 10 - 350 = -340 gives 20, and 0 - 10 gives
    // 350. 12.34567 is shown with the unit's two decimals, while whole values carry none.
    struct Case {
        float a, b;
        const char* text;
    } cases[] = {{0, 10, "10"}, {350, 10, "20"}, {0, 12.34567f, "12.35"}, {10, 0, "350"}, {45, 45, "0"}};
    for (const Case& c : cases) {
        w.state().angleA = c.a;
        w.state().angleB = c.b;
        rig.frame();
        const QString title = QString("Tarvel ") + c.text + " Degrees";
        EXPECT_EQ(w.state().readoutText, c.text);
        EXPECT_EQ(w.window().windowTitle(), title);
        EXPECT_EQ(w.tray().tip().section('\n', 0, 0), title); // the related angles follow
    }

    // While a value is typed in, the read-out shows it; the title and the tip follow the slides.
    w.state().valueEntryActive = true;
    w.state().readoutText = "4";
    // Slide A is still at 45 from the last case, so 30 - 45 = -15 reads as 345.
    w.state().angleB = 30;
    rig.frame();
    EXPECT_EQ(w.state().readoutText, "4");
    EXPECT_EQ(w.window().windowTitle(), "Tarvel 345 Degrees");
    EXPECT_EQ(w.tray().tip().section('\n', 0, 0), "Tarvel 345 Degrees");
}

// Texts that differ only in their first character must look the same, and texts that differ only
// in their last must not. At 41 characters for a box 40 pixels wide, the start has to be cut off.
TEST(Render, AReadingTooLongForTheReadoutShowsItsEndAndAShortOneSitsInTheMiddle) {
    Rig rig("", Readout);
    AppController& w = rig.make();
    // Value entry stops the frame from replacing the test's text with the reading.
    w.state().valueEntryActive = true;
    const auto shown = [&](const QString& text) {
        w.state().readoutText = text;
        rig.frame();
        // A deep copy keeps this picture as it is when the next call draws the read-out again.
        return w.scene().readout()->bitmap().image().copy();
    };
    const QString ones(40, QLatin1Char('1'));
    EXPECT_EQ(shown("9" + ones), shown("8" + ones));
    EXPECT_NE(shown(ones + "9"), shown(ones + "8"));

    // The ink of a short reading leaves as much room on either side, to a pixel.
    const QImage image = shown("12");
    const quint32 background = image.pixel(0, 0);
    // These start crossed over, so a picture without any ink leaves left greater than right and
    // fails the assertion below.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right);
    // Moving the ink by one pixel takes one from one side and adds one to the other, so a
    // difference of 2 means one pixel off the middle.
    EXPECT_LE(std::abs(left - (image.width() - 1 - right)), 2) << left << " " << right << " of " << image.width();
}

TEST(Render, SkinWithoutReadoutStillTitlesTheReading) {
    Rig rig("");
    AppController& w = rig.make();
    EXPECT_EQ(w.scene().readout(), nullptr);
    // Only slide B is set; the expected 25 relies on slide A starting at 0.
    w.state().angleB = 25;
    rig.frame();
    EXPECT_EQ(w.window().windowTitle(), "Tarvel 25 Degrees");
    EXPECT_FALSE(rig.shape().isEmpty());
}

TEST(Render, ShapeIsExactlyTheInstrumentsPixels) {
    // A solid base with a see-through hole, a patch of the bleed colour (which is not see-through) and
    // slides with nothing on them.
    QImage img(400, 200, QImage::Format_ARGB32);
    img.fill(Key);
    {
        QPainter p(&img);
        p.fillRect(0, 0, 60, 60, QColor::fromRgba(BaseColour));
        p.fillRect(20, 20, 10, 10, QColor::fromRgba(Key));
        p.fillRect(50, 50, 5, 5, QColor::fromRgba(Bleed));
    }
    // Odd and even places are mixed at different qualities, so that rounding at half pixels cannot
    // shift or trim the shape unnoticed.
    struct Case {
        int quality, x, y;
    } cases[] = {{1, 200, 150}, {1, 201, 151}, {2, 333, 97}, {3, 200, 150}, {0, 201, 150}};
    for (const Case& c : cases) {
        Rig rig(quality(c.quality) + "ThinColorBars=0\r\nX=" + QByteArray::number(c.x) +
                    "\r\nY=" + QByteArray::number(c.y) + "\r\n",
                {}, img);
        AppController& w = rig.make();
        rig.frame();
        const int x = w.state().baseX, y = w.state().baseY;
        // The expected region is built from this place, so the instrument must not have been moved
        // from the saved one.
        ASSERT_EQ(QPoint(x, y), QPoint(c.x, c.y));
        // The base without its hole, in bands: the full width for 20 rows, then 20 pixels left and
        // 30 right of the hole for 10 rows, then the full width for the last 30.
        const Region want = Region::fromRects(
            {QRect(x, y, 60, 20), QRect(x, y + 20, 20, 10), QRect(x + 30, y + 20, 30, 10), QRect(x, y + 30, 60, 30)});
        EXPECT_EQ(rects(rig.shape()), rects(want)) << "quality " << c.quality << " at " << x << "," << y;
        EXPECT_EQ(rig.shown(x + 1, y + 1), BaseColour) << c.quality;
        EXPECT_EQ(rig.shown(x + 59, y + 59), BaseColour) << c.quality;
        EXPECT_EQ(rig.shown(x + 52, y + 52), Bleed) << c.quality;
    }
}

TEST(Render, BaseAloneKeepsItsLastColumnAndRowAtAnyPlace) {
    // Slides of length 0 turned left lie inside the base, so only the base decides the frame's box; half-way
    // rounding of its bounds must not cut off the last column or row at odd places.
    for (QPoint at : {QPoint(200, 150), QPoint(201, 151), QPoint(201, 150), QPoint(200, 151)}) {
        Rig rig("ThinColorBars=0\r\nX=" + QByteArray::number(at.x()) + "\r\nY=" + QByteArray::number(at.y()) +
                    "\r\nAngleA=180\r\nAngleB=180\r\nMeasurementA=0\r\nMeasurementB=0\r\n",
                "SlideRect=0, 100, 30, 12\r\n");
        AppController& w = rig.make();
        rig.frame();
        ASSERT_EQ(QPoint(w.state().baseX, w.state().baseY), at);
        EXPECT_EQ(rects(rig.shape()), rects(Region::fromRect(at.x(), at.y(), at.x() + 60, at.y() + 60)))
            << at.x() << "," << at.y();
    }
}

TEST(Render, HighQualityEdgesAreInTheShapeAndNeverShowTheKey) {
    QImage img = picture();
    {
        QPainter p(&img);
        p.fillRect(40, 40, 6, 6, QColor::fromRgba(Bleed));
    }
    // The slide picture with a see-through border, so that smooth turning blends its edges.
    Rig rig(quality(2) + "ThinColorBars=0\r\nAngleA=37\r\nAngleB=101.5\r\n",
            "SlideRect=0, 96, 224, 20\r\nSlideCenter=10, 106\r\n", img);
    AppController& w = rig.make();
    rig.frame();
    const Region& shape = rig.shape();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_TRUE(w.window().frameRect().contains(shape.boundingRect()));
    int edges = 0;
    for (int y = w.window().frameRect().top(); y <= w.window().frameRect().bottom(); ++y)
        for (int x = w.window().frameRect().left(); x <= w.window().frameRect().right(); ++x) {
            // Alpha is filled in so that the colours compare with the opaque constants; the test
            // for no pixel at all further down reads the raw value instead.
            const quint32 p = rig.shown(x, y) | 0xff000000u;
            if (shape.contains(x, y)) {
                ASSERT_NE(p, Key) << x << "," << y;
                // A pixel in the shape that has none of the three flat colours must be a blend, so
                // it counts as a smoothed edge.
                if (p != BaseColour && p != SlideColour && p != Bleed) ++edges;
            } else if (w.window().frame().pixel(x, y) != 0) {
                // Nothing lies there: only the bleed colour, no half-covered pixel left out of the shape. (Far
                // from every layer the picture has no pixels at all.)
                ASSERT_EQ(p, Bleed) << x << "," << y;
            }
        }
    EXPECT_GT(edges, 100); // turned slides drawn smoothly have blended edges
    // The patch on the base has the same colour as the empty surroundings, so the shape cannot be
    // worked out from colour alone: these 36 pixels must be inside.
    for (int y = 40; y < 46; ++y)
        for (int x = 40; x < 46; ++x)
            EXPECT_TRUE(shape.contains(w.state().baseX + x, w.state().baseY + y)) << x << "," << y;
}

TEST(Render, InstrumentOffTheDesktopComesBackToThePrimaryScreenAtOnce) {
    // Far off, and just off: every pixel outside the desktop though the bounds' extra pixel on each side still
    // touches it. The slides point away from the desktop.
    struct Case {
        int x, y;
        float angle;
    } cases[] = {{5200, 150, 0}, {-4800, 150, 180}, {200, 5150, 90}, {200, -4850, 270},
                 {2880, 300, 0}, {-61, 300, 180},   {300, 1080, 90}, {300, -61, 270}};
    for (const Case& c : cases) {
        Rig rig("");
        rig.fake->desktop = QRect(0, 0, 2880, 1080);
        rig.fake->monitorList = {QRect(0, 0, 1600, 900), QRect(1600, 0, 1280, 1080)};
        AppController& w = rig.make();
        w.state().angleA = c.angle;
        w.state().angleB = c.angle;
        w.state().lengthA = 300;
        w.state().lengthB = 400;
        w.state().baseX = c.x;
        w.state().baseY = c.y;
        // One idle pass: nothing else may be needed to show it again, for a window that shows nothing gets no
        // pointer input that would ask for another.
        rig.frame();
        // The first monitor in the list is the primary one: its middle is (800, 450), and 150 less
        // each way gives (650, 300). Angles and lengths return to their starting values too, so
        // long or turned slides cannot keep the instrument out of sight.
        EXPECT_EQ(w.state().baseX, 650) << c.x << "," << c.y;
        EXPECT_EQ(w.state().baseY, 300) << c.x << "," << c.y;
        EXPECT_EQ(w.state().angleA, 0);
        EXPECT_EQ(w.state().angleB, 10);
        EXPECT_EQ(w.state().lengthA, 200);
        EXPECT_EQ(w.state().lengthB, 200);
        // The correction must be drawn in this same pass and not left as a request for the next.
        EXPECT_FALSE(w.state().needsFrame);
        EXPECT_TRUE(rig.shape().contains(650 + 30, 300 + 30)) << c.x << "," << c.y;
        EXPECT_EQ(w.options().x, 650);
        EXPECT_EQ(w.options().y, 300);
    }
}

TEST(Render, AMonitorGoneOrAPlaceNoMonitorShowsBringsTheInstrumentBack) {
    Rig rig("");
    rig.fake->desktop = QRect(0, 0, 3840, 1080);
    rig.fake->monitorList = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    AppController& w = rig.make();
    w.state().baseX = 2400;
    rig.frame();
    EXPECT_EQ(w.state().baseX, 2400); // on the second monitor
    // The second monitor goes: the window follows at once, and the next frame brings the instrument back.
    rig.fake->desktop = QRect(0, 0, 1920, 1080);
    rig.fake->monitorList = {QRect(0, 0, 1920, 1080)};
    ASSERT_TRUE(rig.fake->screensChanged);
    rig.fake->screensChanged();
    EXPECT_EQ(w.window().geometry().size(), QSize(1920, 1080));
    EXPECT_TRUE(w.state().needsFrame);
    // onIdle() is called directly because rig.frame() would set the flag itself and hide a screen
    // change that failed to ask for a frame.
    w.onIdle();
    EXPECT_EQ(w.state().baseX, 1920 / 2 - 150);
    EXPECT_TRUE(rig.shape().contains(1920 / 2 - 150 + 30, 1080 / 2 - 150 + 30));

    // Within the desktop's box but below the smaller of two monitors, where nothing is shown.
    Rig gap("");
    gap.fake->desktop = QRect(0, 0, 2880, 1080);
    // The primary monitor is listed first although it lies to the right, so the expected middle
    // starts from x 1280 and not from 0.
    gap.fake->monitorList = {QRect(1280, 0, 1600, 900), QRect(0, 0, 1280, 1080)};
    AppController& g = gap.make();
    g.state().baseX = 1500;
    g.state().baseY = 950;
    // At 90 degrees the slides point down, so they do not reach up into the monitor above.
    g.state().angleA = g.state().angleB = 90;
    gap.frame();
    EXPECT_EQ(QPoint(g.state().baseX, g.state().baseY), QPoint(1280 + 800 - 150, 450 - 150)); // the primary's middle
}

TEST(Render, ColourBarsAreDrawnOnlyWhenSwitchedOn) {
    struct Case {
        bool shown, thin;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        // Both slides get a single pure green that occurs nowhere else in the skin, so counting
        // green pixels counts bar pixels.
        Rig rig("ThinColorBars=" + QByteArray::number(c.shown) + "\r\nColorBars=" + QByteArray::number(c.thin) + "\r\n",
                {}, picture(), "[Main]\r\nSlideAColors=00ff00\r\nSlideBColors=00ff00\r\n");
        AppController& w = rig.make();
        rig.frame();
        int green = 0;
        const QImage shown = w.window().frame().toImage(w.window().frameRect());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) green += (shown.pixel(x, y) & 0xffffffu) == 0x00ff00u;
        if (c.shown)
            EXPECT_GT(green, 200) << "thin " << c.thin;
        else
            EXPECT_EQ(green, 0) << "thin " << c.thin;
    }
}

TEST(Render, AnotherWindowInFrontVeilsThePicture) {
    Rig rig("");
    rig.fake->foreground = false;
    AppController& w = rig.make();
    rig.frame();
    const int x = w.state().baseX + 5, y = w.state().baseY + 5;
    const Region shape = rig.shape();
    // The veil mixes in grey 128 with weight 80 of 255, and the added 127 rounds to the nearest
    // value: 48 becomes (48 * 175 + 10240 + 127) / 255 = 73. The check allows one step per channel
    // for a different rounding.
    const auto veil = [](int c) { return (c * (255 - 80) + 128 * 80 + 127) / 255; };
    const quint32 veiled = 0xff000000u | quint32(veil(0x30)) << 16 | quint32(veil(0x60)) << 8 | quint32(veil(0xa0));
    EXPECT_TRUE(near(rig.shown(x, y), veiled)) << std::hex << rig.shown(x, y);

    rig.fake->foreground = true;
    w.onIdle(); // nothing else pending: becoming the active window is enough for a frame
    EXPECT_EQ(rig.shown(x, y), BaseColour);
    // The veil may change colours only; the window shape must stay the same with and without it.
    EXPECT_EQ(rig.shape(), shape);

    rig.fake->foreground = false;
    w.onIdle();
    EXPECT_TRUE(near(rig.shown(x, y), veiled)) << std::hex << rig.shown(x, y);
    EXPECT_EQ(rig.shape(), shape);
}

TEST(Render, IdlePassWithNothingPendingDrawsNothing) {
    Rig rig("");
    AppController& w = rig.make();
    rig.frame();
    const Region shape = rig.shape();
    // The counter also catches the same shape being sent again, which comparing the shapes would
    // miss.
    const int sent = rig.fake->shapesSent;
    const QRect visible = w.window().frameRect();
    w.state().baseX += 40; // moved without asking for a frame
    w.onIdle();
    EXPECT_EQ(rig.fake->shapesSent, sent);
    EXPECT_EQ(rig.shape(), shape);
    EXPECT_EQ(w.window().frameRect(), visible);
}
