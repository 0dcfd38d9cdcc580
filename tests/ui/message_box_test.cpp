#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/stattext.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "ui/message_box.h"
#include "ui/message_box_window.h"
#include "ui/pp_message_box.h"
#include "ui/worker_threads.h"
#include "ws/shown_message.h"

using gui_test::ModalAnswerer;

namespace {

class MessageBoxTest : public testing::Test {
 protected:
  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow, wxSize(400, 300), "ZEL Keyward 1.0"};
  wxFrame* main = window.frame();
};

}  // namespace

TEST_F(MessageBoxTest, ServiceTextIsShownAsWrittenInsideTheHtmlBody) {
  const std::wstring serviceMessage = L"Refused <b>now</b> & later";
  ModalAnswerer answerer;
  answerer.Then([](wxDialog& box) {
    gui_test::SaveScreenshot(&box, "pp_message_box");
    return IDOK;
  });
  const int answer = ShowNoticeBox(L"<b>Unlock</b> request\n" + ui::EscapeHtml(serviceMessage));
  EXPECT_EQ(answer, IDOK);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].name, L"PPMessageBox");
  EXPECT_EQ(answerer.Seen()[0].title, L"ZEL Keyward 1.0");  // the owner's window text
  const std::wstring shown = answerer.Seen()[0].text;
  EXPECT_NE(shown.find(L"Refused <b>now</b> & later"), std::wstring::npos) << shown;
  EXPECT_NE(shown.find(L"Unlock request"), std::wstring::npos) << shown;  // markup of the program drawn
  EXPECT_EQ(shown.find(L"<b>Unlock"), std::wstring::npos) << shown;
}

TEST_F(MessageBoxTest, EscapingCoversMarkupAndEntities) {
  EXPECT_EQ(ui::EscapeHtml(L"a<b>&c\"d'e"), L"a&lt;b&gt;&amp;c&quot;d&#39;e");
  EXPECT_EQ(ui::EscapeHtml(L"plain"), L"plain");
}

TEST_F(MessageBoxTest, TheCustomBoxTakesItsCaptionFromTheOwnerOrSaysError) {
  const struct {
    wxWindow* owner;
    std::wstring caption;
    std::wstring shownTitle;
  } cases[] = {
      {nullptr, L"", L"ZEL Keyward 1.0"},
      {nullptr, L"Own caption", L"Own caption"},
  };
  for (const auto& c : cases) {
    ModalAnswerer answerer;
    answerer.Answer(IDOK);
    EXPECT_EQ(PPMessageBox(c.owner, L"text", c.caption, MB_NOSOUND | MB_USERICON), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, c.shownTitle);
  }
  main->SetLabel("");
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  CPPMessageBoxData data;
  data.params.message = L"text";
  data.params.style = MB_NOSOUND | MB_OK;
  data.Show();
  EXPECT_EQ(answerer.Seen()[0].title, L"Error");
}

TEST_F(MessageBoxTest, KeysAnswerByTheButtonsTheBoxHas) {
  const struct {
    unsigned type;
    int key;
    int expected;  // 0: the box stays open
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, WXK_ESCAPE, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, WXK_ESCAPE, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, WXK_ESCAPE, 0},
      {MB_YESNO | MB_ICONQUESTION, WXK_RETURN, IDYES},
      {MB_OK | MB_ICONERROR, WXK_RETURN, IDOK},
  };
  for (const auto& c : cases) {
    ModalAnswerer answerer;
    answerer.Then([&c](wxDialog& box) {
      gui_test::PressKey(&box, c.key);
      if (!box.IsModal()) return gui_test::kLeaveAsEnded;
      EXPECT_EQ(c.expected, 0) << c.type;
      EXPECT_TRUE(static_cast<ui::MessageBoxWindow&>(box).PressButton(IDNO));
      return gui_test::kLeaveAsEnded;
    });
    const int answer = ui::MessageBox(nullptr, L"Question?", L"ZEL Keyward", c.type);
    EXPECT_EQ(answer, c.expected == 0 ? IDNO : c.expected) << c.type << " " << c.key;
  }
}

TEST_F(MessageBoxTest, AWorkersMessageBoxIsShownByTheUiThreadAndAnswersTheWorker) {
  ModalAnswerer answerer;
  answerer.Answer(IDYES);
  std::atomic<int> answer{0};
  ASSERT_TRUE(ui::StartWorker("ask", [&answer] {
    answer = ui::MessageBox(nullptr, L"Delete the certificate?", L"ZEL Keyward", MB_YESNO | MB_ICONQUESTION);
  }));
  EXPECT_TRUE(gui_test::PumpUntil([&answer] { return answer != 0; }));
  EXPECT_EQ(answer, IDYES);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].text, L"Delete the certificate?");
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
}

