// The certification-document download on a test token with three certificates and the loopback
// service: the list in the token's order, the chosen certificate's serial sent, the served PDF saved
// whole under the name the holder chose (".pdf" added where it lacks), an existing file replaced only
// when the holder agrees, a file that cannot be written, and the answers that keep the dialog open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "flows/token_certificates.h"
#include "pages/certs/req_license.h"
#include "platform/file_bytes.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/build_values.h"
#include "tests/support/temp_dir.h"
#include "token/certificate_facts.h"
#include "ui/combo_box.h"
#include "ui/worker_threads.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

constexpr int kCertificate = 2090;
constexpr int kFirstRow = 2101;
const std::string kPdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n%%EOF\n";

void Settle() {
  ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
  gui_test::PumpEvents();
}

testsvc::Answer Document(const std::string& bytes) {
  ws::TokenWsResponse response;
  response.digitalCertification = bytes;
  return testsvc::Answer::Accepted(std::move(response));
}

// The save dialog answered with a path under the filter of that index ("PDF Files" 0, "All files" 1),
// or left; it must offer to ask before replacing a file.
ModalAnswerer::Action SaveAs(std::optional<std::filesystem::path> path, int filter = 0,
                             std::function<void()> beforeOk = {}) {
  return [path, filter, beforeOk](wxDialog& dialog) {
    auto* chooser = dynamic_cast<wxFileDialog*>(&dialog);
    EXPECT_NE(chooser, nullptr);
    if (!chooser || !path) return wxID_CANCEL;
    EXPECT_TRUE(chooser->HasFlag(wxFD_SAVE));
    EXPECT_TRUE(chooser->HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_FALSE(chooser->HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_EQ(chooser->GetFilterIndex(), 0);
    chooser->SetFilterIndex(filter);
    chooser->SetPath(path->string());
    EXPECT_TRUE(PumpUntil([&] { return chooser->GetPath() == path->string(); }))
        << chooser->GetPath();
    if (beforeOk) beforeOk();
    return wxID_OK;
  };
}

// The save dialog announces its modal run twice: once of its own and once as the dialog it is.
ModalAnswerer& ChooseFile(ModalAnswerer& answerer, const std::optional<std::filesystem::path>& path, int filter = 0,
                          std::function<void()> beforeOk = {}) {
  return answerer.Then(SaveAs(path, filter, std::move(beforeOk))).Then([](wxDialog&) { return kLeaveAsEnded; });
}

class ReqLicenseTest : public MainWindowTest {
 protected:
  void SetUp() override {
    token = world.bed.CreateToken();
    for (const auto& [cn, serial] : {std::pair{"Nguyen Van An", "5A11D0"}, {"Tran Thi Binh", "0A1B2C"},
                                     std::pair{"Le Van Cuong", "7C0001"}}) {
      world.bed.AddKeyPair(token, {.subject = {{"CN", cn}, {"UID", "CMND:0123"}}, .certificateSerialHex = serial,
                                   .keyBits = 1024});
    }
    Open();
    ASSERT_TRUE(WaitForToken());
    page.m_strWsUrl = dlg->m_strWsUrl;
  }

  // The serial texts and common names of the token's certificates, in the token's order.
  static std::vector<std::pair<std::wstring, std::wstring>> TokenOrder() {
    std::vector<std::pair<std::wstring, std::wstring>> listed;
    for (const TokenCertificate& entry : ReadTokenCertificateList()) {
      const CertificateFacts facts = ReadCertificateFacts(*entry.certificate);
      listed.emplace_back(facts.SerialUpper(), facts.subject.cn);
    }
    return listed;
  }

  void Choose(int item) {
    auto* list = page.GetItem<CComboBox>(kCertificate);
    list->SetSelection(item);
    wxCommandEvent event(wxEVT_COMBOBOX, kCertificate);
    event.SetEventObject(list);
    event.SetInt(item);
    list->GetEventHandler()->ProcessEvent(event);
  }

  // Runs the page: `inside` chooses and presses Download, then the page ends by itself (kLeaveAsEnded)
  // or stays open (the test then cancels it).
  void RunPage(ModalAnswerer& answerer, std::function<void()> inside, bool staysOpen) {
    answerer.Then([this, inside, staysOpen](wxDialog& dialog) {
      inside();
      page.SendCommand(IDOK);
      if (!staysOpen) return kLeaveAsEnded;
      Settle();
      EXPECT_TRUE(dialog.IsModal());
      EXPECT_TRUE(page.IsItemEnabled(IDOK));
      return IDCANCEL;
    });
  }

  int Run() {
    const int result = page.DoModal();
    Settle();
    return result;
  }

  std::vector<std::wstring> Messages(const ModalAnswerer& answerer) const {
    std::vector<std::wstring> texts;
    for (const auto& seen : answerer.Seen()) {
      if (seen.name == L"MessageBox") texts.push_back(seen.text);
    }
    return texts;
  }

  std::vector<std::wstring> AskedSerials() const {
    std::vector<std::wstring> serials;
    for (const auto& request : world.service.requests(ws::Operation::GetDigitalCertification)) {
      EXPECT_EQ(request.fields->certificateRequests.size(), 1u);
      serials.push_back(request.fields->certificateRequests.at(0).serialNumber.value_or(L""));
    }
    return serials;
  }

  testing_support::TempDir folder;
  tokenbed::Token token;
  CReqLicense page;
};

TEST_F(ReqLicenseTest, TheChosenCertificatesDocumentIsSavedAsServed) {
  world.service.Enqueue(ws::Operation::GetDigitalCertification, Document(kPdf));
  const auto order = TokenOrder();
  ASSERT_EQ(order.size(), 3u);
  ModalAnswerer answerer;
  RunPage(answerer, [&] {
    auto* list = page.GetItem<CComboBox>(kCertificate);
    ASSERT_EQ(list->GetCount(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetLBText(i), order[i].first) << i;
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(page.GetDlgItemText(kFirstRow), order[0].second);
    EXPECT_EQ(page.m_strCertSerial, order[0].first);
    Choose(2);
    EXPECT_EQ(page.GetDlgItemText(kFirstRow), order[2].second);
    EXPECT_EQ(page.m_requestInfo.cn, order[2].second);
    EXPECT_EQ(page.m_nCustomerType, PERSONAL);
    gui_test::SaveScreenshot(page.GetWindow(), "req_license");
  }, false);
  ChooseFile(answerer, folder.path() / "certificate.pdf").Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(AskedSerials(), std::vector<std::wstring>{order[2].first});
  EXPECT_EQ(ReadFileBytes((folder.path() / "certificate.pdf").string()), kPdf);
  EXPECT_EQ(Messages(answerer), std::vector<std::wstring>{LangText(L"275=")});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(ReqLicenseTest, TheDemoServiceServesADocument) {
  world.service.LoadFile(std::filesystem::path(KW_SOURCE_DIR) / "testbed/demo/demo_scenario.json");
  ModalAnswerer answerer;
  RunPage(answerer, [] {}, false);
  ChooseFile(answerer, folder.path() / "demo.pdf").Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  const std::optional<std::string> saved = ReadFileBytes((folder.path() / "demo.pdf").string());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->starts_with("%PDF-"));
  EXPECT_TRUE(saved->ends_with("%%EOF\n"));
  EXPECT_EQ(Messages(answerer), std::vector<std::wstring>{LangText(L"275=")});
}

TEST_F(ReqLicenseTest, TheSerialIsWrittenMostSignificantByteFirst) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    auto* list = page.GetItem<CComboBox>(kCertificate);
    std::vector<std::wstring> items;
    for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetLBText(static_cast<int>(i)));
    EXPECT_NE(std::ranges::find(items, L"0A1B2C"), items.end());
    return IDCANCEL;
  });
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(world.service.requests(ws::Operation::GetDigitalCertification).empty());
}

