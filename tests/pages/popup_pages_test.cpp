// Every popup page builds from its template with its language texts and a sound layout, and ends with
// IDCANCEL through the entry the main window cancels it with and through its own cancel button.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

#include "core/lang_text.h"
#include "pages/certs/cert_delete.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/certs/req_license.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/enrol/req_confirm.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/auth_info.h"
#include "pages/subscriber/cus_info.h"
#include "pages/subscriber/req_change_info.h"
#include "pages/token/forgot_pin.h"
#include "pages/token/password.h"
#include "pages/token/req_unlock.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/pages/layout_check.h"

using gui_test::ModalAnswerer;

namespace {

// One row of the parameterised table: how to build a page, how the main window cancels it, and
// what the build test checks on it.
struct PopupCase {
  const char* name;
  // Builds a fresh page on each call, so each test of each row starts with a page whose window has
  // not been created yet.
  std::function<std::unique_ptr<CPopupDialog>()> make;
  // How the main window cancels the page when the token goes away (after hiding it).
  std::function<void(CPopupDialog&)> cancelEntry;
  const wchar_t* captionKey;  // nullptr: no caption
  int titleId;                // 0: no title of its own
  int cancelButton;           // 0: none; the page is left with Escape, or else with its close command
  // Read only when cancelButton is 0. True means Escape leaves the page modal, and the second test
  // then ends it with Close.
  bool swallowsEscape = false;
};

// Returns a factory for a default-constructed Page held as a CPopupDialog, so Page must derive
// from CPopupDialog.
template <class Page>
std::function<std::unique_ptr<CPopupDialog>()> Make() {
  return [] { return std::make_unique<Page>(); };
}

// The common cancel entry, used by rows whose page is cancelled through the base class's OnCancel.
void Cancel(CPopupDialog& page) { page.OnCancel(); }

// Cancel entry for pages cancelled through their own button handler. The static_cast is unchecked,
// so Page must be the type that the same row's factory builds.
template <class Page>
void CancelHandler(CPopupDialog& page) {
  static_cast<Page&>(page).OnBnClickedCancel();
}

// Fields in order: name, factory, cancel entry, caption key, title id, cancel button id, and
// swallowsEscape where it is set. forgot_pin and auto_renew have no cancel button; auto_renew
// alone keeps Escape and is ended with Close.
const PopupCase kPopups[] = {
    {"password", Make<CPassword>(), Cancel, L"11=", 0, IDCANCEL},
    {"req_unlock", Make<CReqUnlock>(), Cancel, L"300=", 2037, 1098},
    {"forgot_pin", Make<CForgotPIN>(), Cancel, L"352=", 2123, 0},
    {"cert_delete", Make<CCertDelete>(), CancelHandler<CCertDelete>, L"12=", 2146, 2160},
    {"req_license", Make<CReqLicense>(), Cancel, L"46=", 2088, IDCANCEL},
    {"confirm_cert_info", Make<CConfirmCertInfo>(), Cancel, L"800=", 2141, IDCANCEL},
    {"reg_cert", Make<CRegCert>(), CancelHandler<CRegCert>, L"239=", 1241, 1240},
    {"re_issue_cert", Make<CReIssueCert>(), CancelHandler<CReIssueCert>, L"252=", 2051, 2073},
    {"req_confirm", Make<CReqConfirm>(), Cancel, nullptr, 0, IDCANCEL},
    {"req_change_info", Make<CReqChangeInfo>(), CancelHandler<CReqChangeInfo>, L"244=", 1241, 2031},
    {"cus_info", Make<CCusInfo>(), Cancel, L"45=", 1166, 1172},
    {"auth_info", Make<CAuthInfo>(), Cancel, L"311=", 0, IDCANCEL},
    {"renew", Make<Renew>(), CancelHandler<Renew>, L"190=", 1118, 1042},
    {"confirm_req", Make<CConfirmReq>(), CancelHandler<CConfirmReq>, L"190=", 2141, IDCANCEL},
    {"auto_renew", Make<CAutoRenew>(), Cancel, nullptr, 0, 0, true},
};

class PopupPagesTest : public testing::TestWithParam<PopupCase> {
 protected:
  // The scratch main window is a member, so it exists before the test body builds the page and
  // lives until the test ends.
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

TEST_P(PopupPagesTest, BuildsWithItsTextsAndEndsAsCancelledThroughTheMainWindowsEntry) {
  const PopupCase& c = GetParam();
  const auto page = c.make();
  // The callback given to Then runs while the page's modal run is going on. Returning
  // kLeaveAsEnded tells the answerer that the callback has already ended the dialog.
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    if (c.captionKey) {
      EXPECT_EQ(dialog.GetTitle().ToStdWstring(), LangText(c.captionKey));
    }
    // Every control that the template gives a language key must show non-empty text. The failure
    // message names the control's id.
    for (const res::ControlTemplate& control : page->GetTemplate()->controls) {
      if (control.langKey) {
        EXPECT_FALSE(page->GetDlgItemText(control.id).empty()) << control.id;
      }
    }
    if (c.titleId) {
      EXPECT_TRUE(page_test::IsBold(page->GetDlgItem(c.titleId))) << "title " << c.titleId;
    }
    // Each layout fault is its own failure, so one run reports all of them.
    for (const std::string& fault : page_test::LayoutFaults(&dialog)) ADD_FAILURE() << fault;
    gui_test::SaveScreenshot(&dialog, std::string("page_") + c.name);
    // Hides the page before cancelling it, the same order as the main window's entry described at
    // cancelEntry.
    page->ShowWindow(false);
    c.cancelEntry(*page);
    return gui_test::kLeaveAsEnded;
  });
  // DoModal returns only after the cancel entry has ended the run, and IDCANCEL shows that the
  // entry ended it as cancelled.
  EXPECT_EQ(page->DoModal(), IDCANCEL);
  EXPECT_FALSE(page->IsWindow());
  // No queued answer is left over, so the page opened no other modal dialog.
  EXPECT_EQ(answerer.Pending(), 0u);
}

