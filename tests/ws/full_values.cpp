/*
 * Builds records whose every member holds a non-default value. Scalars get fixed values, an
 * optional gets one filled value and a list gets one filled item. The member-list macro generates
 * one Fill per record type, and that Fill recurses through the record's members.
 */
#include "tests/ws/full_values.h"

#include <concepts>
#include <type_traits>

#include "ws/service_value_members.h"

namespace wstest {
namespace {

#define KW_FILL_MEMBER(member) Fill(value.member);
#define KW_DEFINE_FILL(Value, MEMBERS) \
  [[maybe_unused]] void Fill(ws::Value& value) { MEMBERS(KW_FILL_MEMBER) }

void Fill(bool& value) { value = true; }
void Fill(int& value) { value = 7; }
void Fill(std::int64_t& value) { value = 1704164645; }  // 2024-01-02T03:04:05Z
void Fill(std::wstring& value) { value = L"text"; }
void Fill(std::string& bytes) { bytes = "bytes"; }
template <class T>
void Fill(std::optional<T>& value);
template <class T>
void Fill(std::vector<T>& values);
// The optional and vector templates are declared above this expansion, so the record Fills
// generated here can name them for nested members before they are defined.
KW_WS_VALUE_TYPES(KW_DEFINE_FILL)
template <class T>
void Fill(std::optional<T>& value) {
  Fill(value.emplace());
}
template <class T>
void Fill(std::vector<T>& values) {
  Fill(values.emplace_back());
}

#undef KW_DEFINE_FILL
#undef KW_FILL_MEMBER

}  // namespace

ws::CertificateRequest FullCertificateRequest() {
  ws::CertificateRequest value;
  Fill(value);
  return value;
}

ws::TokenWsResponse FullResponse() {
  ws::TokenWsResponse value;
  Fill(value);
  return value;
}

}  // namespace wstest
