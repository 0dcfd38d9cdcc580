/*
 * Holds only macro lists: one list of member names per record, and two master lists pairing each
 * value type, and each generated record, with its list. record_conversion.cpp expands the record
 * master list into a VisitMembers and a NewRecord overload per record, handing each member list a
 * macro that it applies to every name. Each name is used verbatim as the member of both types, and
 * the pair of member types must be one that CopyIn and CopyOut handle: bool, int, optional text,
 * int or time, a text list, binary data, one nested record or a list of records; any other finds
 * no overload and stops the build.
 */
#pragma once

// The members of each service record, by wire name and in wire order, as lists that the conversions
// to and from the SOAP records (and the test service's JSON) expand. A list names a member of both
// the value type (service_values.h) and the generated record, so a misspelt name does not compile.

#define KW_WS_ATTRIBUTE_MEMBERS(M) M(key) M(value)

// A list of one name still expands to a full VisitMembers overload with a single visit.
#define KW_WS_CERTIFICATION_PROPERTIES_MEMBERS(M) M(attributes)

// The conversions copy each member on its own, so the order here does not change what they
// produce.
#define KW_WS_TMS_USER_MEMBERS(M) M(fullName) M(id) M(username)

// ServiceContext sets tokenSn, tokenVersion and useLanguageVN of the TokenInfo it places in every
// request; the others keep their defaults.
#define KW_WS_TOKEN_INFO_MEMBERS(M)                                                                   \
  M(branchId) M(enableMenulink) M(linkPushNotice) M(menulinkName) M(menulinkUrl) M(signCounter)     \
  M(signEnabled) M(sopin) M(sopinEnrypted) M(stickerBgrColor) M(stickerContent) M(stickerTextColor) \
  M(stickerUrl) M(textPushNotice) M(tokenId) M(tokenSn) M(tokenState) M(tokenVersion) M(useLanguageVN)

// Callers iterate the answer's certificateRequests as CertificateRequest values. Names such as
// tokenSn and branchId also appear in TokenInfo; each list is expanded on its own, so they are
// separate members.
#define KW_WS_CERTIFICATE_REQUEST_MEMBERS(M)                                                          \
  M(activationCode) M(backupKeyEnabled) M(branchId) M(caCerts) M(caName) M(certHashToSign)          \
  M(certSnToSign) M(certType) M(certificate) M(certificationId) M(certificationProfileId)           \
  M(certificationProfileName) M(certificationProperties) M(certificationStateId) M(csr)             \
  M(deleteOldCertficate) M(duration) M(emailContract) M(encryptionId) M(encryptionKey)              \
  M(entityName) M(expirationContractDt) M(generateNewKeyPair) M(hashList) M(hashListAgreement)      \
  M(keepCertificateSNEnabled) M(keyAlgorithm) M(keysize) M(linkAgreement) M(notification)           \
  M(oldSerialNumber) M(ownerUUID) M(passCertificationId) M(pastExpirationContractDt)                 \
  M(pastExpirationDt) M(pastSubjectDn) M(pdfData) M(phoneContract) M(pkcs8PrivateKey)              \
  M(pkiFormfactorId) M(pkiFormfactorName) M(requestId) M(resigningAgreementPaperEnabled)            \
  M(resigningConfirmationPaperEnabled) M(revokeOldCertificate) M(serialNumber) M(sessionId)         \
  M(sigAlgorithm) M(signature) M(signatureAgreement) M(state) M(subjectDn) M(thumbprint)            \
  M(thumbprintOldCert) M(tokenSn) M(type) M(userCreateRequest) M(validFrom) M(validTo)

// A member added here is copied both into records and out of them, since ToRecord and ToValue
// reach nested records through the same lists.
#define KW_WS_CUSTOMER_INFO_MEMBERS(M)                                                                \
  M(certPurposeCode) M(certificationId) M(certificationRequestId) M(collectEnabled) M(email)        \
  M(phone) M(requireCustomerInfo) M(resigningAgreementPaperEnabled)                                 \
  M(resigningConfirmationPaperEnabled) M(serialNumber) M(serviceTypeCode) M(subjectDn) M(thumbprint)

#define KW_WS_REQUEST_UNLOCK_OBJECT_MEMBERS(M) \
  M(customerIdentifier) M(email) M(organizationType) M(otpAuthenticationEnabled) M(phoneNumber)

// sopin is named here and in TokenInfo; the two lists are expanded separately, so these are
// distinct members.
#define KW_WS_TOKEN_BEHAVIOR_MEMBERS(M) M(newSopin) M(sopin) M(type) M(userpin)

// certType, serialNumber, subjectDn, thumbprint, validFrom and validTo are also in
// CertificateRequest, yet a value of one type is never copied into the other: each VisitMembers is
// constrained to its own record and value pair.
#define KW_WS_CERTIFICATE_INFO_MEMBERS(M)                                                             \
  M(certType) M(certificationId) M(emailContract) M(expirationContractDt) M(serialNumber)           \
  M(subjectDn) M(thumbprint) M(validFrom) M(validTo)

#define KW_WS_CERTIFICATION_PROFILE_DETAIL_MEMBERS(M) \
  M(certificationProfileId) M(certificationProfileName) M(useForIssue)

// Six generated records share this list and the ProfileGroup value; each gets its own overloads,
// and CopyIn takes the record type from the record member's own pointer type, so one ProfileGroup
// value becomes whichever of the six the member holds.
#define KW_WS_PROFILE_GROUP_MEMBERS(M) M(profiles)

