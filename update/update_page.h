#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ui/dialog.h"
#include "update/update_controller.h"
#include "update/update_view.h"

// The self-update page (template 150), embedded in the main window under the tree item "4=". It only
// shows: the checks themselves run below it (UpdateController), one session each.
//
// The main window's use: SetBaseUrl and StartAutoUpdateCheck from its configuration worker (any
// thread), and m_bUpdateReady for its one-second timer, which hands it to update::StartUpdaterWhenReady.
// Destroy the page once shutdown has begun (ui::BeginShutdown), or while no manual check waits on a
// message box: its destructor waits for the checks.
class CUpdate : public CPageDialog {
 public:
  CUpdate();
  ~CUpdate() override;

  // The download base from the configuration (CKeywardDlg::m_strDownloadBaseUrl); empty or not https:
  // the built-in default.
  void SetBaseUrl(const std::wstring& baseUrl);
  // The automatic check: silent, started once by the configuration worker when online. Returns 0.
  int StartAutoUpdateCheck();

  bool OnInitDialog() override;
  bool PreTranslateMessage(const KeyMessage& message) override;

  void OnBnClickedUpdate();
  void OnBnClickedStop();
  void OnBnClickedCancel();

  // Set while a downloaded and verified updater waits in the private folder; the timer clears it.
  std::atomic<bool> m_bUpdateReady{false};

 private:
  // Hands what a check shows to the UI thread; drops it once the page has gone.
  class PageView : public update::UpdateView {
   public:
    explicit PageView(CUpdate& page) : m_page(page) {}
    void ShowSize(const std::wstring& text) override;
    void ShowStatus(const std::wstring& text) override;
    void ShowDownloaded() override;
    void ShowMessage(const std::wstring& text, update::MessageIcon icon) override;
    bool AskYesNo(const std::wstring& text) override;
    void ShowIdle() override;

   private:
    void Post(std::function<void(CUpdate&)> change);
    CUpdate& m_page;
  };

  void ShowButtonsIdle();
  void ShowButtonsRunning();
  void ShowProgress(int position);  // the bar's position in its range (0 to 100, as made)

  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // weakly held by posted changes
  PageView m_view{*this};
  update::UpdateController m_controller;  // last: its checks end before the rest goes
};
