#pragma once

#include <string>

#include <openssl/x509.h>

// The subject attributes that fill the subscriber forms. An attribute the subject lacks is empty.
struct CertSubjectFields {
  std::wstring cn;               // 2.5.4.3
  std::wstring o;                // 2.5.4.10
  std::wstring ou;               // 2.5.4.11
  std::wstring l;                // 2.5.4.7
  std::wstring st;               // 2.5.4.8
  std::wstring e;                // 1.2.840.113549.1.9.1
  std::wstring c;                // 2.5.4.6
  std::wstring t;                // 2.5.4.12
  std::wstring telephoneNumber;  // 2.5.4.20
};

// Reads C, O, OU, CN, L, ST, E, T and telephoneNumber (the first of each, in encoded order).
// 0 done; -1 no certificate or a value that cannot be read (fields read before it keep their values).
int GetCertSubjectFields(const X509* certificate, CertSubjectFields& fields);
