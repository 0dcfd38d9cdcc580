// The token-management service's messages and operations, the input of soapcpp2.
//
// Document/literal SOAP 1.1; member elements are unqualified, only the operation wrappers carry the
// ns1 prefix. The ns1 URI below is a placeholder: the real one is a setting, and the namespace table
// is built at run time. Wire names are kept as the service spells them ("deleteOldCertficate",
// "sopinEnrypted"). Members stand in wire order: optional members are pointers, required booleans
// and ints plain values, lists vectors. No class owns what its pointers point to.

//gsoap ns1 service name: TokenWS
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
//gsoap ns1 service namespace: urn:token-ws-placeholder
//gsoap ns1 schema namespace: urn:token-ws-placeholder
//gsoap ns1 schema elementForm: unqualified
//gsoap ns1 schema attributeForm: unqualified

#import "stlvector.h"

#include <ctime>

class ns1__tokenInfo;
class ns1__certificateRequest;
class ns1__customerInfo;
class ns1__requestUnlockObject;
class ns1__tokenBehavior;
class ns1__certificateInfo;
class ns1__certificationProfilesAndCAs;
class ns1__certificationProfiles;
class ns1__certificationProfileDetail;
class ns1__certificationProperties;
class ns1__attribute;
class ns1__tmsUser;

// A byte payload, always inline as base64 text (id, type and options stay null).
class xsd__base64Binary {
 public:
  unsigned char* __ptr;
  int __size;
  char* id;
  char* type;
  char* options;
  struct soap* soap;
};

class ns1__tokenWSRequest {
 public:
  std::wstring* authenticationCode 0;
  std::vector<ns1__certificateRequest*> certificateRequests 0;
  std::vector<ns1__customerInfo*> customerInfo 0;
  std::wstring* otp 0;
  ns1__requestUnlockObject* requestUnlock 0;
  std::vector<ns1__tokenBehavior*> tokenBehaviors 0;
  ns1__tokenInfo* tokenInfo 0;
  struct soap* soap;
};

class ns1__tokenWSResponse {
 public:
  bool allowMultipleCertificatePerToken 1;
  std::vector<ns1__certificateInfo*> certificateInfos 0;
  std::vector<ns1__certificateRequest*> certificateRequests 0;
  ns1__certificationProfiles* certificationProfiles 0;
  ns1__certificationProfilesAndCAs* certificationProfilesAndCAs 0;
  std::vector<ns1__customerInfo*> customerInfo 0;
  xsd__base64Binary* digitalCertification 0;
  std::vector<std::wstring> provinces 0;
  std::vector<std::wstring> requireCertificateData 0;
  bool requireCustomerInfo 1;
  int responseCode 1;
  std::wstring* responseMessage 0;
  std::vector<ns1__tmsUser*> tmsUsers 0;
  std::vector<ns1__tokenBehavior*> tokenBehaviors 0;
  ns1__tokenInfo* tokenInfo 0;
  struct soap* soap;
};

class ns1__tokenInfo {
 public:
  int* branchId 0;
  bool enableMenulink 1;
  std::wstring* linkPushNotice 0;
  std::wstring* menulinkName 0;
  std::wstring* menulinkUrl 0;
  int signCounter 1;
  bool signEnabled 1;
  std::wstring* sopin 0;
  bool sopinEnrypted 1;
  std::wstring* stickerBgrColor 0;
  std::wstring* stickerContent 0;
  std::wstring* stickerTextColor 0;
  std::wstring* stickerUrl 0;
  std::wstring* textPushNotice 0;
  int* tokenId 0;
  std::wstring* tokenSn 0;
  std::wstring* tokenState 0;
  std::wstring* tokenVersion 0;
  bool useLanguageVN 1;
  struct soap* soap;
};

