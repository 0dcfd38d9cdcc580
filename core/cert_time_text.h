#pragma once

#include <ctime>
#include <string>

#include <openssl/asn1.h>

// A certificate's validity time as the holder reads it: "%d-%m-%Y %H:%M:%S+07:00", the instant written
// in UTC+7 whatever the machine's time zone, so that the offset the text carries is true.
std::wstring FormatCertTime(std::time_t instant);

// The same for a time of a certificate; empty when it cannot be read.
std::wstring CertTimeText(const ASN1_TIME* time);
