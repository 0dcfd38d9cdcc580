// The registration form: free, with the rows and identity combos following the customer type, the
// contact mirrors and the refused characters; prepared, split from the service's subject and locked.
// The re-issue form: always prepared, listing every profile of the group.
#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "core/service_enums.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/page_frame.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

using gui_test::ModalAnswerer;

namespace {

// The nine row edits, listed in the order that every expected row vector in these tests follows.
// kRowLabels below pairs with it index for index, so entry i of RowsShown and entry i of RowLabels
// describe the same row.
constexpr int kRowEdits[] = {1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213};
constexpr int kRowLabels[] = {1073, 1074, 1076, 1152, 1078, 1029, 1080, 1082, 1171};

// Builds a profile by aggregate order: id, shown name, then the flag saying whether the profile is
// offered for issue. The forms list only profiles with that flag set, except the re-issue form.
ws::CertificationProfileDetail Profile(int id, const std::wstring& name, bool forIssue) {
  return {id, name, forIssue};
}

// Every CA gets the same enterprise and personal groups. The enterprise group holds one issuable
// and one non-issuable profile, so the free form's profile list shows that the non-issuable one is
// left out.
ws::CertificationProfiles Ca(const std::wstring& name, std::vector<ws::CertificationProfileDetail> staff) {
  ws::CertificationProfiles ca;
  ca.caName = name;
  ca.enterpriseProfile = ws::ProfileGroup{{Profile(1, L"Org 1y", true), Profile(2, L"Org old", false)}};
  ca.personalProfile = ws::ProfileGroup{{Profile(3, L"Person 1y", true)}};
  ca.staffProfile = ws::ProfileGroup{std::move(staff)};
  return ca;
}

// Id 21 is used three times. It is issuable in the first CA, and appears in the second CA twice:
// once not issuable ("Staff old") and once issuable ("Staff B2"). The prepared-request tests rely
// on this to show which CA and which entry the form settles on.
std::shared_ptr<ws::CertificationProfilesAndCAs> TwoCas() {
  auto cas = std::make_shared<ws::CertificationProfilesAndCAs>();
  cas->certificationProfiles = {
      Ca(L"CA one", {Profile(20, L"Staff A", true), Profile(21, L"Staff B", true)}),
      Ca(L"CA two", {Profile(21, L"Staff old", false), Profile(22, L"Staff C", true), Profile(21, L"Staff B2", true)}),
  };
  return cas;
}

class EnrolmentFormsTest : public testing::Test {
 protected:
  // The page's inputs are set directly on its members before any test opens it, because DoModal
  // reads them while the form starts.
  EnrolmentFormsTest() {
    const auto cas = TwoCas();
    page.m_pProfilesAndCAs = cas;
    // This is the aliasing constructor of shared_ptr. It points at the first CA but shares
    // ownership of the whole set, so the CA stays valid while the page holds it.
    page.m_pCaProfiles = std::shared_ptr<const ws::CertificationProfiles>(cas, &cas->certificationProfiles[0]);
    page.m_provinces = {L"Hà Nội", L"Hồ Chí Minh"};
  }

  CComboBox* Combo(int id) { return page.GetItem<CComboBox>(id); }
  CColorEdit* Edit(int id) { return page.GetItem<CColorEdit>(id); }

  // Reads a combo's entries in index order through GetLBText. Index 0 is included, which on these
  // forms is often the prompt entry.
  std::vector<std::wstring> Items(int id) {
    std::vector<std::wstring> items;
    for (int i = 0; i < static_cast<int>(Combo(id)->GetCount()); ++i) items.push_back(Combo(id)->GetLBText(i));
    return items;
  }

  // Picks an item of a combo as the user does: the selection, then its notification.
  void Choose(int id, int item) {
    Combo(id)->SetSelection(item);
    // The form reacts to the wxEVT_COMBOBOX notification, not to the selection alone. So the event
    // is built with the id, object and index that a user's pick carries, and handed to the combo's
    // own handler.
    wxCommandEvent event(wxEVT_COMBOBOX, id);
    event.SetEventObject(Combo(id));
    event.SetInt(item);
    Combo(id)->GetEventHandler()->ProcessEvent(event);
  }

  std::vector<bool> RowsShown() {
    std::vector<bool> shown;
    for (int id : kRowEdits) shown.push_back(page.IsItemVisible(id));
    return shown;
  }

