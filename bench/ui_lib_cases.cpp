// The viewer's repaint at the top, middle and last page: each repaint reaches its top line
// through the work file's chunk index, so all three should take about as long. Drawn off
// screen into an image, as the window's own paint would be.

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "harness.h"
#include "platform/profile.h"
#include "ui/kuvane_app.h"
#include "ui/kuvane_view.h"

namespace {

constexpr int kViewWidth = 620;
constexpr int kViewHeight = 300;  // 18 full rows, as the default window shows

struct Viewer {
  std::unique_ptr<QApplication> application;
  std::unique_ptr<kuvane::PrivateProfile> profile;
  std::unique_ptr<kuvane::ui::KuvaneView> view;
  QImage image{kViewWidth, kViewHeight, QImage::Format_RGB32};
};

Viewer& TheViewer(kuvane::bench::BenchContext& ctx) {
  static Viewer viewer = [&] {
    Viewer v;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kuvane-bench";
    static char* argv[] = {name, nullptr};
    v.application = std::make_unique<QApplication>(argc, argv);
    kuvane::ui::KuvaneApp::SetUpLocale(nullptr);
    // A profile of its own beside the input: the user's KUVANE.INI stays out of it.
    v.profile = std::make_unique<kuvane::PrivateProfile>(
        std::filesystem::path(ctx.output).parent_path() / "bench-KUVANE.INI");
    v.view = std::make_unique<kuvane::ui::KuvaneView>(ctx.host, *v.profile, nullptr);
    v.view->resize(kViewWidth, kViewHeight);
    return v;
  }();
  return viewer;
}

// The top line of a page `share` of the way through the file on display.
void ShowAt(kuvane::bench::BenchContext& ctx, double share) {
  Viewer& viewer = TheViewer(ctx);
  kuvane::WorkFileSet& files = viewer.view->files();
  files = ctx.files;
  files.show_converted = true;
  const std::int64_t last = std::max<std::int64_t>(
      files.converted_lines - kViewHeight / kuvane::ui::KuvaneView::RowHeight, 0);
  files.converted_top = static_cast<std::int64_t>(static_cast<double>(last) * share);
}

void Repaint(kuvane::bench::BenchContext& ctx) {
  Viewer& viewer = TheViewer(ctx);
  viewer.view->render(&viewer.image);
}

void AtTop(kuvane::bench::BenchContext& ctx) { ShowAt(ctx, 0); }
void AtMiddle(kuvane::bench::BenchContext& ctx) { ShowAt(ctx, 0.5); }
void AtLast(kuvane::bench::BenchContext& ctx) { ShowAt(ctx, 1); }

}  // namespace

KUVANE_BENCH_CASE_WITH_SETUP("viewer: repaint at the top page", "", AtTop, Repaint);
KUVANE_BENCH_CASE_WITH_SETUP("viewer: repaint at the middle page", "", AtMiddle, Repaint);
KUVANE_BENCH_CASE_WITH_SETUP("viewer: repaint at the last page", "tail -c 8000 \"$IN\" > \"$OUT\"",
                             AtLast, Repaint);
