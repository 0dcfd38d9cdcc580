// What the pages do already: the PIN prompt, the authentication code, the confirmation check boxes,
// the request members shown on the forms, and the panels' own small handlers.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <string>

#include "core/lang_text.h"
#include "core/service_enums.h"
#include "pages/certs/certificates.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/certs/req_license.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/enrol/req_confirm.h"
#include "pages/renewal/confirm_req.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/auth_info.h"
#include "pages/subscriber/cus_info.h"
#include "pages/token/forgot_pin.h"
#include "pages/token/password.h"
#include "pages/token/pin_code.h"
#include "pages/token/reset_pin.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "ui/combo_box.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;

namespace {

class PageBehaviourTest : public testing::Test {
 protected:
  // Each test gets its own scratch main window for the pages to open over.
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
};

// Clicks a button or box of a running page where a user would.
void Click(CDialog& page, int id) {
  wxWindow* item = page.GetDlgItem(id);
  ASSERT_NE(item, nullptr) << id;
  // Both coordinates are half the control's height. The click lands near the left end, vertically
  // centred, which is on a box's square rather than far along its label.
  gui_test::ClickAt(item, wxPoint(item->GetSize().y / 2, item->GetSize().y / 2));
}

// If the page is still modal, the callback ends it with IDCANCEL. If the page has ended itself,
// kLeaveAsEnded lets DoModal return the page's own code, which is how the tests below see IDOK.
int EndCodeOf(const wxDialog& dialog) { return dialog.IsModal() ? IDCANCEL : kLeaveAsEnded; }

TEST_F(PageBehaviourTest, ThePinPromptHandsOnWhatWasTypedOnlyOnOk) {
  CPassword prompt;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle().ToStdWstring(), LangText(L"11="));
    // The text is kept verbatim on OK, leading and inner spaces included.
    gui_test::TypeText(prompt.GetDlgItem(2026), " 12 34");
    gui_test::PressKey(prompt.GetDlgItem(2026), WXK_RETURN);
    return EndCodeOf(dialog);
  });
  EXPECT_EQ(prompt.DoModal(), IDOK);
  EXPECT_EQ(prompt.m_strPassword, L" 12 34");

  answerer.Then([&](wxDialog& dialog) {
    gui_test::TypeText(prompt.GetDlgItem(2026), "9999");
    gui_test::PressKey(prompt.GetDlgItem(2026), WXK_ESCAPE);
    return EndCodeOf(dialog);
  });
  // Escape leaves m_strPassword at the value of the previous OK, not at "9999".
  EXPECT_EQ(prompt.DoModal(), IDCANCEL);
  EXPECT_EQ(prompt.m_strPassword, L" 12 34");

  answerer.Then([&](wxDialog& dialog) {
    Click(prompt, IDOK);
    return EndCodeOf(dialog);
  });
  EXPECT_EQ(prompt.DoModal(), IDOK);
  // Each run starts with an empty field, so OK without typing hands on an empty password.
  EXPECT_EQ(prompt.m_strPassword, L"");
}

TEST_F(PageBehaviourTest, ThePinPromptShowsTheCallersPromptAsCaptionAndLabel) {
  CPassword prompt;
  prompt.m_strPrompt = LangText(L"355=");
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle().ToStdWstring(), prompt.m_strPrompt);
    EXPECT_EQ(prompt.GetDlgItemText(2027), prompt.m_strPrompt);
    return IDCANCEL;
  });
  prompt.DoModal();
}

TEST_F(PageBehaviourTest, TheAuthenticationCodeIsTrimmedAndTakenOnlyWith4To20Digits) {
  const struct {
    const char* typed;
    const wchar_t* refusalKey;  // nullptr: accepted
    const wchar_t* code;
  } cases[] = {
      {"  1234  ", nullptr, L"1234"},
      {"12345678901234567890", nullptr, L"12345678901234567890"},
      {"", L"315=", L""},
      {"   ", L"315=", L""},
      {"123", L"316=", L"123"},
      {"123456789012345678901", L"316=", L"123456789012345678901"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CAuthInfo page;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      // SetDlgItemText bypasses the typing filter, so spaces and long input reach the OK check
      // unchanged.
      page.SetDlgItemText(1181, wxString::FromUTF8(c.typed).ToStdWstring());
      gui_test::PressKey(page.GetDlgItem(1181), WXK_RETURN);
      if (c.refusalKey) {
        // On refusal the page stays open, and m_strAuthCode already holds the trimmed text: "123"
        // for the short case and empty for blanks.
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(page.m_strAuthCode, c.code);
      }
      return EndCodeOf(dialog);
    });
    // The answer is queued before DoModal so that the refusal message box is closed with OK.
    if (c.refusalKey) answerer.Answer(IDOK);
    const int result = page.DoModal();
    if (c.refusalKey) {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(answerer.Seen().size(), 2u);
      // The page itself is the first dialog seen, and the refusal message box is the second.
      EXPECT_EQ(answerer.Seen()[1].text, LangText(c.refusalKey));
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(page.m_strAuthCode, c.code);
    }
  }
}

