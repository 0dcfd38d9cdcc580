/*
 * Fills in the screen side of the synchronisation's host through the toolkit bridge. It shows
 * message boxes under the "90=" caption and the notice box, and opens links only when they are web
 * addresses. It hands out a wait dialog whose lifetime is that of the returned window object.
 */
#include "app/sync/ui_sync_host.h"

#include "core/lang_text.h"
#include "core/log.h"
#include "core/web_address.h"
#include "ui/message_box.h"
#include "ui/open_link.h"
#include "ui/pp_message_box.h"
#include "ui/wait_dialog.h"

namespace {

class WaitDialogWindow : public SyncWaitWindow {
 public:
  WaitDialogWindow() : m_dialog(&m_cancel, LangText(L"290=").c_str(), LangText(L"290=").c_str()) {
    m_dialog.SetProgress(50);
    // Lets pending messages run, so the dialog can appear before the constructor returns to the
    // caller's work.
    CWaitDialog::PumpMessages();
  }
  // The dialog stays up only as long as the caller keeps the unique_ptr from ShowWaitWindow.
  ~WaitDialogWindow() override { m_dialog.Close(); }

 private:
  // Declared before m_dialog so that it is built first; the dialog is handed its address during
  // construction.
  int m_cancel = 1;
  CWaitDialog m_dialog;
};

}  // namespace

void UiTokenSyncHost::ShowMessage(const std::wstring& text, unsigned icon) {
  ui::MessageBox(nullptr, text, LangText(L"90="), icon);
}

void UiTokenSyncHost::ShowNotice(const std::wstring& html) { ShowNoticeBox(html); }

void UiTokenSyncHost::OpenWebLink(const std::wstring& url) {
  // Any other text is logged and dropped, so the link is never opened.
  if (!IsWebAddress(url)) {
    WriteLog("Notice link not opened: not a web address");
    return;
  }
  ui::OpenLink(url);
}

std::unique_ptr<SyncWaitWindow> UiTokenSyncHost::ShowWaitWindow() { return std::make_unique<WaitDialogWindow>(); }
