/*
 * Builds the filter strings for file choosers by joining "name|pattern" pairs with "|". Each name
 * is the language text for its key, and each pattern is added as written.
 */
#include "pages/certs/file_filters.h"

#include <initializer_list>
#include <string_view>

#include "core/lang_text.h"

namespace pages {
namespace {

struct NamedPattern {
  std::wstring_view nameKey;
  std::wstring_view pattern;
};

// For two pairs the result is "name1|*.pdf|name2|*.*". An empty list gives an empty string.
std::wstring FilterOf(std::initializer_list<NamedPattern> filters) {
  std::wstring joined;
  for (const NamedPattern& filter : filters) {
    // The bar goes only between pairs, so the result never starts or ends with one.
    if (!joined.empty()) joined += L'|';
    joined += LangText(filter.nameKey);
    joined += L'|';
    joined += filter.pattern;
  }
  return joined;
}

}  // namespace

std::wstring CertificateFileFilter() { return FilterOf({{L"865=", L"*.cer*"}}); }

std::wstring CertificationDocumentFilter() { return FilterOf({{L"866=", L"*.pdf"}, {L"867=", L"*.*"}}); }

}  // namespace pages
