// The floor of the idle window's share of a core as a program of its own: the benchmark's bare frame
// with a line of text scrolling across a strip as the news ticker does (prepared once as a bitmap, 2
// pixels every 40 ms, a step drawing at once only the strip the line covered before and after it, an
// expose repainting through the paint handler); nothing else.
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 30;
constexpr int kStep = 2;
constexpr int kPeriodMs = 40;
const wchar_t kText[] =
    L"Th\u00f4ng b\u00e1o: gia h\u1ea1n ch\u1ee9ng th\u01b0 s\u1ed1 tr\u01b0\u1edbc ng\u00e0y h\u1ebft h\u1ea1n";

class ScrollingStrip : public wxWindow {
 public:
  explicit ScrollingStrip(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxPoint(20, 0), wxSize(kWidth, kHeight)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetOwnBackgroundColour(*wxWHITE);
    SetOwnForegroundColour(*wxRED);
    wxMemoryDC dc;
    dc.SetFont(wxFontInfo(12).Bold().FaceName("Arial"));
    m_line.Create(dc.GetTextExtent(kText).x, kHeight);
    dc.SelectObject(m_line);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxRED);
    dc.DrawText(kText, 0, 7);
    dc.SelectObject(wxNullBitmap);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.DrawBitmap(m_line, m_x, 0);
    });
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    m_timer.Start(kPeriodMs);
  }

 private:
  void Step() {
    const wxRect before = Strip(m_x);
    m_x -= kStep;
    if (m_x <= -m_line.GetWidth()) m_x = kWidth;
    const wxRect after = Strip(m_x);
    if (!IsShownOnScreen()) return;
    wxClientDC dc(this);
    dc.SetClippingRegion(before.IsEmpty() ? after : after.IsEmpty() ? before : before.Union(after));
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.DrawBitmap(m_line, m_x, 0);
  }
  wxRect Strip(int x) const { return wxRect(x, 0, m_line.GetWidth(), kHeight).Intersect(wxRect(0, 0, kWidth, kHeight)); }

  wxBitmap m_line;
  int m_x = kWidth;
  wxTimer m_timer;
};

class BareTickerFrameApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare ticker");
    frame->SetOwnBackgroundColour(frame->GetBackgroundColour());
    new ScrollingStrip(frame);
    frame->SetClientSize(640, 480);
    frame->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(BareTickerFrameApp);