// The code field drops a letter as it is typed; a pasted code goes in as it is, and OK refuses one
// that holds a letter, leaving it in the field to be mended.
TEST_F(PageBehaviourTest, TheCodeFieldDropsATypedLetterAndOkRefusesAPastedOne) {
  CAuthInfo page;
  std::wstring typed;
  std::wstring pasted;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    auto* field = page.GetItem<wxTextCtrl>(1181);
    gui_test::TypeText(field, "12a45");
    typed = field->GetValue().ToStdWstring();
    field->SelectAll();
    if (wxTheClipboard->Open()) {
      wxTheClipboard->SetData(new wxTextDataObject(L"12a45"));
      wxTheClipboard->Close();
    }
    gui_test::PressKey(field, 'V', wxMOD_CONTROL);
    // Waits until the paste has replaced the selected "1245", instead of reading the field before
    // the paste arrives.
    gui_test::PumpUntil([field] { return field->GetValue() != "1245"; });
    pasted = field->GetValue().ToStdWstring();
    gui_test::PressKey(field, WXK_RETURN);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(page.GetDlgItemText(1181), L"12a45");
    return EndCodeOf(dialog);
  });
  answerer.Answer(IDOK);  // "316="
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  EXPECT_EQ(typed, L"1245");
  EXPECT_EQ(pasted, L"12a45");
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"316="));
}

// Chooses an entry of the request-method list as the user would.
void ChooseMethod(CAuthInfo& page, int entry) {
  auto* methods = page.GetItem<CComboBox>(1090);
  ASSERT_NE(methods, nullptr);
  // As in Choose, the notification is sent explicitly because the page reacts to the event, not to
  // the selection alone.
  methods->SetSelection(entry);
  wxCommandEvent event(wxEVT_COMBOBOX, 1090);
  event.SetEventObject(methods);
  event.SetInt(entry);
  methods->GetEventHandler()->ProcessEvent(event);
}

TEST_F(PageBehaviourTest, ChoosingTheCodeMethodShowsTheCodeEntryWhateverWasShownBefore) {
  CAuthInfo page;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    const auto codeEntryShown = [&](bool shown) {
      if (shown) {
        // The code-entry label is checked only while it is shown; 1096 stays hidden in both
        // states.
        EXPECT_EQ(page.GetDlgItemText(1178), LangText(L"314="));
      }
      EXPECT_EQ(page.IsItemVisible(1178), shown);
      EXPECT_EQ(page.IsItemVisible(1181), shown);
      EXPECT_FALSE(page.IsItemVisible(1096));
    };
    auto* methods = page.GetItem<CComboBox>(1090);
    EXPECT_EQ(methods->GetCount(), 2u);
    EXPECT_EQ(methods->GetLBText(0), LangText(L"313= "));
    EXPECT_EQ(methods->GetLBText(1), LangText(L"312= "));
    EXPECT_EQ(methods->GetCurSel(), 0);
    codeEntryShown(true);
    ChooseMethod(page, 1);
    codeEntryShown(false);
    ChooseMethod(page, 0);
    codeEntryShown(true);
    // The code method keeps its checks after the other one was chosen.
    page.SetDlgItemText(1181, L"123");
    Click(page, IDOK);
    EXPECT_TRUE(dialog.IsModal());
    return EndCodeOf(dialog);
  });
  answerer.Answer(IDOK);  // "316="
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"316="));
}

