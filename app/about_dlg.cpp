/*
 * Fills the About box as it opens: both lines get one 14-point font, the product line gets the
 * running program's file version, and the notice line and title get language texts.
 */
#include "app/about_dlg.h"

#include "app/about_text.h"
#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "update/own_version.h"

namespace {
constexpr int kProductLine = 1002;
constexpr int kNoticeLine = 1003;
}  // namespace

CAboutDlg::CAboutDlg() : CPopupDialog(100) {}

bool CAboutDlg::OnInitDialog() {
  ScaleFromTemplate();
  const wxFont font = pages::PointFont(14, 400);
  SetItemFont(kNoticeLine, font);
  SetItemFont(kProductLine, font);
  SetDlgItemText(kProductLine, AboutVersionLine(update::OwnFileVersion()));
  SetDlgItemText(kNoticeLine, LangText(L"861="));
  SetWindowText(LangText(L"91="));
  return true;
}
