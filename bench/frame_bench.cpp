// Frame costs of the real instrument window on the X display it is started on, each beside the floor: a plain
// copy of the bytes of the instrument's box.
#include "input/PointerController.h"
#include "platform/Platform.h"
#include "render/EdgeDetector.h"
#include "render/PixelOps.h"
#include "ui/AppController.h"
#include "ui/InstrumentWindow.h"
#include "ui/LoupeController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

AppController* g_app = nullptr;

// Waits until the X server has done everything asked of it, so a frame is measured all the way to the screen.
void syncX() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// What the event loop does after an idle pass: the X server done, and the exposures it caused answered.
void settle() {
    syncX();
    QCoreApplication::processEvents();
    syncX();
}

void render(AppController& app) {
    app.state().needsFrame = true;
    app.onIdle();
    settle();
}

qint64 boxPixels(const AppController& app) {
    return qint64(app.renderer().box().width()) * app.renderer().box().height();
}

void setLengths(AppController& app, float length) {
    app.state().lengthA = length;
    app.state().lengthB = length * 0.8f;
    app.state().angleA = 20;
    app.state().angleB = 75;
    render(app);
}

void frameWhileTurning(benchmark::State& state, float length) {
    AppController& w = *g_app;
    setLengths(w, length);
    // Back and forth over the same ten degrees, so that every run measures the same frames however long it is.
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 28;
        w.state().angleA = 20 + 0.7f * float(step < 14 ? step : 28 - step);
        render(w);
    }
    state.counters["box_px"] = double(boxPixels(w));
    state.counters["rects"] = double(w.renderer().outline().rectCount());
}

void floorCopy(benchmark::State& state, float length) {
    AppController& w = *g_app;
    setLengths(w, length);
    const size_t bytes = size_t(boxPixels(w)) * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["box_px"] = double(boxPixels(w));
}

void BM_Frame_SlideTurning(benchmark::State& s) {
    frameWhileTurning(s, 200);
}
void BM_Floor_SlideTurning(benchmark::State& s) {
    floorCopy(s, 200);
}
void BM_Frame_FullLengthSlides(benchmark::State& s) {
    frameWhileTurning(s, float(g_app->state().maxSlideLength));
}
void BM_Floor_FullLengthSlides(benchmark::State& s) {
    floorCopy(s, float(g_app->state().maxSlideLength));
}

// What a pointer moving over the buttons costs: one button's hover look on and off, the picture repainted
// and copied to the screen; the outline does not change.
void BM_HoverPass(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, 200);
    RotatedLayer* over = nullptr;
    for (ButtonId b : allButtons())
        if ((over = w.scene().button(b, Look::Over))) break;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (over) over->setVisible(on);
        w.state().needsBlit = true;
        w.onIdle();
        settle();
    }
    state.counters["box_px"] = double(boxPixels(w));
}

void BM_RegionBuild(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, 200);
    // The region pass's picture, as a frame scans it.
    Compositor& c = w.scene().compositor();
    c.setBackground(0);
    c.repaint();
    for (auto _ : state) {
        Region r = coverageToRegion(c.picture(), c.pictureRect());
        benchmark::DoNotOptimize(r);
    }
    state.counters["box_px"] = double(boxPixels(w));
}

// The X server's part of a drag step: the outlines of two frames 0.4 degrees apart (a 2-pixel move 300 pixels
// out) sent in turn as a drag sends them, and nothing else.
void BM_ShapeOnly(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, state.range(0) ? float(w.state().maxSlideLength) : 200.f);
    const Region a = w.renderer().outline();
    w.state().angleA += 0.4f;
    render(w);
    const Region b = w.renderer().outline();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        platform().setWindowShape(&w.window(), flip ? a : b, Uncovered::PaintedNext);
        platform().flush();
        syncX();
    }
    state.counters["rects"] = double(a.rectCount());
}

// Putting every piece of the frame into the window and flushing it, without a new outline.
void BM_BlitOnly(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, state.range(0) ? float(w.state().maxSlideLength) : 200.f);
    for (auto _ : state) {
        FramePicture frame = w.window().frame();
        // Pixels of their own, or the window would see it shows them already.
        for (FramePicture::Piece& p : frame.pieces()) p.pixels.image().bits();
        w.window().showFrame(frame);
        syncX();
    }
    state.counters["box_px"] = double(boxPixels(w));
}

