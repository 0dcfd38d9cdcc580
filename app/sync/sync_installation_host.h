#pragma once

#include "app/sync/sync_host.h"
#include "app/sync/sync_pages.h"
#include "flows/certificate_installation.h"

// The installation's window for the synchronisation and the prepared-request worker: the main window
// for its messages, its pages for the confirmation.
class SyncInstallationHost : public InstallationHost {
 public:
  SyncInstallationHost(TokenSyncHost& host, SyncPages& pages) : m_host(host), m_pages(pages) {}

  void ShowError(const std::wstring& text) override { m_host.ShowError(text); }
  void ShowInformation(const std::wstring& text) override { m_host.ShowInformation(text); }
  void ShowNotice(const std::wstring& html) override { m_host.ShowNotice(html); }
  void SessionLoggedOut() override { m_host.SessionLoggedOut(); }
  bool ConfirmCertificate(const CertificateConfirmation& values) override {
    return m_pages.RunCertificateConfirmation(values) == IDOK;
  }
  void CertificateInstalled() override { m_host.ClearNoCertificate(); }

 private:
  TokenSyncHost& m_host;
  SyncPages& m_pages;
};
