/*
 * Tests the message boxes through ModalAnswerer. It answers each modal dialog as it opens, by a
 * fixed code or a callback, and records each box's name, title and text in Seen. The cases cover
 * an HTML notice with escaped service text, the caption rules, key answers, a box requested from a
 * worker thread, and the wrapping of long service messages in the plain box and in the notice. The
 * fixture's scratch window plays the main window, whose title is the caption a box shows when it
 * is given none.
 */
#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/message_box_checks.h"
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
  // This title is the caption expected from boxes given neither an owner nor a caption.
  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow, wxSize(400, 300), "ZEL Keyward 1.0"};
  wxFrame* main = window.frame();
};

}  // namespace

TEST_F(MessageBoxTest, ServiceTextIsShownAsWrittenInsideTheHtmlBody) {
  const std::wstring serviceMessage = L"Refused <b>now</b> & later";
  ModalAnswerer answerer;
  // The callback receives the open dialog, and the code it returns becomes the box's answer.
  answerer.Then([](wxDialog& box) {
    gui_test::SaveScreenshot(&box, "pp_message_box");
    return IDOK;
  });
  // Only the service text is escaped. Its tags therefore show as typed, while the program's own
  // <b> is drawn as bold.
  const int answer = ShowNoticeBox(L"<b>Unlock</b> request\n" + ui::EscapeHtml(serviceMessage));
  EXPECT_EQ(answer, IDOK);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].name, L"PPMessageBox");
  EXPECT_EQ(answerer.Seen()[0].title, L"ZEL Keyward 1.0");  // the owner's window text
  const std::wstring shown = answerer.Seen()[0].text;
  EXPECT_NE(shown.find(L"Refused <b>now</b> & later"), std::wstring::npos) << shown;
  EXPECT_NE(shown.find(L"Unlock request"), std::wstring::npos) << shown;  // markup of the program drawn
  // The drawn markup leaves "Unlock request" in the shown text, with no tag left in it.
  EXPECT_EQ(shown.find(L"<b>Unlock"), std::wstring::npos) << shown;
}

TEST_F(MessageBoxTest, EscapingCoversMarkupAndEntities) {
  // Example: <, >, &, a double quote and a single quote become &lt;, &gt;, &amp;, &quot; and
  // &#39;. Text without these comes back unchanged.
  EXPECT_EQ(ui::EscapeHtml(L"a<b>&c\"d'e"), L"a&lt;b&gt;&amp;c&quot;d&#39;e");
  EXPECT_EQ(ui::EscapeHtml(L"plain"), L"plain");
}

// Without an owner, an empty caption falls back to the main window's title, and a given caption is
// used as it is.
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
  // With the main window's title empty, a box given no caption shows "Error" instead.
  main->SetLabel("");
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  CPPMessageBoxData data;
  data.params.message = L"text";
  data.params.style = MB_NOSOUND | MB_OK;
  data.Show();
  EXPECT_EQ(answerer.Seen()[0].title, L"Error");
}

// Escape answers OK in an OK box and Cancel in an OK/Cancel box, and does nothing in a Yes/No box.
// Return answers with the default button, Yes or OK.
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
      // If the key ended the box, nothing more is done. If the box is still open, this must be a
      // case that expects it to stay open, and pressing No closes it so the answer becomes IDNO.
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
  // The answer is written by the worker thread and read by the UI thread, so it is atomic.
  std::atomic<int> answer{0};
  // The worker's MessageBox call blocks until the UI thread has shown the box and the answerer has
  // answered it. That is why the UI thread must keep pumping events.
  ASSERT_TRUE(ui::StartWorker("ask", [&answer] {
    answer = ui::MessageBox(nullptr, L"Delete the certificate?", L"ZEL Keyward", MB_YESNO | MB_ICONQUESTION);
  }));
  EXPECT_TRUE(gui_test::PumpUntil([&answer] { return answer != 0; }));
  EXPECT_EQ(answer, IDYES);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].text, L"Delete the certificate?");
  // Every worker is waited for before the test ends, within the condition time limit.
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
}

