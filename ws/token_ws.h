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
#include <string>

// A text: an xsd:string held as wide text. Its reader and writer are the program's own
// (ws/text_serializer.cpp), so that the characters are read from the answer's bytes by rules of its
// own (ws/text_content.h) rather than the runtime's, which takes bytes that are no UTF-8 as they come.
extern typedef std::wstring xsd__string;

// These classes are declared ahead because the request and response classes hold pointers and
// vectors of pointers to them before their definitions appear, and a pointer needs only the name.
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
  // The count is of bytes, not of base64 characters: a 3-byte payload has __size 3 and goes on the
  // wire as 4 characters, and a 4-byte one as 8 with padding.
  int __size;
  char* id;
  char* type;
  char* options;
  // The runtime sets this to the context that allocated the object, and the memory its members
  // point to lives and dies with that context.
  struct soap* soap;
};

// Every operation wrapper below carries one of these. Each member has minOccurs 0, so a null
// pointer or an empty vector leaves its element out of the message entirely.
class ns1__tokenWSRequest {
 public:
  xsd__string* authenticationCode 0;
  // A vector is written as its element repeated under the same name, one per item in vector order;
  // an empty vector writes nothing.
  std::vector<ns1__certificateRequest*> certificateRequests 0;
  std::vector<ns1__customerInfo*> customerInfo 0;
  xsd__string* otp 0;
  ns1__requestUnlockObject* requestUnlock 0;
  std::vector<ns1__tokenBehavior*> tokenBehaviors 0;
  // The response uses the same class. Its plain members are required, so they are written here too
  // whenever this pointer is set, with whatever values they hold.
  ns1__tokenInfo* tokenInfo 0;
  struct soap* soap;
};

// Three members are plain required values: the two booleans and responseCode. Each of the others
// may be absent, which a reader sees as a null pointer or an empty vector.
class ns1__tokenWSResponse {
 public:
  bool allowMultipleCertificatePerToken 1;
  std::vector<ns1__certificateInfo*> certificateInfos 0;
  std::vector<ns1__certificateRequest*> certificateRequests 0;
  ns1__certificationProfiles* certificationProfiles 0;
  ns1__certificationProfilesAndCAs* certificationProfilesAndCAs 0;
  std::vector<ns1__customerInfo*> customerInfo 0;
  xsd__base64Binary* digitalCertification 0;
  // Items are held by value, not by pointer, so every item of the list is a present string,
  // possibly empty.
  std::vector<xsd__string> provinces 0;
  std::vector<xsd__string> requireCertificateData 0;
  bool requireCustomerInfo 1;
  int responseCode 1;
  xsd__string* responseMessage 0;
  std::vector<ns1__tmsUser*> tmsUsers 0;
  std::vector<ns1__tokenBehavior*> tokenBehaviors 0;
  ns1__tokenInfo* tokenInfo 0;
  struct soap* soap;
};

class ns1__tokenInfo {
 public:
  // A null int pointer tells an absent element apart from a sent 0. Plain ints such as signCounter
  // have no such state, so absence and 0 cannot be told apart there.
  int* branchId 0;
  // This and the other plain bools are written as true or false every time the class is sent, even
  // if the caller never set them.
  bool enableMenulink 1;
  xsd__string* linkPushNotice 0;
  xsd__string* menulinkName 0;
  xsd__string* menulinkUrl 0;
  int signCounter 1;
  bool signEnabled 1;
  xsd__string* sopin 0;
  bool sopinEnrypted 1;
  xsd__string* stickerBgrColor 0;
  xsd__string* stickerContent 0;
  xsd__string* stickerTextColor 0;
  xsd__string* stickerUrl 0;
  xsd__string* textPushNotice 0;
  int* tokenId 0;
  xsd__string* tokenSn 0;
  xsd__string* tokenState 0;
  xsd__string* tokenVersion 0;
  bool useLanguageVN 1;
  struct soap* soap;
};

