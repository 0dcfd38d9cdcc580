#pragma once

#include <string>

// The filters the certificate pages hand their file choosers ("name|pattern" pairs joined by "|"), the
// names in the holder's language, the patterns as they stand.
namespace pages {

// Certificate files to install: "Certificates File (*.cer*)" with "*.cer*".
std::wstring CertificateFileFilter();

// Where the certification document goes: "PDF Files (*.pdf)" with "*.pdf" (chosen first), then
// "All files(*.*)" with "*.*".
std::wstring CertificationDocumentFilter();

}  // namespace pages