  std::vector<std::wstring> RowLabels() {
    std::vector<std::wstring> labels;
    for (int id : kRowLabels) labels.push_back(page.GetDlgItemText(id));
    return labels;
  }

  // Builds the label text a mandatory row carries from a language key, so expected labels are
  // written the same way the form writes them.
  static std::wstring Required(const wchar_t* key) { return pages::RequiredLabel(key); }

  // Declared before the page, so the main window is built first and destroyed after the page.
  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow};
  CRegCert page;
};

TEST_F(EnrolmentFormsTest, FreeFormOpensForAnOrganisation) {
  ModalAnswerer answerer;
  // The callback runs while the form is modal, and its return value becomes DoModal's result.
  // Every check here therefore sees the form as it opens.
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle().ToStdWstring(), LangText(L"239="));
    EXPECT_EQ(Combo(1235)->GetCurSel(), ENTERPRISE);
    EXPECT_EQ(Items(1235), (std::vector<std::wstring>{LangText(L"280= "), LangText(L"281= "), LangText(L"282= ")}));
    // For an organisation, rows 0 to 6 are shown and the last two are hidden. The hidden rows'
    // labels are empty, as the label vector below shows.
    EXPECT_EQ(RowsShown(), (std::vector<bool>{true, true, true, true, true, true, true, false, false}));
    EXPECT_EQ(RowLabels(), (std::vector<std::wstring>{Required(L"327="), Required(L"328="), LangText(L"329="),
                                                       Required(L"337="), LangText(L"195="), LangText(L"221="),
                                                       LangText(L"234="), L"", L""}));
    EXPECT_EQ(page.GetDlgItemText(1084), LangText(L"235="));
    EXPECT_FALSE(page.IsItemEnabled(1229));
    EXPECT_TRUE(page.IsItemEnabled(1231));
    EXPECT_EQ(Combo(1231)->GetCurSel(), 1);
    // The enterprise group holds "Org 1y" (issuable) and "Org old" (not issuable), so the list is
    // the prompt plus "Org 1y" only.
    EXPECT_EQ(Items(1097), (std::vector<std::wstring>{LangText(L"306= "), L"Org 1y"}));
    EXPECT_EQ(Combo(1097)->GetCurSel(), 0);
    EXPECT_EQ(Items(1088), (std::vector<std::wstring>{LangText(L"307= "), L"Hà Nội", L"Hồ Chí Minh"}));
    EXPECT_EQ(Combo(1088)->GetCurSel(), 0);
    EXPECT_TRUE(page.IsItemEnabled(1185));
    EXPECT_EQ(page.IsDlgButtonChecked(1185), BST_UNCHECKED);
    // All nine rows are editable on the free form, including the two hidden ones.
    for (int id : kRowEdits) EXPECT_TRUE(Edit(id)->IsEditable()) << id;
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

TEST_F(EnrolmentFormsTest, TheCustomerTypeRelabelsAndHidesTheRows) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // Choosing a person leaves five rows shown. Combo 1229 is enabled with six entries, while
    // combo 1231 falls back to index 0 and is disabled.
    Choose(1235, PERSONAL);
    EXPECT_EQ(RowsShown(), (std::vector<bool>{true, true, true, true, true, false, false, false, false}));
    EXPECT_EQ(RowLabels(), (std::vector<std::wstring>{Required(L"326="), Required(L"330="), LangText(L"195="),
                                                       LangText(L"221="), LangText(L"234="), L"", L"", L"", L""}));
    EXPECT_EQ(Items(1229).size(), 6u);
    EXPECT_TRUE(page.IsItemEnabled(1229));
    EXPECT_EQ(Combo(1231)->GetCurSel(), 0);
    EXPECT_FALSE(page.IsItemEnabled(1231));
    EXPECT_EQ(Items(1097), (std::vector<std::wstring>{LangText(L"306= "), L"Person 1y"}));
    // On a person, the second row's label follows the entry chosen in combo 1229; entry 4 gives
    // the "337=" label.
    Choose(1229, 4);
    EXPECT_EQ(page.GetDlgItemText(1074), Required(L"337="));

    Choose(1235, STAFF);
    // For staff, all nine rows are shown. Combo 1229 shrinks to four entries, and both 1229 and
    // 1231 are enabled.
    EXPECT_EQ(RowsShown(), std::vector<bool>(9, true));
    EXPECT_EQ(Items(1229).size(), 4u);
    EXPECT_TRUE(page.IsItemEnabled(1229));
    EXPECT_TRUE(page.IsItemEnabled(1231));
    EXPECT_EQ(RowLabels(), (std::vector<std::wstring>{Required(L"326="), Required(L"330="), LangText(L"195="),
                                                       LangText(L"221="), LangText(L"234="), LangText(L"246="),
                                                       LangText(L"329="), Required(L"328="), Required(L"337=")}));
    // Entry 2 of 1229 relabels the second row, and entry 2 of 1231 relabels the ninth row (label
    // 1171).
    Choose(1229, 2);
    Choose(1231, 2);
    EXPECT_EQ(page.GetDlgItemText(1074), Required(L"331="));
    EXPECT_EQ(page.GetDlgItemText(1171), Required(L"333="));
    // The staff profiles come from the first CA, the one m_pCaProfiles points at. Both of its
    // staff profiles are issuable, so both are listed.
    EXPECT_EQ(Items(1097), (std::vector<std::wstring>{LangText(L"306= "), L"Staff A", L"Staff B"}));

    // Going back to an organisation resets 1229 to index 0 and disables it. Entry 3 of 1231 then
    // relabels the fourth row (label 1152).
    Choose(1235, ENTERPRISE);
    EXPECT_EQ(Combo(1229)->GetCurSel(), 0);
    EXPECT_FALSE(page.IsItemEnabled(1229));
    Choose(1231, 3);
    EXPECT_EQ(page.GetDlgItemText(1152), Required(L"335="));
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

