/*
 * Binds each operation, fixed at compile time, to its generated request wrapper, response wrapper
 * and client stub, and turns an operation chosen at run time into a call on the matching binding.
 * The specializations and the switch cases are both expanded from the one operation list, so an
 * operation added there gets both.
 */
#pragma once

#include "soapH.h"
#include "ws/operations.h"

// The generated wrappers and client stub of each operation, for code that works on any of them.
namespace ws {

// Only declared: the specializations below are its sole definitions, so naming an operation that
// has none fails to compile.
template <Operation op>
struct OperationRecords;

#define KW_WS_OPERATION_RECORDS(Enum, wireName)                                                       \
  template <>                                                                                         \
  struct OperationRecords<Operation::Enum> {                                                          \
    static constexpr Operation kOperation = Operation::Enum;                                          \
    using Request = ns1__##wireName;                                                                  \
    using Response = ns1__##wireName##Response;                                                       \
    static int Call(soap* context, const char* endpoint, const char* action, Request* request,        \
                    Response& response) {                                                             \
      return soap_call___ns1__##wireName(context, endpoint, action, request, response);               \
    }                                                                                                 \
  };
KW_WS_OPERATIONS(KW_WS_OPERATION_RECORDS)
#undef KW_WS_OPERATION_RECORDS

// Calls visit(OperationRecords<op>{}) for the operation given at run time and returns its result.
template <class Visit>
decltype(auto) WithOperationRecords(Operation operation, Visit&& visit) {
  switch (operation) {
#define KW_WS_OPERATION_CASE(Enum, wireName) \
  case Operation::Enum:                      \
    return visit(OperationRecords<Operation::Enum>{});
    KW_WS_OPERATIONS(KW_WS_OPERATION_CASE)
#undef KW_WS_OPERATION_CASE
  }
  // Every enumerator has a case above that returns, so no path leaves the switch for a listed
  // operation.
  __builtin_unreachable();
}

}  // namespace ws
