#include "ws/fault_result.h"

#include <array>
#include <cstring>
#include <utility>

#include "soapH.h"

namespace ws {

int FaultResult(soap* context) {
  // The runtime reads a fault code as a qualified name whose prefix is the table's own ("SOAP-ENV"
  // for either envelope version); a code in any other namespace keeps another prefix.
  static constexpr std::array kCodes = {
      std::pair{"SOAP-ENV:Client", SOAP_CLI_FAULT},          std::pair{"SOAP-ENV:Sender", SOAP_CLI_FAULT},
      std::pair{"SOAP-ENV:Server", SOAP_SVR_FAULT},          std::pair{"SOAP-ENV:Receiver", SOAP_SVR_FAULT},
      std::pair{"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND},
      std::pair{"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
  };
  const char** code = soap_faultcode(context);
  if (code != nullptr && *code != nullptr) {
    for (const auto& [text, result] : kCodes) {
      if (std::strcmp(*code, text) == 0) return result;
    }
  }
  return SOAP_FAULT;
}

}  // namespace ws