TEST_F(EnrolmentFormsTest, ContactsMirrorTheirRowsByType) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    Choose(1235, PERSONAL);
    // For a person, the third row's edit is copied into 1216 and the fourth row's edit into 1101.
    // PumpEvents lets the change notifications arrive before the copies are read.
    gui_test::TypeText(page.GetDlgItem(1065), "a@b.vn");
    gui_test::PumpEvents();
    EXPECT_EQ(page.GetDlgItemText(1216), L"a@b.vn");
    gui_test::TypeText(page.GetDlgItem(1203), "0903");
    gui_test::PumpEvents();
    EXPECT_EQ(page.GetDlgItemText(1101), L"0903");

    Choose(1235, ENTERPRISE);
    // The mirror is emptied first, so an empty value afterwards proves that typing in 1065 no
    // longer reaches it for an organisation.
    page.SetDlgItemText(1216, L"");
    gui_test::TypeText(page.GetDlgItem(1065), "x");  // row 3 is OU now
    gui_test::TypeText(page.GetDlgItem(1062), "Cty");
    gui_test::PumpEvents();
    EXPECT_EQ(page.GetDlgItemText(1216), L"");
    // For an organisation, the first row's text is copied into the second row instead.
    EXPECT_EQ(page.GetDlgItemText(1063), L"Cty");
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

TEST_F(EnrolmentFormsTest, AttributeCharactersAreRefusedTypedOrPasted) {
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // The form removes =, \, + and " as they are typed, so "a=b\c+d"e" ends as "abcde".
    gui_test::TypeText(page.GetDlgItem(1062), "a=b\\c+d\"e");
    gui_test::PumpEvents();
    EXPECT_EQ(page.GetDlgItemText(1062), L"abcde");
    // If the clipboard cannot be opened, nothing is placed on it and the paste check below fails
    // rather than pasting stale data.
    if (wxTheClipboard->Open()) {
      wxTheClipboard->SetData(new wxTextDataObject("x=\\+\"y"));
      wxTheClipboard->Close();
    }
    gui_test::PressKey(page.GetDlgItem(1062), 'V', wxMOD_CONTROL);  // over the selected text
    gui_test::PumpEvents();
    // The pasted "x=\+"y" replaces the whole field and loses the same four characters, which
    // leaves "xy".
    EXPECT_EQ(page.GetDlgItemText(1062), L"xy");
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
}