namespace {

// A service's message as the boxes show it: cut for the box, with "…" at the cut, and broken within
// the box's widest line, a run without blanks too, so that the box stays on the screen and shows the
// whole of the text it was given as written, never a mark apart from its letter.
struct ServiceMessageCase {
  const char* name;
  std::wstring message;
  bool cut;
};

std::vector<ServiceMessageCase> ServiceMessageCases() {
  std::wstring words;
  while (words.size() < 1000) words += L"Yêu cầu của quý khách không được chấp nhận vì hồ sơ chưa đầy đủ. ";
  std::wstring vietnameseRun;
  while (vietnameseRun.size() < 5000) vietnameseRun += L"Dịchvụkhôngchấpnhậnyêucầu";
  // The same words with their marks apart from their letters, as some systems write them.
  std::wstring marksApart;
  while (marksApart.size() < 5000) marksApart += L"Di\u0323chvu\u0323kho\u0302ngcha\u0302\u0301pnha\u0302\u0323n";
  // Characters that the HTML body writes as entities, which a break must leave whole.
  std::wstring markupRun;
  while (markupRun.size() < 5000) markupRun += L"R&D<b>\"Lỗi'";
  return {
      {"a run of X", std::wstring(5000, L'X'), true},
      {"a Vietnamese run", vietnameseRun, true},
      {"a Vietnamese run with its marks apart", marksApart, true},
      {"a run of markup characters", markupRun, true},
      {"words", words, true},
      {"a short message", L"Mã OTP không đúng", false},
      {"an ampersand", L"Lỗi R&D: hồ sơ <b>chưa</b> đủ", false},
  };
}

// The box's first child of this kind; a failure when it has none.
template <typename Child>
const Child* FirstChildOf(const wxDialog& box, const char* what) {
  for (const wxWindow* child : box.GetChildren()) {
    if (const auto* found = dynamic_cast<const Child*>(child)) return found;
  }
  ADD_FAILURE() << "no " << what << " in the box";
  return nullptr;
}

// The box's body is no wider than the longest line and lies inside the box, and the box fits the screen.
void ExpectBodyWithinTheBox(const wxDialog& box, const wxWindow& body, const wxRect& screen) {
  EXPECT_LE(body.GetSize().x, ui::MessageBoxWindow::kLongestLineWidth);
  EXPECT_TRUE(wxRect(box.GetClientSize()).Contains(body.GetRect())) << body.GetRect().GetRight();
  EXPECT_LE(box.GetSize().x, screen.width);
}

// A line that starts with a combining mark, which a break must never leave apart from its letter.
bool StartsWithAMark(const wxString& line) { return !line.empty() && line[0] >= 0x0300 && line[0] <= 0x036F; }

}  // namespace

TEST_F(MessageBoxTest, AServiceMessageBreaksWithinTheBoxAndShowsItsCut) {
  const wxRect screen = wxDisplay(main).GetClientArea();
  for (const ServiceMessageCase& c : ServiceMessageCases()) {
    SCOPED_TRACE(c.name);
    const std::wstring kept = ws::ShownMessage(c.message);
    EXPECT_EQ(kept.ends_with(L"\u2026"), c.cut);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& box) {
      const auto* text = FirstChildOf<wxStaticText>(box, "text");
      if (!text) return IDOK;
      ExpectBodyWithinTheBox(box, *text, screen);
      // Lines break at a blank, which goes, or inside a run of none: together they are the text given.
      const wchar_t* joint = kept.find(L' ') == std::wstring::npos ? L"" : L" ";
      std::wstring shown;
      for (const wxString& line : wxSplit(text->GetLabelText(), L'\n', L'\0')) {
        EXPECT_LE(text->GetTextExtent(line).x, text->GetSize().x) << line;
        EXPECT_FALSE(StartsWithAMark(line)) << "a mark starts a line";
        shown += (shown.empty() ? L"" : joint) + line.ToStdWstring();
      }
      EXPECT_TRUE(shown == kept) << shown.size() << " shown of " << kept.size();
      return IDOK;
    });
    EXPECT_EQ(ui::MessageBox(nullptr, kept, L"ZEL Keyward", MB_ICONERROR), IDOK);
    EXPECT_EQ(answerer.Seen().size(), 1u);
  }
}

// The notice (HTML body) the same way, its own markup around the service's text as the PIN unlock's
// result has it: every word it draws lies inside the box, and its markup still draws as markup.
TEST_F(MessageBoxTest, AServiceMessageBreaksWithinTheNoticeAndShowsItsCut) {
  const wxRect screen = wxDisplay(main).GetClientArea();
  for (const ServiceMessageCase& c : ServiceMessageCases()) {
    SCOPED_TRACE(c.name);
    const std::wstring kept = ws::ShownMessage(c.message);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& box) {
      const auto* html = FirstChildOf<wxHtmlWindow>(box, "HTML body");
      if (!html) return IDOK;
      ExpectBodyWithinTheBox(box, *html, screen);
      const wxHtmlContainerCell* page = html->GetInternalRepresentation();
      const wxRect shownArea(html->GetClientSize());
      bool cutShown = false;
      for (wxHtmlTerminalCellsInterator cell(page->GetFirstTerminal(), page->GetLastTerminal()); cell; ++cell) {
        const auto* word = dynamic_cast<const wxHtmlWordCell*>(*cell);
        if (!word) continue;
        const wxRect drawn(word->GetAbsPos(page), wxSize(word->GetWidth(), word->GetHeight()));
        EXPECT_TRUE(shownArea.Contains(drawn)) << drawn.GetRight() << "," << drawn.GetBottom() << " "
                                               << word->ConvertToText(nullptr);
        cutShown = cutShown || word->ConvertToText(nullptr).Contains(L"\u2026");
      }
      EXPECT_EQ(cutShown, c.cut);
      // The lines broken inside a run are the text given; the markup's line comes after them, drawn.
      wxArrayString lines = wxSplit(static_cast<ui::MessageBoxWindow&>(box).GetShownText(), L'\n', L'\0');
      EXPECT_EQ(lines.Last(), L"Hotline 1900");
      lines.RemoveAt(lines.size() - 1);
      std::wstring shown;
      for (const wxString& line : lines) {
        EXPECT_FALSE(StartsWithAMark(line)) << "a mark starts a line";
        shown += line.ToStdWstring();
      }
      EXPECT_TRUE(shown == kept) << shown.size() << " shown of " << kept.size();
      return IDOK;
    });
    EXPECT_EQ(ShowNoticeBox(ui::EscapeHtml(kept) + L"\n<b>Hotline</b> 1900"), IDOK);
    EXPECT_EQ(answerer.Seen().size(), 1u);
  }
}
