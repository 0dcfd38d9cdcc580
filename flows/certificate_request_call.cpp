/*
 * Sends one requestCertificate call built from a page's members and turns its result into an
 * outcome. The outcome is shown through the host as the page's own text or the service's message.
 * The record copies each member, turning the request type into its text. Failure logging and
 * refusal display are switched off in the call, so each branch here alone decides what is logged
 * or shown.
 */
#include "flows/certificate_request_call.h"

#include "core/lang_text.h"
#include "core/log.h"
#include "ws/shown_message.h"

ws::CertificateRequest CertificateRequestRecord(const CertificateRequestMembers& members) {
  ws::CertificateRequest record;
  record.type = RequestTypeToText(members.type);
  record.subjectDn = members.subjectDn;
  record.certType = members.certType;
  record.backupKeyEnabled = members.backupKeyEnabled;
  record.generateNewKeyPair = members.generateNewKeyPair;
  record.oldSerialNumber = members.oldSerialNumber;
  record.thumbprint = members.thumbprint;
  record.caName = members.caName;
  record.certificationProfileId = members.certificationProfileId;
  record.phoneContract = members.phoneContract;
  record.emailContract = members.emailContract;
  return record;
}

CertificateRequestOutcome RequestCertificate(CertificateRequestHost& host, const CertificateRequestCall& call) {
  ws::TokenWsRequest request;
  request.certificateRequests.push_back(CertificateRequestRecord(call.members));
  ws::CallResult result;
  {
    // The braces destroy the service context before any message box opens.
    ws::ServiceContext service(call.endpoint, call.tokenSerial);
    result = host.CallWhileWaiting(service, ws::Operation::RequestCertificate, request,
                                   ws::Reporting{.logFailure = false, .showRefusal = false});
  }
  if (result.failed()) {
    host.ShowWarning(LangText(call.transportKey));
    return CertificateRequestOutcome::TransportFailure;
  }
  // The missing record is tested before the refusal, so the refusal branch always has a response
  // to hand to ShownMessage.
  if (!result.response) {
    WriteLog("The service's answer to the certificate request has no return record");
    return CertificateRequestOutcome::WithoutReturn;
  }
  if (result.refused()) {
    host.ShowError(ws::ShownMessage(*result.response));
    return CertificateRequestOutcome::Refused;
  }
  host.ShowInformation(LangText(call.acceptedKey));
  return CertificateRequestOutcome::Accepted;
}