TEST_F(ReqLicenseTest, PdfIsAddedToANameThatDoesNotEndInIt) {
  std::filesystem::create_directory(folder.path() / "v1.2");
  const struct {
    std::filesystem::path typed;
    std::filesystem::path written;
  } cases[] = {
      {"plain", "plain.pdf"},
      {"typed.pdf", "typed.pdf"},
      {"capital.PDF", "capital.PDF.pdf"},
      {"v1.2/inside", "v1.2/inside.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.string());
    world.service.Enqueue(ws::Operation::GetDigitalCertification, Document(kPdf));
    ModalAnswerer answerer;
    RunPage(answerer, [] {}, false);
    ChooseFile(answerer, folder.path() / c.typed, 1).Answer(IDOK);
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Messages(answerer), std::vector<std::wstring>{LangText(L"275=")});
    EXPECT_EQ(ReadFileBytes((folder.path() / c.written).string()), kPdf);
    if (c.typed != c.written) {
      EXPECT_FALSE(std::filesystem::exists(folder.path() / c.typed));
    }
  }
}

// The save dialog asks about the name as chosen (it adds the PDF filter's ".pdf" and completes a typed
// name to a file it lists before it asks); a name that ".pdf" turned into an existing file's under
// "All files" is asked about here.
TEST_F(ReqLicenseTest, AnExistingFileUnderTheAddedNameIsReplacedOnlyWhenTheHolderAgrees) {
  const std::filesystem::path existing = folder.path() / "old.pdf";
  for (const int answer : {IDNO, IDYES}) {
    std::filesystem::remove(existing);
    world.service.Enqueue(ws::Operation::GetDigitalCertification, Document(kPdf));
    ModalAnswerer answerer;
    RunPage(answerer, [] {}, false);
    // The file appears once the dialog has taken the name, as another program's would: the dialog
    // would otherwise complete the typed name to it and ask itself.
    ChooseFile(answerer, folder.path() / "old", 1, [&] {
      ASSERT_TRUE(WriteOwnerOnlyFile(existing.string(), "old bytes"));
    }).Answer(answer);
    if (answer == IDYES) answerer.Answer(IDOK);
    EXPECT_EQ(Run(), IDOK);
    const std::vector<std::wstring> messages = Messages(answerer);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], LangText(L"832="));
    EXPECT_EQ(ReadFileBytes(existing.string()), answer == IDYES ? kPdf : std::string("old bytes"));
    EXPECT_EQ(messages.size(), answer == IDYES ? 2u : 1u);
  }
}