class ns1__certificateRequest {
 public:
  xsd__string* activationCode 0;
  bool backupKeyEnabled 1;
  int branchId 1;
  // The CA certificates come as a list of separate string elements, kept in the order they arrive.
  std::vector<xsd__string> caCerts 0;
  xsd__string* caName 0;
  xsd__string* certHashToSign 0;
  xsd__string* certSnToSign 0;
  xsd__string* certType 0;
  xsd__string* certificate 0;
  // This is optional here, while the member of the same name in ns1__customerInfo and
  // ns1__certificateInfo is a required plain int.
  int* certificationId 0;
  int* certificationProfileId 0;
  xsd__string* certificationProfileName 0;
  // This points to a nested key/value list rather than fixed fields, so any property name the
  // service sends can be carried.
  ns1__certificationProperties* certificationProperties 0;
  int certificationStateId 1;
  xsd__string* csr 0;
  bool deleteOldCertficate 1;
  int duration 1;
  xsd__string* emailContract 0;
  int encryptionId 1;
  xsd__string* encryptionKey 0;
  xsd__string* entityName 0;
  // time_t members are read and written as xsd:dateTime in whole seconds. A null pointer means the
  // element was absent.
  time_t* expirationContractDt 0;
  bool generateNewKeyPair 1;
  xsd__string* hashList 0;
  xsd__string* hashListAgreement 0;
  bool keepCertificateSNEnabled 1;
  xsd__string* keyAlgorithm 0;
  int keysize 1;
  xsd__string* linkAgreement 0;
  bool notification 1;
  xsd__string* oldSerialNumber 0;
  xsd__string* ownerUUID 0;
  int* passCertificationId 0;
  time_t* pastExpirationContractDt 0;
  time_t* pastExpirationDt 0;
  xsd__string* pastSubjectDn 0;
  xsd__string* pdfData 0;
  xsd__string* phoneContract 0;
  xsd__string* pkcs8PrivateKey 0;
  int pkiFormfactorId 1;
  xsd__string* pkiFormfactorName 0;
  int* requestId 0;
  bool resigningAgreementPaperEnabled 1;
  bool resigningConfirmationPaperEnabled 1;
  bool revokeOldCertificate 1;
  xsd__string* serialNumber 0;
  xsd__string* sessionId 0;
  xsd__string* sigAlgorithm 0;
  xsd__string* signature 0;
  xsd__string* signatureAgreement 0;
  xsd__string* state 0;
  xsd__string* subjectDn 0;
  xsd__string* thumbprint 0;
  xsd__string* thumbprintOldCert 0;
  xsd__string* tokenSn 0;
  xsd__string* type 0;
  // The same user type appears in the response's tmsUsers list.
  ns1__tmsUser* userCreateRequest 0;
  time_t* validFrom 0;
  time_t* validTo 0;
  struct soap* soap;
};

class ns1__customerInfo {
 public:
  xsd__string* certPurposeCode 0;
  // Unlike the optional pointer in ns1__certificateRequest, this is required and is sent even when
  // it is 0.
  int certificationId 1;
  int certificationRequestId 1;
  bool collectEnabled 1;
  xsd__string* email 0;
  xsd__string* phone 0;
  bool requireCustomerInfo 1;
  bool resigningAgreementPaperEnabled 1;
  bool resigningConfirmationPaperEnabled 1;
  xsd__string* serialNumber 0;
  xsd__string* serviceTypeCode 0;
  xsd__string* subjectDn 0;
  xsd__string* thumbprint 0;
  struct soap* soap;
};

class ns1__requestUnlockObject {
 public:
  xsd__string* customerIdentifier 0;
  xsd__string* email 0;
  // Although it is named like a type, this is a required boolean on the wire.
  bool organizationType 1;
  bool otpAuthenticationEnabled 1;
  xsd__string* phoneNumber 0;
  struct soap* soap;
};

class ns1__tokenBehavior {
 public:
  // All four are optional strings, so a behavior can carry only the PINs its type needs and leave
  // the others out.
  xsd__string* newSopin 0;
  xsd__string* sopin 0;
  xsd__string* type 0;
  xsd__string* userpin 0;
  struct soap* soap;
};

class ns1__certificateInfo {
 public:
  xsd__string* certType 0;
  int certificationId 1;
  xsd__string* emailContract 0;
  time_t* expirationContractDt 0;
  xsd__string* serialNumber 0;
  xsd__string* subjectDn 0;
  xsd__string* thumbprint 0;
  time_t* validFrom 0;
  time_t* validTo 0;
  struct soap* soap;
};

class ns1__certificationProfilesAndCAs {
 public:
  // Each profile set in this list carries its own provinces list besides the one below. They are
  // separate elements and are not merged when read.
  std::vector<ns1__certificationProfiles*> certificationProfiles 0;
  std::vector<xsd__string> provinces 0;
  struct soap* soap;
};

// Six classes of the same shape follow, each a list of profile details. They differ only in type
// name, which gives each of the six profile members of ns1__certificationProfiles its own schema
// type.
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

