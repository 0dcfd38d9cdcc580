// Mutated service answers through the response reader, under AddressSanitizer and UBSan (this program
// is built with them): whatever the bytes, the reader returns a code and leaks nothing.
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/service/soap_codec.h"
#include "tests/ws/full_values.h"
#include "ws/fault_result.h"
#include "ws/operation_records.h"
#include "ws/record_conversion.h"
#include "ws/soap_context.h"

// Read by AddressSanitizer before main.
extern "C" const char* __asan_default_options() { return "suppressions=" KW_READER_FUZZ_SUPPRESSIONS; }

namespace wstest {
namespace {

// The table maps ns1 to this namespace, and the hand-written seed declares ns1 with the same text.
constexpr char kNamespace[] = "http://tokenws.test.zel/";
constexpr int kMutationsPerSeed = 4000;
// Each seed gets at most 4000 runs and an equal share of the 3-second budget, whichever runs out
// first. With five seeds that is 600 ms each.
constexpr std::chrono::milliseconds kTimeBudget{3000};

// The client's reading of one answer (HTTP head and body) as the getTokenInfo stub does it; what was
// read is freed before the next one, as a context's release does.
int ReadAnswer(soap* context, const std::string& bytes) {
  // The stream lives on this frame, so context->is is cleared before returning and no pointer to
  // it stays in the shared context.
  std::istringstream input(bytes);
  context->is = &input;
  ns1__getTokenInfoResponse answer;
  int result = soap_recv___ns1__getTokenInfo(context, answer);
  // A fault is turned into the client's own result code, so fault parsing is exercised too.
  if (result == SOAP_FAULT) result = ws::FaultResult(context);
  // Converting the parsed record walks every member that a mutation may have left half-built.
  if (result == SOAP_OK && answer.return_ != nullptr) ws::ToValue(*answer.return_);
  context->is = nullptr;
  // soap_destroy frees the deserialized C++ objects and soap_end the remaining temporary data.
  // Each run therefore starts empty, and anything left over shows up as a leak.
  soap_destroy(context);
  soap_end(context);
  return result;
}

// Content-Length equals the body size, so the unmutated HTTP seed is read to its end.
std::string Http(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A full response with and without an HTTP head, a hand-written envelope with a header, id/href
// references, nil, character references and Base64, and SOAP 1.1 and 1.2 faults.
std::vector<std::string> Seeds(const ws::NamespaceTable& namespaces) {
  const std::string envelope = std::string("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns1=\"") +
                               kNamespace + "\">";
  return {
      testsvc::EncodeResponse(ws::Operation::GetTokenInfo, FullResponse(), namespaces),
      Http(testsvc::EncodeResponse(ws::Operation::GetTokenInfo, FullResponse(), namespaces)),
      envelope + "<SOAP-ENV:Header><h SOAP-ENV:mustUnderstand=\"0\">x</h></SOAP-ENV:Header><SOAP-ENV:Body>"
                 "<ns1:getTokenInfoResponse><return><certificateRequests id=\"a\"><type>A</type></certificateRequests>"
                 "<certificateRequests href=\"#a\"/><provinces xsi:nil=\"true\"/><responseMessage>a&#xD;&amp;</responseMessage>"
                 "<digitalCertification>SGVsbG8=</digitalCertification></return></ns1:getTokenInfoResponse>"
                 "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
      testsvc::FaultEnvelope(testsvc::SoapVersion::Soap11, "SOAP-ENV:Server", "failed"),
      testsvc::FaultEnvelope(testsvc::SoapVersion::Soap12, "SOAP-ENV:Sender", "failed"),
  };
}

// One random change: a byte flipped, a piece removed, doubled or cut off, or markup put in.
void Mutate(std::string& data, std::mt19937& random) {
  static const std::vector<std::string> kMarkup = {
      "<", ">", "</", "/>", "</return>", "<return>", "&", "&#x0;", "&#xFFFFFFFF;", "&amp", " xsi:nil=\"true\"",
      " id=\"1\"", " href=\"#1\"", " xsi:type=\"xsd:int\"", "<![CDATA[", "]]>", "<!--", "-->", "\xC4", "\xFF\xFE",
      "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", std::string(1, '\0'), "&#xD800;",
      "<SOAP-ENV:Fault>", "<faultcode>SOAP-ENV:Client</faultcode>", "=", "\"", "99999999999999999999"};
  // An empty string has no position to change, so it becomes one random markup piece.
  if (data.empty()) {
    data = kMarkup[random() % kMarkup.size()];
    return;
  }
  const std::size_t at = random() % data.size();
  // The span is 1 to 32 bytes and never runs past the end. For example, position 90 in 100 bytes
  // gives a length of 1 to 10.
  const std::size_t length = 1 + random() % std::min<std::size_t>(32, data.size() - at);
  // Case 0 flips one bit, case 3 cuts everything from at onward, and the default writes a random
  // byte.
  switch (random() % 6) {
    case 0: data[at] = static_cast<char>(data[at] ^ (1u << (random() % 8))); break;
    case 1: data.erase(at, length); break;
    case 2: data.insert(at, data.substr(at, length)); break;
    case 3: data.resize(at); break;
    case 4: data.insert(at, kMarkup[random() % kMarkup.size()]); break;
    default: data[at] = static_cast<char>(random() % 256); break;
  }
}

TEST(ResponseReaderFuzz, MutatedAnswersNeitherCrashNorLeak) {
  const ws::NamespaceTable namespaces(kNamespace);
  const ws::SoapContext context = ws::NewSoapContext();
  ASSERT_TRUE(context);
  soap_set_namespaces(context.get(), namespaces.rows());
  // A fixed seed makes the sequence of changes repeatable, though the time cap can still end a
  // seed's runs at a different count.
  std::mt19937 random(20240105);
  const std::vector<std::string> seeds = Seeds(namespaces);
  int runs = 0;
  for (const std::string& seed : seeds) {
    // Unmutated seeds must not stop at end of message, which shows they are complete inputs.
    EXPECT_NE(ReadAnswer(context.get(), seed), SOAP_EOM);
    const auto deadline = std::chrono::steady_clock::now() + kTimeBudget / seeds.size();
    for (int i = 0; i < kMutationsPerSeed && std::chrono::steady_clock::now() < deadline; ++i) {
      std::string mutated = seed;
      // One to four changes stack on the same copy of the seed.
      for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) Mutate(mutated, random);
      ReadAnswer(context.get(), mutated);
      ++runs;
    }
  }
  RecordProperty("mutations", runs);
  // Fails if the time budget left too few runs to count as a test.
  EXPECT_GT(runs, 100);
}

}  // namespace
}  // namespace wstest
