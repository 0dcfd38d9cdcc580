#pragma once

#include "stdsoap2.h"

namespace ws {

// The result of a call whose answer was a SOAP Fault, by its fault code (SOAP 1.1 faultcode or SOAP 1.2
// Code Value): Client or Sender 1, Server or Receiver 2, MustUnderstand 8, VersionMismatch 39, any
// other code (one in another namespace too) 12. The runtime itself gives 12 for every fault.
int FaultResult(soap* context);

}  // namespace ws