TEST_F(EnrolmentFormsTest, APreparedRequestIsSplitIntoLockedRowsWithTheProfileFoundById) {
  // A prepared request takes its values from these members instead of the user. The customer type
  // comes from m_strCertType and the row values from the subject DN.
  page.m_bPreparedRequest = true;
  page.m_strCertType = L"STAFF";
  page.m_strSubjectDn =
      L"CN=Trần B, 0.9.2342.19200300.100.1.1=HC:B 123, O=Cty X\\, Y, 0.9.2342.19200300.100.1.1=MNS:77, "
      L"T=Trưởng phòng, telephoneNumber=0903 1, E=b@x.vn, L=Q1, ST=Bạc Liêu, C=VN";
  page.m_nProfileId = 21;
  page.m_bBackupKeyEnabled = true;
  page.m_strPhoneContract = L"0903";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(Combo(1235)->GetCurSel(), STAFF);
    EXPECT_FALSE(page.IsItemEnabled(1235));
    // Traced from the DN: CN fills row 0, and the "HC:B 123" value arrives as "B123" with its
    // prefix and spaces gone. E fills row 2, "0903 1" loses its space, L fills row 4 and T fills
    // row 5. Row 6 stays empty. "Cty X\, Y" loses its escape, and "MNS:77" keeps only "77".
    const std::vector<std::wstring> rows{L"Trần B", L"B123", L"b@x.vn", L"09031", L"Q1", L"Trưởng phòng", L"",
                                         L"Cty X, Y", L"77"};
    for (int row = 0; row < 9; ++row) {
      EXPECT_EQ(page.GetDlgItemText(kRowEdits[row]), rows[row]) << row;
      EXPECT_FALSE(Edit(kRowEdits[row])->IsEditable()) << row;
      // Each locked row carries the same fixed background value, besides being read-only.
      EXPECT_EQ(Edit(kRowEdits[row])->GetBkColor(), 0xC8C8C8u) << row;
    }
    EXPECT_FALSE(Edit(1101)->IsEditable());
    EXPECT_EQ(page.GetDlgItemText(1101), L"0903");
    // The prepared request also sets both identity-kind combos to entry 2 and locks them.
    EXPECT_EQ(Combo(1229)->GetCurSel(), 2);
    EXPECT_EQ(Combo(1231)->GetCurSel(), 2);
    EXPECT_FALSE(page.IsItemEnabled(1229));
    EXPECT_FALSE(page.IsItemEnabled(1231));
    // Profile 21 is listed for issue by both CAs: the later one's list, where it is the second.
    EXPECT_EQ(Items(1097), (std::vector<std::wstring>{LangText(L"306= "), L"Staff C", L"Staff B2"}));
    EXPECT_EQ(Combo(1097)->GetCurSel(), 2);
    EXPECT_FALSE(page.IsItemEnabled(1097));
    // A province the list lacks is still shown.
    EXPECT_EQ(Items(1088), (std::vector<std::wstring>{LangText(L"307= "), L"Bạc Liêu"}));
    EXPECT_EQ(Combo(1088)->GetCurSel(), 1);
    EXPECT_FALSE(page.IsItemEnabled(1088));
    EXPECT_EQ(page.IsDlgButtonChecked(1185), BST_CHECKED);
    EXPECT_FALSE(page.IsItemEnabled(1185));
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  // The C attribute is not shown in any row but is kept in m_strCountry once the form has run.
  EXPECT_EQ(page.m_strCountry, L"VN");
}

TEST_F(EnrolmentFormsTest, APreparedProfileNameIsShownAsTheOnlyChoice) {
  page.m_bPreparedRequest = true;
  page.m_strCertType = L"PERSONAL";
  page.m_strSubjectDn = L"CN=A, 0.9.2342.19200300.100.1.1=CMND:1, ST=Hà Nội";
  // A given profile name takes precedence over the lookup by id, as the single entry after the
  // prompt shows.
  page.m_strProfileName = L"Named profile";
  page.m_nProfileId = 3;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    EXPECT_EQ(Items(1097), (std::vector<std::wstring>{LangText(L"306= "), L"Named profile"}));
    EXPECT_EQ(Combo(1097)->GetCurSel(), 1);
    EXPECT_EQ(RowsShown(), (std::vector<bool>{true, true, true, true, true, false, false, false, false}));
    return IDCANCEL;
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  // This DN has no C attribute, so the country stays empty.
  EXPECT_EQ(page.m_strCountry, L"");
}

