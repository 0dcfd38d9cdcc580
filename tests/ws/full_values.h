#pragma once

#include "ws/service_values.h"

namespace wstest {

// Records with every member set to something other than its default (each list one item long),
// filled through the member lists so that a member missing from a list stays default and shows up.
ws::CertificateRequest FullCertificateRequest();
ws::TokenWsResponse FullResponse();

}  // namespace wstest
