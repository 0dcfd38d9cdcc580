#include "pages/enrol/enrolment_form.h"

#include "pages/page_frame.h"

CEnrolmentForm::CEnrolmentForm(int templateId, int requestType, int cancelButtonId)
    : CPopupDialog(templateId), m_nRequestType(requestType) {
  OnCommand(cancelButtonId, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({cancelButtonId});
}

void CEnrolmentForm::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  OnCancel();
}

void CEnrolmentForm::ShowContact(int phoneEditId, int emailEditId) {
  SetDlgItemText(phoneEditId, m_strPhone);
  SetDlgItemText(emailEditId, m_strEmail);
}
