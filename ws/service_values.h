#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Plain value copies of the service's records. Callers build requests and keep answers in these;
// nothing here points into a SOAP context, so they outlive the call that filled them.
//
// Members carry the wire names and stand in wire order. Optional members are std::optional (absent
// when empty), required booleans and ints plain values (always sent, default false/0), lists vectors
// (an empty list is not sent). Texts are wide, bytes narrow, times seconds since 1970-01-01 UTC.
namespace ws {

using OptionalText = std::optional<std::wstring>;
using OptionalInt = std::optional<int>;
using OptionalTime = std::optional<std::int64_t>;

struct Attribute {
  OptionalText key;
  OptionalText value;

  bool operator==(const Attribute&) const = default;
};

struct CertificationProperties {
  std::vector<Attribute> attributes;

  bool operator==(const CertificationProperties&) const = default;
};

struct TmsUser {
  OptionalText fullName;
  OptionalInt id;
  OptionalText username;

  bool operator==(const TmsUser&) const = default;
};

struct TokenInfo {
  OptionalInt branchId;
  bool enableMenulink = false;
  OptionalText linkPushNotice;
  OptionalText menulinkName;
  OptionalText menulinkUrl;
  int signCounter = 0;
  bool signEnabled = false;
  OptionalText sopin;
  bool sopinEnrypted = false;  // spelt so on the wire
  OptionalText stickerBgrColor;
  OptionalText stickerContent;
  OptionalText stickerTextColor;
  OptionalText stickerUrl;
  OptionalText textPushNotice;
  OptionalInt tokenId;
  OptionalText tokenSn;
  OptionalText tokenState;
  OptionalText tokenVersion;
  bool useLanguageVN = false;

  bool operator==(const TokenInfo&) const = default;
};

// One certificate request or queued certificate command.
struct CertificateRequest {
  OptionalText activationCode;
  bool backupKeyEnabled = false;
  int branchId = 0;
  std::vector<std::wstring> caCerts;
  OptionalText caName;
  OptionalText certHashToSign;
  OptionalText certSnToSign;
  OptionalText certType;
  OptionalText certificate;
  OptionalInt certificationId;
  OptionalInt certificationProfileId;
  OptionalText certificationProfileName;
  std::optional<CertificationProperties> certificationProperties;
  int certificationStateId = 0;
  OptionalText csr;
  bool deleteOldCertficate = false;  // spelt so on the wire
  int duration = 0;
  OptionalText emailContract;
  int encryptionId = 0;
  OptionalText encryptionKey;
  OptionalText entityName;
  OptionalTime expirationContractDt;
  bool generateNewKeyPair = false;
  OptionalText hashList;
  OptionalText hashListAgreement;
  bool keepCertificateSNEnabled = false;
  OptionalText keyAlgorithm;
  int keysize = 0;
  OptionalText linkAgreement;
  bool notification = false;
  OptionalText oldSerialNumber;
  OptionalText ownerUUID;
  OptionalInt passCertificationId;
  OptionalTime pastExpirationContractDt;
  OptionalTime pastExpirationDt;
  OptionalText pastSubjectDn;
  OptionalText pdfData;
  OptionalText phoneContract;
  OptionalText pkcs8PrivateKey;
  int pkiFormfactorId = 0;
  OptionalText pkiFormfactorName;
  OptionalInt requestId;
  bool resigningAgreementPaperEnabled = false;
  bool resigningConfirmationPaperEnabled = false;
  bool revokeOldCertificate = false;
  OptionalText serialNumber;
  OptionalText sessionId;
  OptionalText sigAlgorithm;
  OptionalText signature;
  OptionalText signatureAgreement;
  OptionalText state;
  OptionalText subjectDn;
  OptionalText thumbprint;
  OptionalText thumbprintOldCert;
  OptionalText tokenSn;
  OptionalText type;
  std::optional<TmsUser> userCreateRequest;
  OptionalTime validFrom;
  OptionalTime validTo;

