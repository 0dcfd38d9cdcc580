#pragma once

#include <string>
#include <string_view>

// Settings of the installation that the registry does not hold: section "[Installation]" of the
// settings file. Secrets among them (keys, secret, passwords) are never logged.
namespace install {

inline constexpr std::string_view kSection = "Installation";

inline constexpr std::string_view kModulePath = "ModulePath";                  // token maker's PKCS#11 module
inline constexpr std::string_view kServiceEndpoint = "ServiceEndpoint";        // built-in web-service endpoint
inline constexpr std::string_view kServiceNamespace = "ServiceNamespace";      // the service's ns1 URI
inline constexpr std::string_view kDownloadBaseUrl = "DownloadBaseUrl";        // built-in download base
inline constexpr std::string_view kDes3KeyHalf1 = "Des3KeyHalf1";              // shared triple-DES K1 (8 chars)
inline constexpr std::string_view kDes3KeyHalf2 = "Des3KeyHalf2";              // shared triple-DES K2 (8 chars)
inline constexpr std::string_view kServiceAccountLabel = "ServiceAccountLabel";  // 12 characters
inline constexpr std::string_view kServiceSecret = "ServiceSecret";              // 11 characters
inline constexpr std::string_view kClientPkcs12Path = "ClientPkcs12Path";        // client key container
inline constexpr std::string_view kClientPkcs12Password = "ClientPkcs12Password";
inline constexpr std::string_view kServiceCertificatePath = "ServiceCertificatePath";
inline constexpr std::string_view kPublisherCertificatePath = "PublisherCertificatePath";  // updater signer
inline constexpr std::string_view kCaBundlePath = "CaBundlePath";  // trusted roots; empty: the system's
inline constexpr std::string_view kCertificateStorePath = "CertificateStorePath";  // the "MY" store folder
inline constexpr std::string_view kConnectTimeoutSeconds = "ConnectTimeoutSeconds";
inline constexpr std::string_view kSendTimeoutSeconds = "SendTimeoutSeconds";
inline constexpr std::string_view kReceiveTimeoutSeconds = "ReceiveTimeoutSeconds";
inline constexpr std::string_view kDownloadConnectTimeoutSeconds = "DownloadConnectTimeoutSeconds";
inline constexpr std::string_view kDownloadTimeoutSeconds = "DownloadTimeoutSeconds";
inline constexpr std::string_view kConfigConnectTimeoutSeconds = "ConfigConnectTimeoutSeconds";  // 10 s unset
inline constexpr std::string_view kConfigTimeoutSeconds = "ConfigTimeoutSeconds";  // whole download, 30 s unset
inline constexpr std::string_view kForceOnline = "ForceOnline";  // "1" online, "0" offline, else detected

// The value, or empty text when it is not set.
std::string Get(std::string_view name);

// A whole decimal number, or the fallback when the value is missing or not a number.
long GetNumber(std::string_view name, long fallback);

}  // namespace install
