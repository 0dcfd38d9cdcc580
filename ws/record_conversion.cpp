/*
 * Copies whole trees between the generated SOAP records and the plain values by walking the member
 * lists of service_value_members.h. VisitMembers hands each pair of same-named members to a
 * visitor; CopyOut chooses, by the two members' types, how to read a record member into a value,
 * and CopyIn how to build one in the context from a value. Nested records and lists of records go
 * back through VisitMembers with the same visitor, so ToRecord and ToValue convert every level in
 * one call.
 */
#include "ws/record_conversion.h"

#include <concepts>
#include <new>
#include <type_traits>

#include "ws/answer_limits.h"
#include "ws/service_value_members.h"

namespace ws {
namespace {

// Ignores constness, so one overload serves both CopyOut (const record) and CopyIn (const value).
template <class R, class V, class Record, class Value>
concept PairOf = std::same_as<std::remove_const_t<R>, Record> && std::same_as<std::remove_const_t<V>, Value>;

// VisitMembers(record, value, visit) calls visit(record.m, value.m) for every member m in wire order.
#define KW_VISIT_PAIR(member) visit(record.member, value.member);
#define KW_DEFINE_VISIT_MEMBERS(Record, Value, MEMBERS) \
  template <class R, class V, class F>                  \
    requires PairOf<R, V, Record, Value>                \
  void VisitMembers(R& record, V& value, F&& visit) {   \
    MEMBERS(KW_VISIT_PAIR)                              \
  }
KW_WS_RECORD_TYPES(KW_DEFINE_VISIT_MEMBERS)
#undef KW_DEFINE_VISIT_MEMBERS
#undef KW_VISIT_PAIR

// A new default record of the pointer's type in the context.
#define KW_DEFINE_NEW_RECORD(Record, Value, MEMBERS) \
  [[maybe_unused]] Record* NewRecord(soap* context, Record*) { return soap_new_##Record(context); }
KW_WS_RECORD_TYPES(KW_DEFINE_NEW_RECORD)
#undef KW_DEFINE_NEW_RECORD

template <class T>
T* Allocated(T* p) {
  // The runtime's allocators give null when they cannot allocate; the exception reaches
  // ServiceContext::Call, which reports SOAP_EOM.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// The text, when it is within the answers' limit for a text.
const std::wstring& Bounded(const std::wstring& text) {
  // A text exactly at the limit passes.
  if (text.size() > kLongestTextCharacters) throw TextOverLimit(text.size());
  return text;
}

struct CopyOut {
  void operator()(bool from, bool& to) const { to = from; }
  void operator()(int from, int& to) const { to = from; }
  void operator()(const std::wstring* from, OptionalText& to) const {
    // A null pointer is an absent element and gives an empty optional, kept apart from a present
    // empty text.
    to = from ? OptionalText(Bounded(*from)) : std::nullopt;
  }
  void operator()(const int* from, OptionalInt& to) const { to = from ? OptionalInt(*from) : std::nullopt; }
  void operator()(const time_t* from, OptionalTime& to) const { to = from ? OptionalTime(*from) : std::nullopt; }
  void operator()(const std::vector<std::wstring>& from, std::vector<std::wstring>& to) const {
    to.clear();
    for (const std::wstring& text : from) to.push_back(Bounded(text));
  }
  void operator()(const xsd__base64Binary* from, std::optional<std::string>& to) const {
    if (from == nullptr) {
      to.reset();
    } else if (from->__ptr == nullptr || from->__size <= 0) {
      to.emplace();
    } else {
      to.emplace(reinterpret_cast<const char*>(from->__ptr), static_cast<std::size_t>(from->__size));
    }
  }
  template <class Record, class Value>
  void operator()(const Record* from, std::optional<Value>& to) const {
    if (from == nullptr) {
      to.reset();
      return;
    }
    // emplace yields a default value that every listed member then overwrites.
    VisitMembers(*from, to.emplace(), *this);
  }
  template <class Record, class Value>
  void operator()(const std::vector<Record*>& from, std::vector<Value>& to) const {
    to.clear();
    for (const Record* item : from) {
      // Null items (nil elements) are dropped, so the value list can be shorter than the record
      // list.
      if (item != nullptr) VisitMembers(*item, to.emplace_back(), *this);
    }
  }
};

struct CopyIn {
  soap* context;

  void operator()(bool& to, bool from) const { to = from; }
  void operator()(int& to, int from) const { to = from; }
  void operator()(std::wstring*& to, const OptionalText& from) const {
    to = nullptr;
    // The new object lives in the context; the assignment writes through the pointer just stored
    // in to.
    if (from) *(to = Allocated(soap_new_xsd__string(context))) = *from;
  }
  void operator()(int*& to, const OptionalInt& from) const {
    to = nullptr;
    if (from) *(to = Allocated(soap_new_int(context))) = *from;
  }
  void operator()(time_t*& to, const OptionalTime& from) const {
    to = nullptr;
    if (from) *(to = Allocated(soap_new_dateTime(context))) = static_cast<time_t>(*from);
  }
  void operator()(std::vector<std::wstring>& to, const std::vector<std::wstring>& from) const { to = from; }
  void operator()(xsd__base64Binary*& to, const std::optional<std::string>& from) const {
    to = nullptr;
    if (!from) return;
    to = Allocated(soap_new_xsd__base64Binary(context));
    // An empty string keeps the new base64Binary as the runtime made it; CopyOut reads a null
    // buffer or a size of zero back as a present empty string.
    if (from->empty()) return;
    to->__ptr = static_cast<unsigned char*>(Allocated(soap_malloc(context, from->size())));
    std::copy(from->begin(), from->end(), to->__ptr);
    to->__size = static_cast<int>(from->size());
  }
  template <class Record, class Value>
  void operator()(Record*& to, const std::optional<Value>& from) const {
    to = nullptr;
    if (from) to = Make<Record>(*from);
  }
  template <class Record, class Value>
  void operator()(std::vector<Record*>& to, const std::vector<Value>& from) const {
    to.clear();
    for (const Value& item : from) to.push_back(Make<Record>(item));
  }

  template <class Record, class Value>
  Record* Make(const Value& value) const {
    // The typed null pointer picks the NewRecord overload of Record, since overloads cannot differ
    // by return type alone.
    Record* record = Allocated(NewRecord(context, static_cast<Record*>(nullptr)));
    VisitMembers(*record, value, *this);
    return record;
  }
};

}  // namespace

ns1__tokenWSRequest* ToRecord(soap* context, const TokenWsRequest& value) {
  return CopyIn{context}.Make<ns1__tokenWSRequest>(value);
}

ns1__tokenWSResponse* ToRecord(soap* context, const TokenWsResponse& value) {
  return CopyIn{context}.Make<ns1__tokenWSResponse>(value);
}

TokenWsRequest ToValue(const ns1__tokenWSRequest& record) {
  TokenWsRequest value;
  VisitMembers(record, value, CopyOut{});
  return value;
}

TokenWsResponse ToValue(const ns1__tokenWSResponse& record) {
  TokenWsResponse value;
  VisitMembers(record, value, CopyOut{});
  return value;
}

}  // namespace ws