  bool operator==(const CertificateRequest&) const = default;
};

struct CustomerInfo {
  OptionalText certPurposeCode;
  int certificationId = 0;
  int certificationRequestId = 0;
  bool collectEnabled = false;
  OptionalText email;
  OptionalText phone;
  bool requireCustomerInfo = false;
  bool resigningAgreementPaperEnabled = false;
  bool resigningConfirmationPaperEnabled = false;
  OptionalText serialNumber;
  OptionalText serviceTypeCode;
  OptionalText subjectDn;
  OptionalText thumbprint;

  bool operator==(const CustomerInfo&) const = default;
};

struct RequestUnlockObject {
  OptionalText customerIdentifier;
  OptionalText email;
  bool organizationType = false;
  bool otpAuthenticationEnabled = false;
  OptionalText phoneNumber;

  bool operator==(const RequestUnlockObject&) const = default;
};

// A PIN action on the token; the PINs come enciphered in the service's PIN transport form.
struct TokenBehavior {
  OptionalText newSopin;
  OptionalText sopin;
  OptionalText type;
  OptionalText userpin;

  bool operator==(const TokenBehavior&) const = default;
};

struct CertificateInfo {
  OptionalText certType;
  int certificationId = 0;
  OptionalText emailContract;
  OptionalTime expirationContractDt;
  OptionalText serialNumber;
  OptionalText subjectDn;
  OptionalText thumbprint;
  OptionalTime validFrom;
  OptionalTime validTo;

  bool operator==(const CertificateInfo&) const = default;
};

struct CertificationProfileDetail {
  OptionalInt certificationProfileId;
  OptionalText certificationProfileName;
  bool useForIssue = false;

  bool operator==(const CertificationProfileDetail&) const = default;
};

// One customer group's profiles (the wire types enterpriseGov, enterprise, personalGov, personal,
// staffGov and staff all have this one member).
struct ProfileGroup {
  std::vector<CertificationProfileDetail> profiles;

  bool operator==(const ProfileGroup&) const = default;
};

// The profiles of one certification authority.
struct CertificationProfiles {
  OptionalText caName;
  std::optional<ProfileGroup> enterpriseGovProfile;
  std::optional<ProfileGroup> enterpriseProfile;
  std::optional<ProfileGroup> personalGovProfile;
  std::optional<ProfileGroup> personalProfile;
  std::vector<std::wstring> provinces;
  std::optional<ProfileGroup> staffGovProfile;
  std::optional<ProfileGroup> staffProfile;
  bool usedAsDefault = false;

  bool operator==(const CertificationProfiles&) const = default;
};

struct CertificationProfilesAndCAs {
  std::vector<CertificationProfiles> certificationProfiles;
  std::vector<std::wstring> provinces;

  bool operator==(const CertificationProfilesAndCAs&) const = default;
};

// The request body of every operation. The call frame fills authenticationCode and tokenInfo; a
// caller sets the operation's own members.
struct TokenWsRequest {
  OptionalText authenticationCode;
  std::vector<CertificateRequest> certificateRequests;
  std::vector<CustomerInfo> customerInfo;
  OptionalText otp;
  std::optional<RequestUnlockObject> requestUnlock;
  std::vector<TokenBehavior> tokenBehaviors;
  std::optional<TokenInfo> tokenInfo;

  bool operator==(const TokenWsRequest&) const = default;
};

// The response body of every operation. responseCode 0: accepted; otherwise refused, with
// responseMessage (possibly absent) as the text to show.
struct TokenWsResponse {
  bool allowMultipleCertificatePerToken = false;
  std::vector<CertificateInfo> certificateInfos;
  std::vector<CertificateRequest> certificateRequests;
  std::optional<CertificationProfiles> certificationProfiles;
  std::optional<CertificationProfilesAndCAs> certificationProfilesAndCAs;
  std::vector<CustomerInfo> customerInfo;
  std::optional<std::string> digitalCertification;  // the bytes (a PDF document)
  std::vector<std::wstring> provinces;
  std::vector<std::wstring> requireCertificateData;
  bool requireCustomerInfo = false;
  int responseCode = 0;
  OptionalText responseMessage;
  std::vector<TmsUser> tmsUsers;
  std::vector<TokenBehavior> tokenBehaviors;
  std::optional<TokenInfo> tokenInfo;

  bool operator==(const TokenWsResponse&) const = default;
};

}  // namespace ws
