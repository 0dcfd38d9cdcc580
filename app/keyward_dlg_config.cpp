// The main window's configuration worker and the start of the slot watcher that follows it.
#include "app/config_download.h"
#include "app/config_values.h"
#include "app/keyward_dlg.h"
#include "app/slot_watch.h"
#include "core/web_address.h"
#include "platform/online_check.h"
#include "platform/text_convert.h"
#include "ui/worker_threads.h"

// The worker takes copies of the base address (as UTF-8), the stop flag and the module list. The
// refused modules are posted before the download starts. Each PostTo reaches the window only while
// it lives.
void CKeywardDlg::StartConfigThread() {
  ui::StartWorker("configuration", [self = WeakSelf(), base = WideToUtf8(m_strDownloadBaseUrl), stop = m_stopDownloads,
                                    modules = m_ownModules] {
    // Before the first download loads its module: the holder hears of what is off before the token's pages.
    PostTo(self, [refused = RefusedModules(modules)](CKeywardDlg& dlg) { dlg.OnModulesChecked(refused); });
    std::optional<std::wstring> text = DownloadRemoteConfig(base, stop.get());
    // A failed download counts as offline without asking IsOnline.
    const bool online = text && IsOnline();
    PostTo(self, [text = std::move(text), online](CKeywardDlg& dlg) { dlg.OnConfigDownloaded(text, online); });
  });
}

// The ticker colours go back to their defaults even when nothing was downloaded. A failed download
// therefore still applies the ticker and starts the slot watcher.
void CKeywardDlg::OnConfigDownloaded(const std::optional<std::wstring>& text, bool online) {
  m_clrTickerBack = {0xFFFFFF, 0xFFFFFF};
  m_clrTickerText = 0x0000FF;
  if (text) {
    // The values start from the current members and are copied back afterwards, so anything
    // ApplyRemoteConfig leaves untouched keeps its value.
    ConfigValues values{.onlineServices = m_bOnlineServices != 0,
                        .configId01 = m_nConfigId01,
                        .tickerText = m_strTickerText,
                        .linkUrl = m_strLinkUrl,
                        .wsUrl = m_strWsUrl,
                        .downloadBaseUrl = m_strDownloadBaseUrl,
                        .webPanelUrl = std::nullopt,
                        .configId11 = m_strConfigId11,
                        .configId22 = m_strConfigId22,
                        .configId32 = m_strConfigId32};
    ApplyRemoteConfig(ParseRemoteConfig(*text), IsHttpsAddress(m_strDownloadBaseUrl), values);
    m_bOnlineServices = values.onlineServices ? 1 : 0;
    m_nConfigId01 = values.configId01;
    m_strTickerText = values.tickerText;
    m_strLinkUrl = values.linkUrl;
    m_strWsUrl = values.wsUrl;
    m_strDownloadBaseUrl = values.downloadBaseUrl;
    m_strConfigId11 = values.configId11;
    m_strConfigId22 = values.configId22;
    m_strConfigId32 = values.configId32;
    // The About page navigates only when the configuration names a web-panel address.
    if (values.webPanelUrl) {
      m_about.m_strUrl = *values.webPanelUrl;
      m_about.StartNavigate();
    }
  }
  ApplyTicker();
  // A module notice still standing holds the watcher back. The flag records that the watcher's
  // start waits for the notice to go.
  if (m_bModulesNoticeStanding) {
    m_bWatcherWaitsForNotice = true;
  } else {
    StartSlotWatcher();
  }
  // The update check runs only after a download that succeeded while online.
  if (text && online) {
    // What the check finds shows in the page, and its window's making would reset the page's state.
    m_update.MakeDeferredWindow();
    m_update.SetBaseUrl(m_strDownloadBaseUrl);
    m_update.StartAutoUpdateCheck();
  }
}

// The flag makes a second call do nothing, so only one watcher runs. Each slot event is posted as
// WM_SLOT_EVENT through OnWndMsg, which queues events in the order they arrive.
void CKeywardDlg::StartSlotWatcher() {
  if (m_bSlotThreadStarted) return;
  m_bSlotThreadStarted = true;
  ui::StartWorker("slot events", [self = WeakSelf(), run = m_bRunSlotThread] {
    WatchSlotEvents(*run, [&self](CK_SLOT_ID slot) {
      PostTo(self, [slot](CKeywardDlg& dlg) { dlg.OnWndMsg(WM_SLOT_EVENT, slot); });
    });
  });
}
