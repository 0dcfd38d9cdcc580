#pragma once

#include <functional>
#include <optional>

#include "flows/certificate_submission.h"

class CEnrolmentForm;

// The sendCsr of an enrolment form on a worker of its own: the key chosen, the request made and sent
// under the wait window, the issued certificates confirmed on the form's own CConfirmCertInfo, then the
// form told how it ended (CEnrolmentForm::SubmissionEnded) while its window lives. Messages are owned by
// the form's window and dropped once it has gone; the worker then stops before its next step.
namespace pages {

// Gives the key the request is made for, on the worker; nothing when it cannot be had ("184=" shown,
// nothing changed on the token).
using RequestKeyChoiceSource = std::function<std::optional<RequestKeyChoice>()>;

// On the UI thread, with the values the form copied, as the form's one run (CDialog::BeginRun) until
// the form is told how it ended. False, with nothing done, while another run of the form goes on; false
// too when the worker could not start (logged, "302=" shown, the form's GenCSR enabled again).
bool StartCertificateSubmission(CEnrolmentForm& form, int genCsrButton, CertificateSubmission submission,
                                RequestKeyChoiceSource keyChoice);

}  // namespace pages