// A new registration ends the page with IDOK and no code, whatever the hidden code edit holds, by OK
// and by Enter; the next run offers the code method first again.
TEST_F(PageBehaviourTest, ANewRegistrationEndsThePageWithoutACode) {
  CAuthInfo page;
  page.m_strAuthCode = L"123456";
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "OK");
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(page.GetItem<CComboBox>(1090)->GetCurSel(), 0);
      EXPECT_TRUE(page.IsItemVisible(1181));
      // An invalid code is typed and left there; choosing method 1 makes OK and Enter ignore it.
      page.SetDlgItemText(1181, L"12a");
      ChooseMethod(page, 1);
      if (byEnter) {
        gui_test::PressKey(page.GetDlgItem(1090), WXK_RETURN);
      } else {
        Click(page, IDOK);
      }
      return EndCodeOf(dialog);
    });
    EXPECT_EQ(page.DoModal(), IDOK);
    // Only the page itself is seen, so no message box was raised.
    EXPECT_EQ(answerer.Seen().size(), 1u);  // no message
    EXPECT_EQ(page.m_strAuthCode, L"");
    // The code is set again so the Enter pass starts from the same state the OK pass did.
    page.m_strAuthCode = L"123456";
  }
}

TEST_F(PageBehaviourTest, ConfirmIsOfferedExactlyWhileTheStatementIsTicked) {
  const struct {
    int requestType;
    const wchar_t* statementKey;
  } cases[] = {{ISSUE, L"802="}, {REISSUE, L"802="}, {RENEWAL, L"816="}, {COMPENSATION, L"816="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestType);
    CConfirmCertInfo page;
    page.m_nRequestType = c.requestType;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(page.GetDlgItemText(2143), LangText(c.statementKey));
      EXPECT_FALSE(page.IsItemEnabled(IDOK));
      Click(page, 2143);
      EXPECT_TRUE(page.IsItemEnabled(IDOK));
      Click(page, 2143);
      EXPECT_FALSE(page.IsItemEnabled(IDOK));
      // A third click ticks the statement again, so the final OK is enabled and ends the page with
      // IDOK.
      Click(page, 2143);
      Click(page, IDOK);
      return EndCodeOf(dialog);
    });
    EXPECT_EQ(page.DoModal(), IDOK);
  }
}

TEST_F(PageBehaviourTest, TheTermsPageLoadsOnlyAWebAddressAndOffersOkWhileTheAgreementIsTicked) {
  CReqConfirm page;
  page.m_strUrl = L"file:///etc/passwd";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    auto* terms = page.GetItem<wxWebView>(2179);
    if (terms) {
      // A file address is handed in, and the test expects the web view not to be showing it.
      EXPECT_NE(terms->GetCurrentURL(), "file:///etc/passwd");
    } else {
      ADD_FAILURE() << "no web view for the terms";
    }
    EXPECT_FALSE(page.IsItemEnabled(IDOK));
    Click(page, 2178);
    EXPECT_TRUE(page.IsItemEnabled(IDOK));
    Click(page, IDOK);
    return EndCodeOf(dialog);
  });
  EXPECT_EQ(page.DoModal(), IDOK);
}

TEST_F(PageBehaviourTest, ThePreparedRenewalShowsItsKindProfileAndKeyOptions) {
  const struct {
    int requestType;
    const wchar_t* profileName;
    bool newKeyPair;
    bool backupKey;
    const wchar_t* titleKey;
    int rows;
  } cases[] = {
      {RENEWAL, L" Profile A ", true, true, L"190=", 1},
      {RENEWAL, L"   ", false, true, L"190=", 0},
      {CHANGE_INFO, L"Profile A", true, false, L"244=", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestType);
    CConfirmReq page;
    page.m_nRequestType = c.requestType;
    page.m_strProfileName = c.profileName;
    page.m_bNewKeyPair = c.newKeyPair;
    page.m_bBackupKey = c.backupKey;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetTitle().ToStdWstring(), LangText(c.titleKey));
      EXPECT_EQ(page.GetDlgItemText(2141), LangText(c.titleKey));
      auto* list = page.GetItem<wxListCtrl>(2142);
      EXPECT_EQ(list->GetItemCount(), c.rows);
      if (c.rows == 1) {
        EXPECT_EQ(list->GetItemText(0, 0).ToStdWstring(), LangText(L"818="));
        EXPECT_EQ(list->GetItemText(0, 1).ToStdWstring(), L"Profile A");
      }
      EXPECT_EQ(page.IsDlgButtonChecked(1186), c.newKeyPair ? BST_CHECKED : BST_UNCHECKED);
      // The backup-key box is shown only with a new key pair, and both boxes are disabled on this
      // page.
      EXPECT_EQ(page.IsItemVisible(1196), c.newKeyPair);
      EXPECT_EQ(page.IsDlgButtonChecked(1196), c.backupKey ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_FALSE(page.IsItemEnabled(1186));
      EXPECT_FALSE(page.IsItemEnabled(1196));
      // Enter confirms: with no certificate to replace (no token here) nothing starts, "184=" is shown and
      // the page stays open.
      gui_test::PressKey(page.GetDlgItem(2142), WXK_RETURN);
      // Events are pumped until OK is enabled, then the page is checked to be still open.
      EXPECT_TRUE(gui_test::PumpUntil([&] { return page.IsItemEnabled(IDOK); }));
      EXPECT_TRUE(dialog.IsModal());
      return IDCANCEL;
    });
    answerer.Answer(IDOK);
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    // Seen holds the page and then its message box, in that order.
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, LangText(L"184="));
  }
}

