#pragma once

#include "app/sync/sync_host.h"

// The screen half of TokenSyncHost through the UI bridge, for the main window's host: message boxes
// with the caption "90=", the notice box, web links and the wait window. The main window derives from
// it and implements its own state.
class UiTokenSyncHost : public TokenSyncHost {
 public:
  void ShowMessage(const std::wstring& text, unsigned icon) override;
  void ShowNotice(const std::wstring& html) override;
  void OpenWebLink(const std::wstring& url) override;
  std::unique_ptr<SyncWaitWindow> ShowWaitWindow() override;
};
