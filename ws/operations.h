#pragma once

#include <string>
#include <string_view>

// The thirteen operations of the token-management service: X(EnumName, wireName).
#define KW_WS_OPERATIONS(X)                                             \
  X(GetCertificateTypes, getCertificateTypes)                           \
  X(GetTokenInfo, getTokenInfo)                                         \
  X(SendCsr, sendCsr)                                                   \
  X(RequestUnlock, requestUnlock)                                       \
  X(SetStatusInfo, setStatusInfo)                                       \
  X(UpdateRemovedCertificate, updateRemovedCertificate)                 \
  X(SendMailOtp, sendMailOTP)                                           \
  X(GetDigitalCertification, getDigitalCertification)                   \
  X(SetCustomerInfo, setCustomerInfo)                                   \
  X(GetCustomerInfo, getCustomerInfo)                                   \
  X(GetCertificationProfilesAndCAs, getCertificationProfilesAndCAs)     \
  X(GetRequest, getRequest)                                             \
  X(RequestCertificate, requestCertificate)

namespace ws {

enum class Operation {
#define KW_WS_ENUM_ENTRY(Enum, wireName) Enum,
  KW_WS_OPERATIONS(KW_WS_ENUM_ENTRY)
#undef KW_WS_ENUM_ENTRY
};

// The wire name, such as "getTokenInfo": the request element; the response element adds "Response".
std::string_view OperationName(Operation operation);

// The operation of a wire name; false when the name is none of the thirteen.
bool OperationFromName(std::string_view name, Operation& operation);

// The SOAPAction: the service namespace URI, "TokenWS/", the operation's name and "Request".
std::string SoapAction(std::string_view serviceNamespace, Operation operation);

}  // namespace ws