// Each of the six profile kinds is an optional pointer, so a CA may offer any subset of them.
// usedAsDefault is always present.
class ns1__certificationProfiles {
 public:
  xsd__string* caName 0;
  ns1__enterpriseGov* enterpriseGovProfile 0;
  ns1__enterprise* enterpriseProfile 0;
  ns1__personalGov* personalGovProfile 0;
  ns1__personal* personalProfile 0;
  std::vector<xsd__string> provinces 0;
  ns1__staffGov* staffGovProfile 0;
  ns1__staff* staffProfile 0;
  bool usedAsDefault 1;
  struct soap* soap;
};

class ns1__certificationProfileDetail {
 public:
  // The id is optional, so a detail read from the wire may have a name but no id.
  int* certificationProfileId 0;
  xsd__string* certificationProfileName 0;
  bool useForIssue 1;
  struct soap* soap;
};

class ns1__tmsUser {
 public:
  xsd__string* fullName 0;
  int* id 0;
  xsd__string* username 0;
  struct soap* soap;
};

class ns1__certificationProperties {
 public:
  // A vector keeps the attributes in the order received, and keeps repeated keys as separate
  // entries.
  std::vector<ns1__attribute*> attributes 0;
  struct soap* soap;
};

class ns1__attribute {
 public:
  // Both halves are optional, so either one can be null in a received attribute.
  xsd__string* key 0;
  xsd__string* value 0;
  struct soap* soap;
};

// The operation wrappers: a request element holds "tokenWSRequest", a response element "return".

class ns1__getCertificateTypes {
 public:
  // In every request wrapper the single member is named tokenWSRequest, so that the child element
  // gets that name. Leaving it null sends an empty operation element.
  ns1__tokenWSRequest* tokenWSRequest 0;
  struct soap* soap;
};

class ns1__getCertificateTypesResponse {
 public:
  // The trailing underscore avoids the C++ keyword. The runtime drops it, so the element on the
  // wire is named "return".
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
// The leading double underscore marks an operation rather than a type. Its first parameter is the
// request element itself, and the reference parameter receives the parsed response. The generated
// client call returns SOAP_OK, which is zero, on success and an error code otherwise.
int __ns1__getTokenInfo(ns1__getTokenInfo* ns1__getTokenInfo_, ns1__getTokenInfoResponse& ns1__getTokenInfoResponse_);
// Like the others, this operation sends the shared request type and gets the shared response type.
// Any member of the response may therefore come back null or empty, whichever operation was
// called.
int __ns1__sendCsr(ns1__sendCsr* ns1__sendCsr_, ns1__sendCsrResponse& ns1__sendCsrResponse_);
int __ns1__requestUnlock(ns1__requestUnlock* ns1__requestUnlock_, ns1__requestUnlockResponse& ns1__requestUnlockResponse_);
int __ns1__setStatusInfo(ns1__setStatusInfo* ns1__setStatusInfo_, ns1__setStatusInfoResponse& ns1__setStatusInfoResponse_);
int __ns1__updateRemovedCertificate(ns1__updateRemovedCertificate* ns1__updateRemovedCertificate_, ns1__updateRemovedCertificateResponse& ns1__updateRemovedCertificateResponse_);
int __ns1__sendMailOTP(ns1__sendMailOTP* ns1__sendMailOTP_, ns1__sendMailOTPResponse& ns1__sendMailOTPResponse_);
// The certificate bytes of the answer, if any, arrive in the response's digitalCertification
// member as a base64 payload.
int __ns1__getDigitalCertification(ns1__getDigitalCertification* ns1__getDigitalCertification_, ns1__getDigitalCertificationResponse& ns1__getDigitalCertificationResponse_);
int __ns1__setCustomerInfo(ns1__setCustomerInfo* ns1__setCustomerInfo_, ns1__setCustomerInfoResponse& ns1__setCustomerInfoResponse_);
int __ns1__getCustomerInfo(ns1__getCustomerInfo* ns1__getCustomerInfo_, ns1__getCustomerInfoResponse& ns1__getCustomerInfoResponse_);
// The answer's profiles may come either in certificationProfilesAndCAs or in certificationProfiles
// of the response. The two are separate members.
int __ns1__getCertificationProfilesAndCAs(ns1__getCertificationProfilesAndCAs* ns1__getCertificationProfilesAndCAs_, ns1__getCertificationProfilesAndCAsResponse& ns1__getCertificationProfilesAndCAsResponse_);
int __ns1__getRequest(ns1__getRequest* ns1__getRequest_, ns1__getRequestResponse& ns1__getRequestResponse_);
// The response and everything its pointers reach are allocated in the calling context. They must
// be copied out before that context frees its memory.
int __ns1__requestCertificate(ns1__requestCertificate* ns1__requestCertificate_, ns1__requestCertificateResponse& ns1__requestCertificateResponse_);