class ns1__certificateRequest {
 public:
  std::wstring* activationCode 0;
  bool backupKeyEnabled 1;
  int branchId 1;
  std::vector<std::wstring> caCerts 0;
  std::wstring* caName 0;
  std::wstring* certHashToSign 0;
  std::wstring* certSnToSign 0;
  std::wstring* certType 0;
  std::wstring* certificate 0;
  int* certificationId 0;
  int* certificationProfileId 0;
  std::wstring* certificationProfileName 0;
  ns1__certificationProperties* certificationProperties 0;
  int certificationStateId 1;
  std::wstring* csr 0;
  bool deleteOldCertficate 1;
  int duration 1;
  std::wstring* emailContract 0;
  int encryptionId 1;
  std::wstring* encryptionKey 0;
  std::wstring* entityName 0;
  time_t* expirationContractDt 0;
  bool generateNewKeyPair 1;
  std::wstring* hashList 0;
  std::wstring* hashListAgreement 0;
  bool keepCertificateSNEnabled 1;
  std::wstring* keyAlgorithm 0;
  int keysize 1;
  std::wstring* linkAgreement 0;
  bool notification 1;
  std::wstring* oldSerialNumber 0;
  std::wstring* ownerUUID 0;
  int* passCertificationId 0;
  time_t* pastExpirationContractDt 0;
  time_t* pastExpirationDt 0;
  std::wstring* pastSubjectDn 0;
  std::wstring* pdfData 0;
  std::wstring* phoneContract 0;
  std::wstring* pkcs8PrivateKey 0;
  int pkiFormfactorId 1;
  std::wstring* pkiFormfactorName 0;
  int* requestId 0;
  bool resigningAgreementPaperEnabled 1;
  bool resigningConfirmationPaperEnabled 1;
  bool revokeOldCertificate 1;
  std::wstring* serialNumber 0;
  std::wstring* sessionId 0;
  std::wstring* sigAlgorithm 0;
  std::wstring* signature 0;
  std::wstring* signatureAgreement 0;
  std::wstring* state 0;
  std::wstring* subjectDn 0;
  std::wstring* thumbprint 0;
  std::wstring* thumbprintOldCert 0;
  std::wstring* tokenSn 0;
  std::wstring* type 0;
  ns1__tmsUser* userCreateRequest 0;
  time_t* validFrom 0;
  time_t* validTo 0;
  struct soap* soap;
};

class ns1__customerInfo {
 public:
  std::wstring* certPurposeCode 0;
  int certificationId 1;
  int certificationRequestId 1;
  bool collectEnabled 1;
  std::wstring* email 0;
  std::wstring* phone 0;
  bool requireCustomerInfo 1;
  bool resigningAgreementPaperEnabled 1;
  bool resigningConfirmationPaperEnabled 1;
  std::wstring* serialNumber 0;
  std::wstring* serviceTypeCode 0;
  std::wstring* subjectDn 0;
  std::wstring* thumbprint 0;
  struct soap* soap;
};

class ns1__requestUnlockObject {
 public:
  std::wstring* customerIdentifier 0;
  std::wstring* email 0;
  bool organizationType 1;
  bool otpAuthenticationEnabled 1;
  std::wstring* phoneNumber 0;
  struct soap* soap;
};

class ns1__tokenBehavior {
 public:
  std::wstring* newSopin 0;
  std::wstring* sopin 0;
  std::wstring* type 0;
  std::wstring* userpin 0;
  struct soap* soap;
};

class ns1__certificateInfo {
 public:
  std::wstring* certType 0;
  int certificationId 1;
  std::wstring* emailContract 0;
  time_t* expirationContractDt 0;
  std::wstring* serialNumber 0;
  std::wstring* subjectDn 0;
  std::wstring* thumbprint 0;
  time_t* validFrom 0;
  time_t* validTo 0;
  struct soap* soap;
};

class ns1__certificationProfilesAndCAs {
 public:
  std::vector<ns1__certificationProfiles*> certificationProfiles 0;
  std::vector<std::wstring> provinces 0;
  struct soap* soap;
};