// A point of slide A that no button covers, where a press takes hold of the slide.
QPoint grabPointOfSlideA(AppController& w) {
    const Rect b = w.scene().slideA()->screenBounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const QPoint p(x, y);
            if (!InstrumentScene::isOn(w.scene().slideA(), p)) continue;
            bool onButton = false;
            for (ButtonId id : allButtons()) onButton |= InstrumentScene::isOn(w.scene().button(id, Look::Normal), p);
            if (!onButton) return p;
        }
    return QPoint();
}

// Drag steps of slide A: pointer moves back and forth across a few pixels, so the slide turns on every step,
// each to the new picture on screen.
void dragSteps(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, 200);
    const QPoint grab = grabPointOfSlideA(w);
    w.pointer().press(grab, Qt::LeftButton, Qt::NoModifier);
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % 16;
        w.pointer().move(grab + QPoint(0, k < 8 ? k : 16 - k), Qt::NoModifier);
        w.onIdle();
        settle();
    }
    w.pointer().release(grab, Qt::NoModifier);
    state.counters["box_px"] = double(boxPixels(w));
}

// One step of a slide drag: a pointer move to the new picture on screen.
void BM_DragStep(benchmark::State& state) {
    dragSteps(state);
}

// The desktop with a line from the instrument's pivot along `degrees`, as the root window's picture.
void showLineOnDesktop(AppController& w, double degrees) {
    const QSize size = w.desktop().size();
    QImage desktop(size, QImage::Format_RGB32);
    desktop.fill(QColor(0x33, 0x66, 0x99));
    {
        QPainter p(&desktop);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        const QPointF pivot = w.scene().pivot(w.state()) + QPointF(0.5, 0.5);
        const double a = degrees * M_PI / 180;
        p.drawLine(pivot, pivot + 2000 * QPointF(std::cos(a), std::sin(a)));
    }
    QTemporaryDir dir;
    desktop.save(dir.path() + "/desktop.png");
    QProcess::execute(QStringLiteral("display"), {"-window", "root", dir.path() + "/desktop.png"});
}

void showPlainDesktop() {
    QProcess::execute(QStringLiteral("xsetroot"), {"-solid", "#336699"});
}

// The same steps with Super held beside a line 2 degrees from the slide: at every frame the band along the slide
// is looked at and the slide laid onto the line.
void BM_DragStepSnapping(benchmark::State& state) {
    showLineOnDesktop(*g_app, 22);
    QProcess::execute(QStringLiteral("xdotool"), {"keydown", "super"});
    dragSteps(state);
    QProcess::execute(QStringLiteral("xdotool"), {"keyup", "super"});
    showPlainDesktop();
    state.counters["snapped"] = std::fabs(g_app->state().angleA - 22) < 0.01f;
}

// The first frame of a drag with Super held, for a slide of the given length: a drag step with everything the
// slide can reach looked at and searched.
void BM_SnapFirstLook(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, float(state.range(0)));
    // Along the slide, so that it stays where the pointer holds it.
    showLineOnDesktop(w, 20);
    const QPoint grab = grabPointOfSlideA(w);
    QProcess::execute(QStringLiteral("xdotool"), {"keydown", "super"});
    const int before = w.framesRendered();
    bool back = false;
    for (auto _ : state) {
        // The held point follows the pointer, so every other drag brings the slide back.
        const QPoint from = back ? grab + QPoint(0, 1) : grab, to = back ? grab : grab + QPoint(0, 1);
        back = !back;
        w.pointer().press(from, Qt::LeftButton, Qt::NoModifier);
        w.pointer().move(to, Qt::NoModifier);
        w.onIdle();
        syncX();
        w.pointer().release(to, Qt::NoModifier);
    }
    QProcess::execute(QStringLiteral("xdotool"), {"keyup", "super"});
    showPlainDesktop();
    state.counters["frames"] = double(w.framesRendered() - before) / double(state.iterations());
}

// The detector alone, on a noisy picture with a line 2 degrees from a slide of the given length (it reads twice
// as far out, up to its limit).
void BM_EdgeDetector(benchmark::State& state) {
    const float length = float(state.range(0));
    QImage img(1400, 1400, QImage::Format_ARGB32);
    img.fill(qRgb(200, 200, 200));
    const QPointF pivot(700, 700);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(pivot + QPointF(0.5, 0.5), pivot + QPointF(0.5, 0.5) + 690 * QPointF(std::cos(0.5), std::sin(0.5)));
    }
    std::mt19937 gen(1);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int v = std::clamp(qRed(img.pixel(x, y)) + int(gen() % 13) - 6, 0, 255);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    const float angle = 0.5f * 180 / float(M_PI) + 2;
    bool found = false;
    for (auto _ : state) {
        found = bool(EdgeDetector::findEdge(img, QPoint(0, 0), SlideRay{pivot, angle, length}));
        benchmark::DoNotOptimize(found);
    }
    const QRect band = EdgeDetector::bandRect(SlideRay{pivot, angle, length});
    state.counters["band_px"] = double(band.width()) * band.height();
    state.counters["found"] = found;
}