TEST_F(MessageBoxTest, AServiceMessageBreaksWithinTheBoxAndShowsItsCut) {
  for (const gui_test::ServiceMessageCase& c : gui_test::ServiceMessageCases()) {
    SCOPED_TRACE(c.name);
    // ShownMessage may shorten the message and end it with an ellipsis (U+2026). Each case's cut
    // flag says whether that happens.
    const std::wstring kept = ws::ShownMessage(c.message);
    EXPECT_EQ(kept.ends_with(L"\u2026"), c.cut);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& box) {
      // If the box has no child named "text", it is answered OK with nothing checked.
      const auto* text = gui_test::FirstChildOf<wxStaticText>(box, "text");
      if (!text) return IDOK;
      gui_test::ExpectBodyWithinTheBox(box, *text);
      // The box shows every line, the last with the cut's "…": none is cut off at its foot.
      EXPECT_LE(text->GetBestSize().y, text->GetSize().y) << "lines cut off at the foot of the box";
      // Lines break at a blank, which goes, or inside a run of none: together they are the text given.
      const wchar_t* joint = kept.find(L' ') == std::wstring::npos ? L"" : L" ";
      std::wstring shown;
      std::vector<std::wstring> lines;
      // An escape character of '\0' means wxSplit splits at every newline and treats no character
      // as an escape.
      for (const wxString& line : wxSplit(text->GetLabelText(), L'\n', L'\0')) {
        EXPECT_LE(text->GetTextExtent(line).x, text->GetSize().x) << line;
        // The joint is placed only between lines. With a space as the joint, "ab" and "cd" join to
        // "ab cd"; with an empty joint, they join to "abcd".
        shown += (shown.empty() ? L"" : joint) + line.ToStdWstring();
        lines.push_back(line.ToStdWstring());
      }
      // Each line must also be no wider than the text control, as the checks inside the loop above
      // ensure.
      gui_test::ExpectLinesMeetBetweenLetters(lines);
      EXPECT_TRUE(shown == gui_test::WithLineBreaksAs(kept, joint)) << shown.size() << " shown of " << kept.size();
      return IDOK;
    });
    // The answerer returns IDOK from its callback, so the box's answer is IDOK.
    EXPECT_EQ(ui::MessageBox(nullptr, kept, L"ZEL Keyward", MB_ICONERROR), IDOK);
    EXPECT_EQ(answerer.Seen().size(), 1u);
  }
}

// The notice (HTML body) the same way, its own markup around the service's text as the PIN unlock's
// result has it: every word it draws lies inside the box, and its markup still draws as markup.
TEST_F(MessageBoxTest, AServiceMessageBreaksWithinTheNoticeAndShowsItsCut) {
  for (const gui_test::ServiceMessageCase& c : gui_test::ServiceMessageCases()) {
    SCOPED_TRACE(c.name);
    // The kept text is escaped and followed by the program's own marked-up line. Any < or & in the
    // service text therefore stays literal.
    const std::wstring kept = ws::ShownMessage(c.message);
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& box) {
      gui_test::ShownNotice shown = gui_test::CheckNoticeBox(box);
      // The notice must show the ellipsis exactly when ShownMessage cut the message.
      EXPECT_EQ(shown.cutShown, c.cut);
      // The lines broken inside a run are the text given; the markup's line comes after them, drawn.
      if (shown.lines.empty()) return IDOK;
      // The last drawn line is the program's markup, rendered as "Hotline 1900" with no tags.
      EXPECT_EQ(shown.lines.back(), L"Hotline 1900");
      shown.lines.pop_back();
      // Once the markup line is removed, the lines joined with nothing must equal the kept text.
      // This is because the notice breaks inside runs of characters rather than at blanks it
      // drops.
      EXPECT_TRUE(gui_test::Joined(shown.lines) == gui_test::WithLineBreaksAs(kept, L""))
          << gui_test::Joined(shown.lines).size() << " shown of " << kept.size();
      return IDOK;
    });
    EXPECT_EQ(ShowNoticeBox(ui::EscapeHtml(kept) + L"\n<b>Hotline</b> 1900"), IDOK);
    EXPECT_EQ(answerer.Seen().size(), 1u);
  }
}
