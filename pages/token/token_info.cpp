#include "pages/token/token_info.h"

#include "pages/page_frame.h"

bool CTokenInfo::OnInitDialog() {
  SetItemFont(1261, pages::PointFont(14, 700));
  const wxFont body = pages::PointFont(10, 400, L"");
  for (int id = 1245; id <= 1260; ++id) SetItemFont(id, body);
  ScaleFromTemplate();
  return true;
}

bool CTokenInfo::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }
