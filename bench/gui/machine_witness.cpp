#include "bench/gui/machine_witness.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/gui/ui_heartbeat.h"

namespace uibench {
namespace {

constexpr auto kPause = std::chrono::milliseconds(4);

// The fixed work's sizes. The image (24-bit, 113 KiB, and the graphics context's 32-bit surface beside
// it, 150 KiB) and the text stay within a core's L2 cache (512 KiB or more on every EPYC). Two passes
// take about 2 ms beside the first shows on the quiet 8-core EPYC, as the walk over memory that this
// work replaced did (more beside the insertion, whose program shares the witness's process).
constexpr int kImageWidth = 240;
constexpr int kImageHeight = 160;
constexpr int kLineWidth = kImageWidth - 8;
constexpr int kPasses = 2;
constexpr const char* kText =
    "The token holds the holder's key pairs and certificates. Each certificate names its holder, its issuer "
    "and the days it is valid; a certificate near its end is renewed with a new key pair, and the old one "
    "goes once the service has taken the report of the new one. A request the service may still answer keeps "
    "its key pair on the token. Thông báo: gia hạn chứng thư số trước ngày hết hạn.";

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The fixed work, with what it keeps from run to run: its image, font, pen and brush, as a window keeps
// its own. All of them the thread's own: the toolkit's stock pens and brushes are shared with the UI
// thread, and their counts of users are not kept for threads.
class FixedWork {
 public:
  explicit FixedWork(wxGraphicsRenderer& renderer)
      : m_renderer(renderer),
        m_image(kImageWidth, kImageHeight),
        m_font(wxFontInfo(10).FaceName("DejaVu Sans")),
        m_text(wxString::FromUTF8(kText)),
        m_ink(0, 0, 0),
        m_pen(wxColour(192, 192, 192)),
        m_brush(wxColour(255, 255, 255)) {}

  // Lays the text out in lines of the line width, word by word as a wrapping label does (each word
  // measured, the words and lines made anew), and draws the lines with a frame around them.
  void Run() {
    for (int pass = 0; pass < kPasses; ++pass) {
      const std::unique_ptr<wxGraphicsContext> context(m_renderer.CreateContextFromImage(m_image));
      context->SetFont(m_font, m_ink);
      context->SetBrush(m_brush);
      context->SetPen(m_pen);
      context->DrawRectangle(0, 0, kImageWidth - 1, kImageHeight - 1);
      double lineHeight = 0;
      std::vector<wxString> lines(1);
      for (const wxString& word : Words()) {
        const wxString longer = lines.back().empty() ? word : lines.back() + ' ' + word;
        double width = 0;
        context->GetTextExtent(longer, &width, &lineHeight);
        if (width > kLineWidth && !lines.back().empty()) {
          lines.push_back(word);
        } else {
          lines.back() = longer;
        }
      }
      for (std::size_t line = 0; line < lines.size(); ++line) {
        context->DrawText(lines[line], 4, 4 + static_cast<double>(line) * lineHeight);
      }
    }
  }

 private:
  std::vector<wxString> Words() const {
    std::vector<wxString> words;
    for (std::size_t start = 0; start < m_text.length();) {
      const std::size_t end = std::min(m_text.find(' ', start), m_text.length());
      words.push_back(m_text.Mid(start, end - start));
      start = end + 1;
    }
    return words;
  }

  wxGraphicsRenderer& m_renderer;
  wxImage m_image;
  wxFont m_font;
  wxString m_text;
  wxColour m_ink;
  wxPen m_pen;
  wxBrush m_brush;
};

}  // namespace

MachineWitness::MachineWitness() {
  // The renderer is made here, on the UI thread; the thread makes only contexts on an image of its own
  // (a surface in memory, no window and no display).
  wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer();
  m_thread = std::jthread([this, renderer](std::stop_token stop) {
    FixedWork work(*renderer);
    // A pause that a stop ends: no run starts once the measurement beside it has ended.
    std::mutex pauseMutex;
    std::condition_variable_any pause;
    std::unique_lock lock(pauseMutex);
    while (!pause.wait_for(lock, stop, kPause, [] { return false; }) && !stop.stop_requested()) {
      const double from = SteadyMillis();
      const double start = ThreadCpuMs();
      work.Run();
      const double ms = ThreadCpuMs() - start;
      const WitnessRuns::Run run{.work = ms, .from = from, .to = SteadyMillis()};
      const std::lock_guard kept(m_runsMutex);
      m_runs.push_back(run);
    }
  });
}

MachineWitness::~MachineWitness() = default;

WitnessRuns MachineWitness::RunsSoFar() const {
  const std::lock_guard kept(m_runsMutex);
  return WitnessRuns(m_runs);
}

WitnessRuns MachineWitness::Stop() {
  m_thread.request_stop();
  if (m_thread.joinable()) m_thread.join();
  return RunsSoFar();
}

}  // namespace uibench