class ns1__enterpriseGov {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__enterprise {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__personalGov {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__personal {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__staffGov {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__staff {
 public:
  std::vector<ns1__certificationProfileDetail*> profiles 0;
  struct soap* soap;
};

class ns1__certificationProfiles {
 public:
  std::wstring* caName 0;
  ns1__enterpriseGov* enterpriseGovProfile 0;
  ns1__enterprise* enterpriseProfile 0;
  ns1__personalGov* personalGovProfile 0;
  ns1__personal* personalProfile 0;
  std::vector<std::wstring> provinces 0;
  ns1__staffGov* staffGovProfile 0;
  ns1__staff* staffProfile 0;
  bool usedAsDefault 1;
  struct soap* soap;
};

class ns1__certificationProfileDetail {
 public:
  int* certificationProfileId 0;
  std::wstring* certificationProfileName 0;
  bool useForIssue 1;
  struct soap* soap;
};

class ns1__tmsUser {
 public:
  std::wstring* fullName 0;
  int* id 0;
  std::wstring* username 0;
  struct soap* soap;
};

class ns1__certificationProperties {
 public:
  std::vector<ns1__attribute*> attributes 0;
  struct soap* soap;
};

class ns1__attribute {
 public:
  std::wstring* key 0;
  std::wstring* value 0;
  struct soap* soap;
};

// The operation wrappers: a request element holds "tokenWSRequest", a response element "return".

class ns1__getCertificateTypes {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getCertificateTypesResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__getTokenInfo {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getTokenInfoResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__sendCsr {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__sendCsrResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__requestUnlock {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__requestUnlockResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__setStatusInfo {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__setStatusInfoResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__updateRemovedCertificate {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__updateRemovedCertificateResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__sendMailOTP {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__sendMailOTPResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__getDigitalCertification {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getDigitalCertificationResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__setCustomerInfo {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__setCustomerInfoResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__getCustomerInfo {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getCustomerInfoResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__getCertificationProfilesAndCAs {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getCertificationProfilesAndCAsResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__getRequest {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getRequestResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

class ns1__requestCertificate {
 public:
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__requestCertificateResponse {
 public:
  ns1__tokenWSResponse* return_ 0;
  struct soap* soap;
};

// The thirteen operations. Each call passes its SOAPAction (the ns1 URI, "TokenWS/", the name and
// "Request") explicitly, since the URI is a setting.

int __ns1__getCertificateTypes(ns1__getCertificateTypes* ns1__getCertificateTypes_, ns1__getCertificateTypesResponse& ns1__getCertificateTypesResponse_);
int __ns1__getTokenInfo(ns1__getTokenInfo* ns1__getTokenInfo_, ns1__getTokenInfoResponse& ns1__getTokenInfoResponse_);
int __ns1__sendCsr(ns1__sendCsr* ns1__sendCsr_, ns1__sendCsrResponse& ns1__sendCsrResponse_);
int __ns1__requestUnlock(ns1__requestUnlock* ns1__requestUnlock_, ns1__requestUnlockResponse& ns1__requestUnlockResponse_);
int __ns1__setStatusInfo(ns1__setStatusInfo* ns1__setStatusInfo_, ns1__setStatusInfoResponse& ns1__setStatusInfoResponse_);
int __ns1__updateRemovedCertificate(ns1__updateRemovedCertificate* ns1__updateRemovedCertificate_, ns1__updateRemovedCertificateResponse& ns1__updateRemovedCertificateResponse_);
int __ns1__sendMailOTP(ns1__sendMailOTP* ns1__sendMailOTP_, ns1__sendMailOTPResponse& ns1__sendMailOTPResponse_);
int __ns1__getDigitalCertification(ns1__getDigitalCertification* ns1__getDigitalCertification_, ns1__getDigitalCertificationResponse& ns1__getDigitalCertificationResponse_);
int __ns1__setCustomerInfo(ns1__setCustomerInfo* ns1__setCustomerInfo_, ns1__setCustomerInfoResponse& ns1__setCustomerInfoResponse_);
int __ns1__getCustomerInfo(ns1__getCustomerInfo* ns1__getCustomerInfo_, ns1__getCustomerInfoResponse& ns1__getCustomerInfoResponse_);
int __ns1__getCertificationProfilesAndCAs(ns1__getCertificationProfilesAndCAs* ns1__getCertificationProfilesAndCAs_, ns1__getCertificationProfilesAndCAsResponse& ns1__getCertificationProfilesAndCAsResponse_);
int __ns1__getRequest(ns1__getRequest* ns1__getRequest_, ns1__getRequestResponse& ns1__getRequestResponse_);
int __ns1__requestCertificate(ns1__requestCertificate* ns1__requestCertificate_, ns1__requestCertificateResponse& ns1__requestCertificateResponse_);
