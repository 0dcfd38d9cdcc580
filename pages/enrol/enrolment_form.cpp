#include "pages/enrol/enrolment_form.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

CEnrolmentForm::CEnrolmentForm(int templateId, int requestType, const FormControls& controls)
    : CPopupDialog(templateId), m_nRequestType(requestType), m_controls(controls) {
  OnCommand(controls.cancelButton, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({controls.cancelButton});
}

void CEnrolmentForm::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  OnCancel();
}

void CEnrolmentForm::InitForm(const wchar_t* captionKey) {
  SetWindowText(LangText(captionKey));
  SetItemFont(m_controls.title, pages::PointFont(14, 700));
  SetDlgItemLangText(m_controls.title, L"239=");
  const wxFont labelFont = pages::PointFont(14, 400, L"");
  for (int id : m_controls.rowLabels) SetItemFont(id, labelFont);
  pages::SetItemsFont(*this,
                      {m_controls.provinceLabel, m_controls.customerTypeLabel, m_controls.profileLabel,
                       m_controls.organisationFrame, m_controls.personFrame},
                      labelFont);
  SetDlgItemText(m_controls.rowLabels[0], pages::RequiredLabel(L"327="));
  SetDlgItemText(m_controls.rowLabels[1], pages::RequiredLabel(L"328="));
  SetDlgItemText(m_controls.rowLabels[3], pages::RequiredLabel(L"337="));
  SetDlgItemText(m_controls.provinceLabel, pages::RequiredLabel(L"235="));
  SetDlgItemText(m_controls.contactPhoneLabel, pages::RequiredLabel(L"303="));
  SetDlgItemText(m_controls.contactEmailLabel, pages::RequiredLabel(L"304="));
  ScaleFromTemplate();
}

void CEnrolmentForm::ShowForm(const wchar_t* titleKey) {
  pages::ShowTitle(*this, m_controls.title, titleKey);
  m_nSendResult = 0;
}

void CEnrolmentForm::ShowContact() {
  SetDlgItemText(m_controls.contactPhone, m_strPhone);
  SetDlgItemText(m_controls.contactEmail, m_strEmail);
}