TEST_P(PopupPagesTest, TheUsersWayOutEndsItAsCancelled) {
  const PopupCase& c = GetParam();
  const auto page = c.make();
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    // Clicks the button's centre in its own coordinates. For example, an 80×24 button is clicked
    // at (40, 12).
    if (c.cancelButton) {
      wxWindow* button = page->GetDlgItem(c.cancelButton);
      gui_test::ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    } else {
      gui_test::PressKey(&dialog, WXK_ESCAPE);
      // A page that swallows Escape is still modal here, and Close then ends it. Any other page
      // must already have left its modal run.
      EXPECT_EQ(dialog.IsModal(), c.swallowsEscape);
      if (dialog.IsModal()) dialog.Close();
    }
    // Returns kLeaveAsEnded only once the dialog is no longer modal, and -1 otherwise.
    return dialog.IsModal() ? -1 : gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(page->DoModal(), IDCANCEL);
}

// Each instantiated test takes the row's name as its suffix, for example
// Pages/PopupPagesTest.TheUsersWayOutEndsItAsCancelled/password.
INSTANTIATE_TEST_SUITE_P(Pages, PopupPagesTest, testing::ValuesIn(kPopups),
                         [](const testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

// A page with nested dialogs closes the open one before it ends itself as cancelled. (The nested
// dialog stands here as a modeless window: wx cannot end an outer modal run from within a nested one.)
struct NestedCase {
  const char* name;
  std::function<std::unique_ptr<CPopupDialog>()> make;
  // Given the page, returns the nested dialog that is a member of it.
  std::function<CPopupDialog&(CPopupDialog&)> nested;
  std::function<void(CPopupDialog&)> cancelEntry;
};

// Turns a pointer to a member into an accessor that casts the page to Page. Page is given
// explicitly when the member is declared in CEnrolmentForm, so the cast goes to that base.
template <class Page, class Nested>
std::function<CPopupDialog&(CPopupDialog&)> NestedOf(Nested Page::*member) {
  return [member](CPopupDialog& page) -> CPopupDialog& { return static_cast<Page&>(page).*member; };
}

// One row for each nested member. A page with two nested dialogs, such as renew, has one row for
// each of them.
const NestedCase kNested[] = {
    {"cert_delete_code_prompt", Make<CCertDelete>(), NestedOf(&CCertDelete::m_codePrompt), CancelHandler<CCertDelete>},
    {"reg_cert_confirmation", Make<CRegCert>(), NestedOf<CEnrolmentForm>(&CEnrolmentForm::m_confirmCertInfo),
     CancelHandler<CRegCert>},
    {"re_issue_cert_confirmation", Make<CReIssueCert>(), NestedOf<CEnrolmentForm>(&CEnrolmentForm::m_confirmCertInfo),
     CancelHandler<CReIssueCert>},
    {"req_change_info_confirmation", Make<CReqChangeInfo>(), NestedOf(&CReqChangeInfo::m_confirmCertInfo),
     CancelHandler<CReqChangeInfo>},
    {"req_change_info_terms", Make<CReqChangeInfo>(), NestedOf(&CReqChangeInfo::m_reqConfirm), CancelHandler<CReqChangeInfo>},
    {"renew_confirmation", Make<Renew>(), NestedOf(&Renew::m_confirmCertInfo), CancelHandler<Renew>},
    {"renew_terms", Make<Renew>(), NestedOf(&Renew::m_reqConfirm), CancelHandler<Renew>},
    {"confirm_req_confirmation", Make<CConfirmReq>(), NestedOf(&CConfirmReq::m_confirmCertInfo), CancelHandler<CConfirmReq>},
    {"confirm_req_terms", Make<CConfirmReq>(), NestedOf(&CConfirmReq::m_reqConfirm), CancelHandler<CConfirmReq>},
};

class NestedPopupTest : public testing::TestWithParam<NestedCase> {
 protected:
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

TEST_P(NestedPopupTest, TheCancelEntryClosesTheOpenNestedDialogAndEndsThePage) {
  const NestedCase& c = GetParam();
  const auto page = c.make();
  // The nested dialog is taken before the run, and the reference stays valid as long as the page
  // that holds it.
  CPopupDialog& nested = c.nested(*page);
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // Creates the nested dialog as a modeless child of the page's window, as the note above the
    // struct explains.
    EXPECT_TRUE(nested.Create(page->GetWindow()));
    EXPECT_TRUE(nested.GetWindow()->IsShown());
    page->ShowWindow(false);
    c.cancelEntry(*page);
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(page->DoModal(), IDCANCEL);
  // After the page ends, the nested window must still exist but be hidden. The ASSERT stops the
  // test before GetWindow is used on a window that is gone, and the test destroys the window
  // itself.
  ASSERT_TRUE(nested.IsWindow());
  EXPECT_FALSE(nested.GetWindow()->IsShown());
  nested.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Pages, NestedPopupTest, testing::ValuesIn(kNested),
                         [](const testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

}  // namespace
