// The demo's world is one CA's: the demo service, given the demo's CA as kw-demo-token keeps it, issues
// from it, and its records list the demo token's certificate by its thumbprint, so that the service's CA
// is known by its exact name and a serial alone names the demo's certificates in its revocations,
// renewals and compensations. (Its world records each certificate it issues later the same way.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/issuers_meant.h"
#include "flows/service_records.h"
#include "platform/text_convert.h"
#include "testbed/demo/demo_ca.h"
#include "testbed/service/loopback_service.h"
#include "tests/support/demo_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "token/cert_names.h"

namespace {

TEST(DemoWorldTest, TheDemosRecordsShowTheCaItsServiceIssuesFromByItsExactName) {
  testing_support::TestEnvironment environment;
  const testpki::TestCa demoCa(demo::kDemoCaName);  // a key TLS accepts: it certifies the service too
  testsvc::LoopbackService service({.serviceNamespace = "http://tokenws.demo.test/", .caPem = demoCa.ToPem()});
  EXPECT_EQ(X509_cmp(service.ca().certificate(), demoCa.certificate()), 0) << "the CA given is the one kept";
  environment.Set("ServiceNamespace", service.serviceNamespace());
  const auto caBundle = environment.dir() / "demo-service-ca.pem";
  testing_support::WriteFile(caBundle, service.caCertificatePem());
  environment.Set("CaBundlePath", caBundle.string());

  const ossl::PKey key = testpki::MakeRsaKey(1024);
  const std::string der = service.certificates().IssueForKey(key.get(), {{"CN", "Nguyen Van An"}}, 7201).der;
  const CertContextPtr issued = CertContext::FromEncoded(der);
  ASSERT_TRUE(issued);
  EXPECT_EQ(X509_check_issued(demoCa.certificate(), issued->x509()), X509_V_OK);

  // The demo's scenario as scripts/run serves it for a token that holds that certificate.
  service.Load(testing_support::DemoScenario(GetCertThumbprint(der)));
  std::vector<TokenCertificate> onToken;
  onToken.push_back({L"Nguyen Van An", issued->Share(), L"demo"});
  ws::ServiceContext context(service.endpoint(), L"DEMO0000000001");
  const IssuersMeant shown = ServiceCasShown({}, onToken, AskServiceRecords(context, onToken));
  EXPECT_TRUE(shown.Includes(X509_get_subject_name(demoCa.certificate())));
}

}  // namespace