// The same with the loupe following the slide's point (the bench's options have it off).
void BM_DragStepWithLoupe(benchmark::State& state) {
    g_app->options().showLoupe = true;
    BM_DragStep(state);
    g_app->options().showLoupe = false;
}

// The loupe's own part of a drag frame: the screen around the point looked at, the frame laid over it, the
// picture magnified and shown beside the point; the loupe's window still (0) or moved (1).
void BM_LoupeOnly(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, 200);
    w.options().showLoupe = true;
    const QPoint grab = grabPointOfSlideA(w);
    w.pointer().press(grab, Qt::LeftButton, Qt::NoModifier);
    w.pointer().move(grab + QPoint(0, 1), Qt::NoModifier);
    w.onIdle();
    // Still, or moved between two places 40 pixels apart (beyond its drift) on every frame.
    const bool moving = state.range(0) != 0;
    bool away = false;
    for (auto _ : state) {
        away = !away;
        if (moving) w.state().lengthA = away ? 240 : 200;
        w.loupe().follow(true);
        syncX();
    }
    w.state().lengthA = 200;
    state.counters["shown"] = w.loupe().isShown() ? 1 : 0;
    w.pointer().release(grab, Qt::NoModifier);
    w.onIdle();
    w.options().showLoupe = false;
}

// What a pointer moving onto a button and off it costs: its hover look painted where it changes.
void BM_HoverButton(benchmark::State& state) {
    AppController& w = *g_app;
    setLengths(w, 200);
    const RotatedLayer* normal = w.scene().button(ButtonId::MoveRight, Look::Normal);
    const QRect button = normal ? normal->screenBounds().toQRect() : QRect();
    const QPoint on = button.center(), off = QPoint(w.renderer().box().left - 5, w.renderer().box().top - 5);
    bool inside = false;
    for (auto _ : state) {
        inside = !inside;
        w.pointer().move(inside ? on : off, Qt::NoModifier);
        w.onIdle();
        settle();
    }
    state.counters["button_px"] = double(button.width()) * button.height();
}

// The floor of a hover: a copy of the button's pixels.
void BM_Floor_HoverButton(benchmark::State& state) {
    const RotatedLayer* normal = g_app->scene().button(ButtonId::MoveRight, Look::Normal);
    const QRect button = normal ? normal->screenBounds().toQRect() : QRect(0, 0, 1, 1);
    const size_t bytes = size_t(button.width()) * size_t(button.height()) * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["button_px"] = double(button.width()) * button.height();
}

} // namespace

// CPU is the whole process's, Qt's worker threads included.
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HoverButton)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DragStepWithLoupe)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LoupeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor_HoverButton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BlitOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// The two frames whose ratio is an aim run as long as the command line says: make bench repeats them instead.
BENCHMARK(BM_Frame_SlideTurning)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor_SlideTurning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_FullLengthSlides)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor_FullLengthSlides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RegionBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDetector)->Arg(100)->Arg(200)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepSnapping)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SnapFirstLook)->Arg(200)->Arg(320)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString appDir = dir.path() + '/';
    // The shipped app folder with its default skin, and settings of the bench's own.
    for (const QString& sub : {QStringLiteral("default"), QStringLiteral("img")}) {
        QDir().mkpath(appDir + sub);
        for (const QString& f : QDir(QStringLiteral(TARVEL_APP_DIR "/") + sub).entryList(QDir::Files))
            QFile::copy(QStringLiteral(TARVEL_APP_DIR "/") + sub + '/' + f, appDir + sub + '/' + f);
    }
    QFile::copy(QStringLiteral(TARVEL_APP_DIR "/Tarvel.ini"), appDir + "Tarvel.ini");
    QFile ini(appDir + "Tarvel.ini");
    ini.open(QIODevice::Append);
    ini.write("[Options]\r\nFirstTime=0\r\nX=400\r\nY=300\r\nShowLoupe=0\r\nQuality=" +
              qgetenv("TARVEL_BENCH_QUALITY") + "\r\n");
    ini.close();

    AppController controller(appDir, appDir + "Tarvel.ini", false);
    controller.start();
    controller.showWindow();
    QCoreApplication::processEvents();
    g_app = &controller;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
