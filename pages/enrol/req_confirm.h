#pragma once

#include <string>

#include "ui/dialog.h"

// The terms page (template 2177): the terms from an address its owner sets, shown in a web view; OK
// is offered exactly while the holder ticks the agreement.
class CReqConfirm : public CPopupDialog {
 public:
  CReqConfirm();

  void OnBnClickedAgree();
  wxWindow* CreateCustomControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place) override;

  // The address of the terms; only a web address (http, https) is loaded.
  std::wstring m_strUrl;
};
