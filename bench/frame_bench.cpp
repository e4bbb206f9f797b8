// Frame costs of the real main window on the X display it is started on, each beside the floor: a plain
// copy of the bytes of the instrument's box.
#include "shell/TfrmMain.h"
#include "platform/Platform.h"
#include "skins/BmpRegionUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TfrmMain* g_window = nullptr;

// Waits until the X server has done everything asked of it, so a frame is measured all the way to the screen.
void syncX() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

void render(TfrmMain& w) {
    w.State.RedrawPending = true;
    w.RenderFrame();
    syncX();
}

qint64 boxPixels(const TfrmMain& w) {
    return qint64(w.State.FrameBounds.Width()) * w.State.FrameBounds.Height();
}

void setLengths(TfrmMain& w, float length) {
    w.State.MeasurementA = length;
    w.State.MeasurementB = length * 0.8f;
    w.State.AngleA = 20;
    w.State.AngleB = 75;
    render(w);
}

void frameWhileTurning(benchmark::State& state, float length) {
    TfrmMain& w = *g_window;
    setLengths(w, length);
    float a = 20;
    for (auto _ : state) {
        a += 0.7f;
        w.State.AngleA = a;
        render(w);
    }
    state.counters["box_px"] = double(boxPixels(w));
    state.counters["rects"] = double(w.WindowRegion.rectCount());
}

void floorCopy(benchmark::State& state, float length) {
    TfrmMain& w = *g_window;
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

void BM_Frame_SlideTurning(benchmark::State& s) { frameWhileTurning(s, 200); }
void BM_Floor_SlideTurning(benchmark::State& s) { floorCopy(s, 200); }
void BM_Frame_FullLengthSlides(benchmark::State& s) { frameWhileTurning(s, float(g_window->State.MaxSlideLength)); }
void BM_Floor_FullLengthSlides(benchmark::State& s) { floorCopy(s, float(g_window->State.MaxSlideLength)); }

// What a pointer moving over the buttons costs: one button's hover look on and off, the picture repainted
// and copied to the screen; the outline does not change.
void BM_HoverPass(benchmark::State& state) {
    TfrmMain& w = *g_window;
    setLengths(w, 200);
    TRotLayer* over = nullptr;
    for (auto& b : w.ButtonLayers)
        if (b[TfrmMain::lkOver]) {
            over = b[TfrmMain::lkOver];
            break;
        }
    bool on = false;
    for (auto _ : state) {
        on = !on;
        if (over) over->SetVisible(on);
        w.State.BlitPending = true;
        w.BlitFrame();
        syncX();
    }
    state.counters["box_px"] = double(boxPixels(w));
}

void BM_RegionBuild(benchmark::State& state) {
    TfrmMain& w = *g_window;
    setLengths(w, 200);
    // The region pass's picture, as a frame scans it.
    w.Src.Color = 0;
    w.Src.Repaint();
    const TBitmap32& buf = w.Src.Buffer();
    for (auto _ : state) {
        Region r = CoverageToRegion(buf, TRect{0, 0, buf.Width(), buf.Height()}, w.Src.BufferRect().topLeft());
        benchmark::DoNotOptimize(r);
    }
    state.counters["box_px"] = double(boxPixels(w));
}

// The X server's part: the outline of two frames sent in turn, and nothing else.
void BM_ShapeOnly(benchmark::State& state) {
    TfrmMain& w = *g_window;
    setLengths(w, 200);
    const Region a = w.WindowRegion;
    w.State.AngleA += 3;
    render(w);
    const Region b = w.WindowRegion;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        platform().setWindowShape(&w, flip ? a : b);
        syncX();
    }
    state.counters["rects"] = double(a.rectCount());
}

// Painting the frame into the window and flushing it, without a new outline.
void BM_BlitOnly(benchmark::State& state) {
    TfrmMain& w = *g_window;
    setLengths(w, 200);
    for (auto _ : state) {
        w.repaint(w.VisibleRect);
        syncX();
    }
    state.counters["box_px"] = double(boxPixels(w));
}

} // namespace

BENCHMARK(BM_ShapeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_SlideTurning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_SlideTurning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_FullLengthSlides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_FullLengthSlides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionBuild)->Unit(benchmark::kMillisecond);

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
    ini.write("[Options]\r\nFirstTime=0\r\nX=400\r\nY=300\r\nQuality=" + qgetenv("TARVEL_BENCH_QUALITY") + "\r\n");
    ini.close();

    TfrmMain w(appDir, appDir + "Tarvel.ini", false);
    w.FormCreate();
    w.ShowMainWindow();
    QCoreApplication::processEvents();
    g_window = &w;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.Options->FileName = QString(); // nothing to keep
    return 0;
}