TEST_F(EnrolmentFormsTest, TheReissueFormListsEveryProfileOfTheGroupAndKeepsItsContacts) {
  CReIssueCert reissue;
  const auto cas = TwoCas();
  reissue.m_pProfilesAndCAs = cas;
  reissue.m_pCaProfiles = std::shared_ptr<const ws::CertificationProfiles>(cas, &cas->certificationProfiles[0]);
  reissue.m_provinces = {L"Hà Nội"};
  reissue.m_bPreparedRequest = true;
  reissue.m_strCertType = L"STAFF";
  reissue.m_strSubjectDn =
      L"CN=A\\, B, 0.9.2342.19200300.100.1.1=CMND:12\\,34, O=Cty, 0.9.2342.19200300.100.1.1=MDV:7, "
      L"telephoneNumber=0911, E=row@x.vn, ST=Hà Nội, C=VN";
  reissue.m_nProfileId = 21;
  reissue.m_strPhoneContract = L"0903";
  reissue.m_strEmailContract = L"contract@x.vn";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle().ToStdWstring(), LangText(L"252="));
    // Every profile of the later CA's group, no prompt, the first entry with the id chosen.
    auto* profiles = reissue.GetItem<CComboBox>(2053);
    // The re-issue list shows all three staff profiles of the second CA with no prompt. That
    // includes "Staff old", which is not issuable. The first id-21 entry, at index 0, is selected.
    EXPECT_EQ(profiles->GetCount(), 3u);
    // Returning early keeps a list of the wrong size from being indexed below.
    if (profiles->GetCount() != 3u) return IDCANCEL;
    EXPECT_EQ(profiles->GetLBText(0), L"Staff old");
    EXPECT_EQ(profiles->GetCurSel(), 0);
    EXPECT_FALSE(reissue.IsItemEnabled(2053));
    // The escaped comma in "A\, B" comes out as a plain comma.
    EXPECT_EQ(reissue.GetDlgItemText(2061), L"A, B");
    EXPECT_EQ(reissue.GetDlgItemText(2062), L"12\\");
    EXPECT_EQ(reissue.GetDlgItemText(2068), L"Cty");
    EXPECT_EQ(reissue.GetDlgItemText(2069), L"7");
    // The contacts show the request's contract phone and e-mail, not the telephoneNumber and E
    // values of the DN.
    EXPECT_EQ(reissue.GetDlgItemText(2070), L"0903");
    EXPECT_EQ(reissue.GetDlgItemText(2071), L"contract@x.vn");
    EXPECT_EQ(reissue.GetDlgItemText(2076), Required(L"330="));
    EXPECT_FALSE(reissue.IsItemEnabled(2052));
    EXPECT_FALSE(reissue.IsItemEnabled(1091));
    EXPECT_FALSE(reissue.IsItemEnabled(1234));
    EXPECT_EQ(reissue.GetItem<CComboBox>(2054)->GetCurSel(), 1);
    gui_test::TypeText(reissue.GetDlgItem(2061), "x");
    gui_test::PumpEvents();
    EXPECT_EQ(reissue.GetDlgItemText(2061), L"A, B") << "the rows are read-only";
    // Read-only by the template, the rows and contacts look locked: the dialog's face, not an edit's white,
    // also with the focus in them.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Eleven controls are checked: the nine rows and the two contact edits.
    for (const int id : {2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068, 2069, 2070, 2071}) {
      EXPECT_EQ(reissue.GetDlgItem(id)->GetBackgroundColour(), face) << id;
    }
    return IDCANCEL;
  });
  EXPECT_EQ(reissue.DoModal(), IDCANCEL);
}

TEST_F(EnrolmentFormsTest, AReissueWithoutProfileDataShowsAnEmptyProfileList) {
  CReIssueCert reissue;
  reissue.m_bPreparedRequest = true;
  reissue.m_strCertType = L"ENTERPRISE";
  reissue.m_strSubjectDn = L"CN=A, 0.9.2342.19200300.100.1.1=MNS:7, O=B, ST=HN, C=VN";
  reissue.m_nProfileId = 1;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog&) {
    // With no m_pProfilesAndCAs set, the profile list is simply empty.
    EXPECT_EQ(reissue.GetItem<CComboBox>(2053)->GetCount(), 0u);
    const int rows[] = {2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068, 2069};
    // For an organisation, only the first seven rows are visible.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(reissue.IsItemVisible(rows[i]), i < 7) << i;
    EXPECT_EQ(reissue.GetDlgItemText(2078), Required(L"333="));
    EXPECT_EQ(reissue.GetItem<CComboBox>(1091)->GetCurSel(), 0);
    return IDCANCEL;
  });
  EXPECT_EQ(reissue.DoModal(), IDCANCEL);
}

}  // namespace