// caName and provinces here are separate from the same names in CertificateRequest and
// CertificationProfilesAndCAs; each list is expanded alone.
#define KW_WS_CERTIFICATION_PROFILES_MEMBERS(M)                                                       \
  M(caName) M(enterpriseGovProfile) M(enterpriseProfile) M(personalGovProfile) M(personalProfile)   \
  M(provinces) M(staffGovProfile) M(staffProfile) M(usedAsDefault)

#define KW_WS_CERTIFICATION_PROFILES_AND_CAS_MEMBERS(M) M(certificationProfiles) M(provinces)

// The root of every request: ToRecord builds it and everything below it. ServiceContext replaces
// authenticationCode and tokenInfo before each call, so callers fill only the other five, such as
// otp.
#define KW_WS_TOKEN_WS_REQUEST_MEMBERS(M)                                                             \
  M(authenticationCode) M(certificateRequests) M(customerInfo) M(otp) M(requestUnlock)              \
  M(tokenBehaviors) M(tokenInfo)

// The root of every answer: responseCode 0 makes a CallResult accepted and any other value
// refused, and ShownMessage turns the answer into the text a refusal shows. Each text anywhere
// under it is checked against the answers' text limit as ToValue copies it.
#define KW_WS_TOKEN_WS_RESPONSE_MEMBERS(M)                                                            \
  M(allowMultipleCertificatePerToken) M(certificateInfos) M(certificateRequests)                    \
  M(certificationProfiles) M(certificationProfilesAndCAs) M(customerInfo) M(digitalCertification)   \
  M(provinces) M(requireCertificateData) M(requireCustomerInfo) M(responseCode) M(responseMessage)  \
  M(tmsUsers) M(tokenBehaviors) M(tokenInfo)

// Every value type with its list: X(ValueType, MEMBER_LIST).
#define KW_WS_VALUE_TYPES(X)                                                   \
  X(Attribute, KW_WS_ATTRIBUTE_MEMBERS)                                        \
  X(CertificationProperties, KW_WS_CERTIFICATION_PROPERTIES_MEMBERS)           \
  X(TmsUser, KW_WS_TMS_USER_MEMBERS)                                           \
  X(TokenInfo, KW_WS_TOKEN_INFO_MEMBERS)                                       \
  X(CertificateRequest, KW_WS_CERTIFICATE_REQUEST_MEMBERS)                     \
  X(CustomerInfo, KW_WS_CUSTOMER_INFO_MEMBERS)                                 \
  X(RequestUnlockObject, KW_WS_REQUEST_UNLOCK_OBJECT_MEMBERS)                  \
  X(TokenBehavior, KW_WS_TOKEN_BEHAVIOR_MEMBERS)                               \
  X(CertificateInfo, KW_WS_CERTIFICATE_INFO_MEMBERS)                           \
  X(CertificationProfileDetail, KW_WS_CERTIFICATION_PROFILE_DETAIL_MEMBERS)    \
  X(ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                 \
  X(CertificationProfiles, KW_WS_CERTIFICATION_PROFILES_MEMBERS)               \
  X(CertificationProfilesAndCAs, KW_WS_CERTIFICATION_PROFILES_AND_CAS_MEMBERS) \
  X(TokenWsRequest, KW_WS_TOKEN_WS_REQUEST_MEMBERS)                            \
  X(TokenWsResponse, KW_WS_TOKEN_WS_RESPONSE_MEMBERS)

// Every generated record with its value type and list: X(RecordType, ValueType, MEMBER_LIST). The six
// customer groups share one value type.
#define KW_WS_RECORD_TYPES(X)                                                                       \
  X(ns1__attribute, Attribute, KW_WS_ATTRIBUTE_MEMBERS)                                             \
  X(ns1__certificationProperties, CertificationProperties, KW_WS_CERTIFICATION_PROPERTIES_MEMBERS)  \
  X(ns1__tmsUser, TmsUser, KW_WS_TMS_USER_MEMBERS)                                                  \
  X(ns1__tokenInfo, TokenInfo, KW_WS_TOKEN_INFO_MEMBERS)                                            \
  X(ns1__certificateRequest, CertificateRequest, KW_WS_CERTIFICATE_REQUEST_MEMBERS)                 \
  X(ns1__customerInfo, CustomerInfo, KW_WS_CUSTOMER_INFO_MEMBERS)                                   \
  X(ns1__requestUnlockObject, RequestUnlockObject, KW_WS_REQUEST_UNLOCK_OBJECT_MEMBERS)             \
  X(ns1__tokenBehavior, TokenBehavior, KW_WS_TOKEN_BEHAVIOR_MEMBERS)                                \
  X(ns1__certificateInfo, CertificateInfo, KW_WS_CERTIFICATE_INFO_MEMBERS)                          \
  X(ns1__certificationProfileDetail, CertificationProfileDetail,                                    \
    KW_WS_CERTIFICATION_PROFILE_DETAIL_MEMBERS)                                                     \
  X(ns1__enterpriseGov, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                  \
  X(ns1__enterprise, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                     \
  X(ns1__personalGov, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                    \
  X(ns1__personal, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                       \
  X(ns1__staffGov, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                       \
  X(ns1__staff, ProfileGroup, KW_WS_PROFILE_GROUP_MEMBERS)                                          \
  X(ns1__certificationProfiles, CertificationProfiles, KW_WS_CERTIFICATION_PROFILES_MEMBERS)        \
  X(ns1__certificationProfilesAndCAs, CertificationProfilesAndCAs,                                  \
    KW_WS_CERTIFICATION_PROFILES_AND_CAS_MEMBERS)                                                   \
  X(ns1__tokenWSRequest, TokenWsRequest, KW_WS_TOKEN_WS_REQUEST_MEMBERS)                            \
  X(ns1__tokenWSResponse, TokenWsResponse, KW_WS_TOKEN_WS_RESPONSE_MEMBERS)
