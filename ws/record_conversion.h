#pragma once

#include "soapH.h"
#include "ws/service_values.h"

// Between the generated SOAP records and the plain values. Records made here live in the given
// context and die with it; values copied out of records own everything they hold. A null item in a
// list of records (a nil element) has no value form and is left out.
namespace ws {

// Throw std::bad_alloc when the context cannot allocate.
ns1__tokenWSRequest* ToRecord(soap* context, const TokenWsRequest& value);
ns1__tokenWSResponse* ToRecord(soap* context, const TokenWsResponse& value);

// Throw TextOverLimit for a text longer than an answer's text may be (answer_limits.h).
TokenWsRequest ToValue(const ns1__tokenWSRequest& record);
TokenWsResponse ToValue(const ns1__tokenWSResponse& record);

}  // namespace ws