TEST_F(PageBehaviourTest, TheEnrolmentFormsShowTheRequestsContactAndStartWithNoResult) {
  CRegCert registration;
  registration.m_strPhoneContract = L"0912 345 678";
  registration.m_strEmailContract = L"holder@example.vn";
  // A non-zero last response code is set on both forms so that the checks after DoModal show each
  // form clearing it to 0.
  registration.m_nLastResponseCode = 7;
  CReIssueCert reissue;
  reissue.m_strPhoneContract = L"0987 654 321";
  reissue.m_strEmailContract = L"other@example.vn";
  reissue.m_nLastResponseCode = 7;
  reissue.m_bGenerateNewKeyPair = false;
  reissue.m_bBackupKeyEnabled = true;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(registration.GetDlgItemText(1101), L"0912 345 678");
    EXPECT_EQ(registration.GetDlgItemText(1216), L"holder@example.vn");
    // Enter is GenCSR: the free form still has its profile prompt chosen.
    gui_test::PressKey(registration.GetDlgItem(1062), WXK_RETURN);
    EXPECT_TRUE(dialog.IsModal());
    return IDCANCEL;
  });
  // Callbacks and answers are consumed in queue order: the registration form, its message, the
  // re-issue form, its message. Hence the expected texts sit at indices 1 and 3.
  answerer.Answer(IDOK);
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(reissue.GetDlgItemText(2070), L"0987 654 321");
    EXPECT_EQ(reissue.GetDlgItemText(2071), L"other@example.vn");
    EXPECT_EQ(reissue.IsDlgButtonChecked(1186), BST_UNCHECKED);
    // With no new key pair, 1189 is hidden and 1186 is unchecked and disabled.
    EXPECT_FALSE(reissue.IsItemVisible(1189));
    EXPECT_FALSE(reissue.IsItemEnabled(1186));
    // Enter is GenCSR here too: no province is chosen.
    gui_test::PressKey(reissue.GetDlgItem(2061), WXK_RETURN);
    EXPECT_TRUE(dialog.IsModal());
    return IDCANCEL;
  });
  answerer.Answer(IDOK);
  EXPECT_EQ(registration.DoModal(), IDCANCEL);
  EXPECT_EQ(registration.m_nLastResponseCode, 0);
  EXPECT_EQ(reissue.DoModal(), IDCANCEL);
  EXPECT_EQ(reissue.m_nLastResponseCode, 0);
  ASSERT_EQ(answerer.Seen().size(), 4u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"308="));
  EXPECT_EQ(answerer.Seen()[3].text, LangText(L"309="));
}

TEST_F(PageBehaviourTest, TheRenewalPageOpensWithTheKeyOptionsItWasGiven) {
  for (const bool newKeyPair : {false, true}) {
    Renew page;
    page.m_bNewKeyPair = newKeyPair;
    page.m_bBackupKey = true;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog&) {
      // The new-key-pair box follows the given flag, and the backup box is shown only with it.
      EXPECT_EQ(page.IsDlgButtonChecked(1186), newKeyPair ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(page.IsItemVisible(1196), newKeyPair);
      EXPECT_EQ(page.IsDlgButtonChecked(1196), BST_CHECKED);
      return IDCANCEL;
    });
    page.DoModal();
  }
}

