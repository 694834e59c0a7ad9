// Speed of the AFLP window's gel picture: the redraw of 96 lanes after a
// gray-scale change.

#include "model/sample/Sample.h"
#include "modules/clustering/aflpview/AFLPClusterView.h"
#include "panels/model/Panel.h"
#include "views/allele/AlleleOverlay.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Times only the drawing: the panel, the 96 samples and the layout are made once, before the loop.
void BM_AFLPGelRedraw(benchmark::State &state)
{
    ClPanel panel;
    auto *locus = new ClLocus("AFLP", 0, true);
    for (int b = 0; b < 50; ++b) {
        auto *bin = new St_Allele;
        bin->Size = bin->DefSize = 60.0f + 9.0f * float(b);
        locus->Add(bin);
    }
    panel.Loci.Add(locus);
    // The fixed seed gives the same traces in every run, which keeps timings comparable.
    std::mt19937 random(33);
    std::vector<std::unique_ptr<ClSample>> samples;
    std::vector<ClSample *> list;
    for (int q = 0; q < 96; ++q) {
        auto sample = std::make_unique<ClSample>();
        sample->Panel = &panel;
        ClMatrixData &layer = sample->GetData(2);
        layer.Traces.GetMatrix().Resize(5, 6000);
        for (int c = 0; c < 5; ++c)
            for (int p = 0; p < 6000; ++p)
                layer.Traces.GetRow(c)[p] = float(random() % 4000);
        layer.DataStart = 0;
        layer.DataEnd = 5999;
        // The raw pointer is taken before the move. Moving the unique_ptr hands over ownership but
        // leaves the sample at its address, so the list stays valid.
        list.push_back(sample.get());
        samples.push_back(std::move(sample));
    }
    const ClFixedTextMetrics metrics;
    ClAFLPClusterView view(list, metrics);
    ClAFLPClusterView::St_Layout layout;
    layout.scrollWidth = 1600;
    layout.gelWidth = 800;
    layout.dendrogramBoxWidth = 360;
    layout.nameBoxWidth = 200;
    view.UpdateLayout(layout);
    int gray = 89;
    for (auto _ : state) {
        // Switches between 89 and 60, so every pass draws with another gray scale than the one
        // before.
        gray = gray == 89 ? 60 : 89;
        const QImage gel = view.RenderGel(layout.gelWidth, layout.panelHeight, gray);
        // Marks the pixels as used, so that the compiler can't drop the drawing.
        benchmark::DoNotOptimize(gel.constBits());
    }
}
BENCHMARK(BM_AFLPGelRedraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