// A file that cannot be written whole (here: past the file size limit) leaves the old one as it was
// and says so; nothing else stays behind.
TEST_F(ReqLicenseTest, AFileThatCannotBeWrittenLeavesTheOldOne) {
  const std::filesystem::path existing = folder.path() / "kept.pdf";
  ASSERT_TRUE(WriteOwnerOnlyFile(existing.string(), "old bytes"));
  const std::string large(64 * 1024, 'x');
  world.service.Enqueue(ws::Operation::GetDigitalCertification, Document(kPdf + large));
  ModalAnswerer answerer;
  RunPage(answerer, [] {}, false);
  answerer.Then(SaveAs(existing)).Then([](wxDialog&) {
    // Only while the document is written: the save dialog has returned by now.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16 * 1024, RLIM_INFINITY};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    return kLeaveAsEnded;
  });
  answerer.Then([](wxDialog&) {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    return IDOK;
  });
  EXPECT_EQ(Run(), IDOK);
  rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_EQ(Messages(answerer), std::vector<std::wstring>{LangText(L"831=")});
  EXPECT_EQ(ReadFileBytes(existing.string()), "old bytes");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(ReqLicenseTest, AnswersWithoutADocumentKeepTheDialogOpen) {
  const struct {
    const char* name;
    testsvc::Answer answer;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"an empty document", Document(""), {LangText(L"274=")}},
      {"no document", testsvc::Answer::Accepted(), {LangText(L"274=")}},
      {"refused", testsvc::Answer::Refused(4, L"Không có giấy chứng nhận"), {L"Không có giấy chứng nhận"}},
      {"dropped", testsvc::Answer::Drop(), {LangText(L"274=")}},
      {"without return", testsvc::Answer::WithoutReturn(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.Enqueue(ws::Operation::GetDigitalCertification, c.answer);
    ModalAnswerer answerer;
    RunPage(answerer, [] {}, true);
    for (std::size_t i = 0; i < c.shown.size(); ++i) answerer.Answer(IDOK);
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(Messages(answerer), c.shown);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
  }
}

}  // namespace