TEST_F(PageBehaviourTest, EnterOnTheContactPageDoesNotReportContactDataAsConfirmed) {
  CCusInfo page;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    gui_test::PressKey(page.GetDlgItem(1159), WXK_RETURN);
    EXPECT_TRUE(dialog.IsModal());
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

TEST_F(PageBehaviourTest, DownloadWithoutACertificateSaysThereIsNone) {
  CReqLicense page;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    // No token certificate: the list and Download are off; Download's command still says why.
    EXPECT_FALSE(page.IsItemEnabled(2090));
    EXPECT_FALSE(page.IsItemEnabled(IDOK));
    // SendCommand delivers the IDOK command even though the button is disabled, so the handler's
    // message is still shown.
    page.SendCommand(IDOK);
    EXPECT_TRUE(dialog.IsModal());
    return IDCANCEL;
  });
  answerer.Answer(IDOK);  // the message box, opened by the click
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[1].text, LangText(L"201="));
}

TEST_F(PageBehaviourTest, TheForgottenPinDialogNamesTheIdentityOfThePersonOrTheOrganisation) {
  CForgotPIN page;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    // Box 2125 starts checked with the "231=" label; choosing 2126 switches the label to "233=",
    // and choosing 2125 switches it back.
    EXPECT_EQ(page.IsDlgButtonChecked(2125), BST_CHECKED);
    EXPECT_EQ(page.GetDlgItemText(2127), LangText(L"231="));
    EXPECT_FALSE(page.IsItemEnabled(2122));
    EXPECT_FALSE(page.IsItemEnabled(2132));
    Click(page, 2126);
    EXPECT_EQ(page.GetDlgItemText(2127), LangText(L"233="));
    Click(page, 2125);
    EXPECT_EQ(page.GetDlgItemText(2127), LangText(L"231="));
    return EndCodeOf(dialog);
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

class PanelBehaviourTest : public testing::Test {
 protected:
  // The panels are children of a 700 by 500 scratch main window rather than modal dialogs.
  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow, wxSize(700, 500)};

  template <class Page>
  void Place(Page& page) {
    ASSERT_TRUE(page.Create(window.panel()));
    page.MoveWindow(wxRect(window.panel()->GetClientSize()));
    page.ShowWindow(true);
    gui_test::PumpEvents();
  }
};

TEST_F(PanelBehaviourTest, TheCertificatePageShowsTheLoginViewAndLogsOut) {
  CCertificates page;
  Place(page);
  page.ShowLoginMode();
  // The login view shows and enables 130, 123, 124 and 129, and both hides and disables 131, 133
  // and 135.
  for (int id : {130, 123, 124, 129}) EXPECT_TRUE(page.IsItemVisible(id) && page.IsItemEnabled(id)) << id;
  for (int id : {131, 133, 135}) EXPECT_FALSE(page.IsItemVisible(id) || page.IsItemEnabled(id)) << id;
  EXPECT_EQ(page.GetDlgItemText(1123), LangText(L"10="));
  EXPECT_FALSE(page.m_bLoggedIn);

  page.m_bLoggedIn = true;
  page.ShowLoginMode();
  // ShowLoginMode changes only the controls; logging out is what clears m_bLoggedIn.
  EXPECT_TRUE(page.m_bLoggedIn) << "the login view leaves the log-in as it is";
  page.OnBnClickedLogout();
  EXPECT_FALSE(page.m_bLoggedIn);
  EXPECT_TRUE(page.IsItemVisible(130));

  gui_test::TypeText(page.GetDlgItem(130), "1234");
  Click(page, 124);
  // Button 124 empties entry 130.
  EXPECT_EQ(page.GetDlgItemText(130), L"");
}

TEST_F(PanelBehaviourTest, ThePinChangeCancelEmptiesTheThreeEntries) {
  CPinCode page;
  Place(page);
  for (int id : {120, 121, 122}) page.SetDlgItemText(id, L"secret");
  Click(page, 124);
  // Button 124 empties all three PIN entries and leaves m_bPinChanged false.
  for (int id : {120, 121, 122}) EXPECT_EQ(page.GetDlgItemText(id), L"") << id;
  EXPECT_FALSE(page.m_bPinChanged);
}

TEST_F(PanelBehaviourTest, UnlockIsOfferedWhileAnUnlockCodeIsTyped) {
  CResetPin page;
  Place(page);
  EXPECT_FALSE(page.IsItemEnabled(164));
  gui_test::TypeText(page.GetDlgItem(172), "AB12");
  // Unlock (164) is enabled only while 172 holds text. Clearing it with SetDlgItemText disables
  // the button again, so the page follows changes made by code as well.
  EXPECT_TRUE(page.IsItemEnabled(164));
  page.SetDlgItemText(172, L"");
  EXPECT_FALSE(page.IsItemEnabled(164));
}

}  // namespace
