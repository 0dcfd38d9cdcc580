#pragma once

#include <wx/dialog.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cert_context.h"

class wxTextCtrl;
class wxListEvent;

// The program's certificate viewer, in the place of the system's: a modal window with the
// certificate's general facts (issued to, issued by, validity), its details (every field of the
// certificate and its extensions) and its PEM text.
namespace ui {

class CertificateViewer : public wxDialog {
 public:
  // An empty title gives the language's title of a certificate ("841=").
  CertificateViewer(wxWindow* owner, const CertContext& certificate, const std::wstring& title);

  // The field and value rows of the details, in order.
  const std::vector<std::pair<std::wstring, std::wstring>>& GetDetails() const { return m_details; }
  std::wstring GetPem() const;

 private:
  wxWindow* MakeGeneralPage(wxWindow* parent, const CertContext& certificate);
  wxWindow* MakeDetailsPage(wxWindow* parent);
  wxWindow* MakePemPage(wxWindow* parent, const CertContext& certificate);
  void OnDetailSelected(wxListEvent& event);

  std::vector<std::pair<std::wstring, std::wstring>> m_details;
  wxTextCtrl* m_detailValue = nullptr;
  wxTextCtrl* m_pem = nullptr;
};

// Shows the certificate modally; the owner is the main window when null. From any thread (a
// worker's call goes through the bridge); nothing is shown during shutdown.
void CryptUIDlgViewContext(const CertContext& certificate, wxWindow* owner, const std::wstring& title);

}  // namespace ui
