// What a call gives back and reports: SOAP Faults, transport failures, time-outs, refusals.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/log.h"
#include "platform/text_convert.h"
#include "tests/support/condition_wait.h"
#include "tests/support/silent_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/ws/service_fixture.h"
#include "ws/answer_limits.h"
#include "ws/call_cut_off.h"
#include "ws/refusal_notice.h"
#include "ws/shown_message.h"
#include "tests/support/test_log.h"

namespace wstest {
namespace {

class CallOutcomeTest : public ServiceTest {
 protected:
  // Returns today's log as a whole; a test that must see only its own call's lines reads from a
  // size noted before the call instead.
  static std::string Log() { return testing_support::TodayLogText(); }
};

// Compresses in one pass with a gzip wrapper (adding 16 to MAX_WBITS asks zlib for a gzip header
// and trailer); the buffer is sized by deflateBound, so Z_FINISH finishes at once with
// Z_STREAM_END, and the string is then cut to total_out.
std::string Gzip(const std::string& bytes) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// The whole HTTP answer of a gzip-compressed SOAP body.
testsvc::Answer GzipAnswer(const std::string& xml) {
  const std::string body = Gzip(xml);
  // Content-Length is the compressed size, so the client reads every compressed byte and any limit
  // it applies falls on the inflated body.
  return testsvc::Answer::Raw("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Encoding: gzip\r\n"
                              "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Provinces of 100 KiB each, every one within a text's limit, at least the bytes given in all.
std::string ProvincesOfAtLeast(std::size_t bytes) {
  // Each element is 100 KiB of text plus 23 tag bytes, so the total passes the asked size by less
  // than one element; short texts keep the text limit out of play, so only the answer's total size
  // can trip.
  std::string provinces;
  const std::string province = "<provinces>" + std::string(100 * 1024, 'a') + "</provinces>";
  while (provinces.size() < bytes) provinces += province;
  return provinces;
}

// The same fault names give the same result in both SOAP versions; a code not listed for its
// version gives 12.
TEST_F(CallOutcomeTest, FaultCodesGiveTheirResults) {
  using testsvc::SoapVersion;
  struct Case {
    SoapVersion version;
    const char* code;
    int result;
  };
  const Case cases[] = {
      {SoapVersion::Soap11, "SOAP-ENV:Client", 1},
      {SoapVersion::Soap11, "SOAP-ENV:Server", 2},
      {SoapVersion::Soap11, "SOAP-ENV:MustUnderstand", 8},
      {SoapVersion::Soap11, "SOAP-ENV:VersionMismatch", 39},
      {SoapVersion::Soap11, "SOAP-ENV:Other", 12},
      {SoapVersion::Soap12, "SOAP-ENV:Sender", 1},
      {SoapVersion::Soap12, "SOAP-ENV:Receiver", 2},
      {SoapVersion::Soap12, "SOAP-ENV:MustUnderstand", 8},
      {SoapVersion::Soap12, "SOAP-ENV:VersionMismatch", 39},
      {SoapVersion::Soap12, "SOAP-ENV:DataEncodingUnknown", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Fault(c.version, c.code, "went wrong"));
    const ws::CallResult result = CallOnce(ws::Operation::GetTokenInfo);
    EXPECT_EQ(result.error, c.result);
    // A fault never yields a response, and the check after the loop shows it never reaches the
    // refusal handler.
    EXPECT_FALSE(result.response.has_value());
  }
  EXPECT_TRUE(m_refusals.empty());
  // The whole day's log is searched, so this finds the failure line of the VersionMismatch case.
  EXPECT_NE(Log().find("Error communication with WS. ErrorCode = 39"), std::string::npos);
}

// The prefix is bound to another namespace than the envelope's, so "Server" there is not the SOAP
// code and the result is 12, as for an unknown code; two faultstrings and status 500 do not change
// it.
TEST_F(CallOutcomeTest, FaultCodeInAnotherNamespaceIsTwelve) {
  const std::string fault =
      Envelope("<SOAP-ENV:Fault><faultcode xmlns:svc=\"urn:service\">svc:Server</faultcode>"
               "<faultstring>first</faultstring><faultstring>second</faultstring></SOAP-ENV:Fault>");
  m_service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Body(fault, 500));
  EXPECT_EQ(CallOnce(ws::Operation::SetStatusInfo).error, 12);
}

// An HTTP status comes back as the error itself, while a dropped connection and a reply that is no
// HTTP both give -1; each failure is logged with its code.
TEST_F(CallOutcomeTest, TransportFailures) {
  struct Case {
    const char* name;
    testsvc::Answer answer;
    int result;
  };
  const Case cases[] = {
      {"HTTP error", testsvc::Answer::HttpError(503), 503},
      {"not found", testsvc::Answer::HttpError(404), 404},
      {"dropped connection", testsvc::Answer::Drop(), -1},
      {"raw garbage", testsvc::Answer::Raw("garbage\r\n\r\n"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.Enqueue(ws::Operation::GetRequest, c.answer);
    const ws::CallResult result = CallOnce(ws::Operation::GetRequest);
    EXPECT_EQ(result.error, c.result);
    EXPECT_TRUE(result.failed());
    EXPECT_NE(Log().find("Error communication with WS. ErrorCode = " + std::to_string(c.result)), std::string::npos);
  }
}

// A refusal of 20 KB that inflates to 20 MB, and one text over the length any real one has: the reading
// stops at the limit, the call fails as on a broken connection, the log says how far the answer went,
// and nothing is shown.
TEST_F(CallOutcomeTest, AnAnswerOverItsLimitsIsNotTaken) {
  // At best compression 20 MiB of one letter packs into under 64 KiB, so the limit hit is on
  // inflated bytes, not on what came over the wire.
  const testsvc::Answer inflating = GzipAnswer(ReturnEnvelope(
      "<responseCode>1</responseCode><responseMessage>x</responseMessage>" + ProvincesOfAtLeast(20 * 1024 * 1024)));
  ASSERT_LT(inflating.bytes.size(), 64u * 1024);
  // One character past kLongestTextCharacters; by the logged line that limit is 1048576, so the
  // text is 1048577 characters.
  const std::string longText = ReturnEnvelope("<responseCode>1</responseCode><responseMessage>" +
                                              std::string(ws::kLongestTextCharacters + 1, 'b') + "</responseMessage>");
  struct Case {
    const char* name;
    testsvc::Answer answer;
    const char* logged;
  };
  // The first logged number, 16777216, is 16 × 1024 × 1024 bytes.
  const Case cases[] = {
      {"inflating", inflating, "The service's answer was not taken: it passed 16777216 bytes ("},
      {"long text", testsvc::Answer::Body(longText),
       "The service's answer was not taken: a text of 1048577 characters in it passed 1048576"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.Enqueue(ws::Operation::GetTokenInfo, c.answer);
    // Both cases log the same failure line, so only what this call wrote is searched.
    const std::size_t logStart = testing_support::TodayLogSize();
    const ws::CallResult result = CallOnce(ws::Operation::GetTokenInfo);
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(result.response.has_value());
    const std::string logged = testing_support::TodayLogTextFrom(logStart);
    EXPECT_NE(logged.find(c.logged), std::string::npos);
    EXPECT_NE(logged.find("Error communication with WS. ErrorCode = " + std::to_string(result.error)), std::string::npos);
  }
  EXPECT_TRUE(m_refusals.empty());

  // The largest real answer, a certification document well over a megabyte, is taken whole.
  ws::TokenWsResponse document;
  // Three MiB passes although it is longer than the 1048576-character text limit, so that limit
  // does not bound this field.
  document.digitalCertification = std::string(3 * 1024 * 1024, '\x25');
  m_service.Enqueue(ws::Operation::GetDigitalCertification, testsvc::Answer::Accepted(document));
  const ws::CallResult taken = CallOnce(ws::Operation::GetDigitalCertification);
  ASSERT_TRUE(taken.accepted());
  EXPECT_TRUE(taken.response->digitalCertification == document.digitalCertification);
}

// An action makes all its calls on one context (a synchronisation one per behaviour and queued
// request): each call's records go once its answer is copied into values, whether it was taken,
// refused at the answer's limit or at a text's, so the context holds no more after many large answers
// than after one, and nothing of any of them.
TEST_F(CallOutcomeTest, AContextKeepsNothingOfTheAnswersItRead) {
  ws::TokenWsResponse document;
  document.digitalCertification = std::string(4 * 1024 * 1024, '\x25');
  struct Case {
    const char* name;
    ws::Operation operation;
    testsvc::Answer answer;
    bool accepted;
  };
  // One operation per case: a large document accepted, an answer past kLongestAnswerBytes once
  // inflated, and a text one character past its limit.
  const Case cases[] = {
      {"a document taken", ws::Operation::GetDigitalCertification, testsvc::Answer::Accepted(document), true},
      {"an answer over its limit", ws::Operation::GetTokenInfo,
       GzipAnswer(ReturnEnvelope("<responseCode>1</responseCode>" + ProvincesOfAtLeast(ws::kLongestAnswerBytes))),
       false},
      {"a text over its limit", ws::Operation::GetTokenInfo,
       testsvc::Answer::Body(ReturnEnvelope("<responseCode>1</responseCode><responseMessage>" +
                                            std::string(ws::kLongestTextCharacters + 1, 'b') + "</responseMessage>")),
       false},
  };
  constexpr int kCalls = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context per case, so the sizes compared belong to that case's calls alone.
    const auto context = NewContext();
    std::vector<std::size_t> held;
    for (int call = 0; call < kCalls; ++call) {
      m_service.Enqueue(c.operation, c.answer);
      EXPECT_EQ(context->Call(c.operation, {}).accepted(), c.accepted);
      held.push_back(context->heldBytes());
    }
    // Every call leaves the same held size as the first, so nothing grows with the number of
    // answers read.
    EXPECT_EQ(held, std::vector<std::size_t>(kCalls, held.front()));
    // Far below even one 4 MiB document, so no answer's bytes stay in the context.
    EXPECT_LT(held.front(), 64u * 1024);
  }
}

TEST_F(CallOutcomeTest, ClosedPortIsATcpFailure) {
  // Port 0 lets the system pick a free loopback port; getsockname reads it back, and closing the
  // socket leaves nothing listening there.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);  // nothing listens there now
  const std::string endpoint = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/TokenService/TokenWS";
  // A connect to the closed port gives 28.
  EXPECT_EQ(NewContext(endpoint)->Call(ws::Operation::GetTokenInfo, {}).error, 28);
}

TEST_F(CallOutcomeTest, StalledServiceEndsInTheReceiveTimeout) {
  // A one-second receive time-out keeps the test short.
  m_environment.Set("ReceiveTimeoutSeconds", "1");
  // No answer comes until the service stops: only the time-out can end the call.
  m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Stall());
  const auto started = std::chrono::steady_clock::now();
  const ws::CallResult result = CallOnce(ws::Operation::GetTokenInfo);
  EXPECT_EQ(result.error, -1);
  EXPECT_NE(Log().find("Error communication with WS. ErrorCode = -1"), std::string::npos);
  // A lower bound of 900 ms rather than a full second leaves room for clock granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << "the time-out came early";
}

TEST_F(CallOutcomeTest, RefusalShowsTheServicesMessage) {
  // A refusal gives error 0 with the response and its code, and hands the service's message to the
  // refusal handler.
  m_service.Enqueue(ws::Operation::SendMailOtp, testsvc::Answer::Refused(17, L"Mã OTP không đúng"));
  const ws::CallResult result = CallOnce(ws::Operation::SendMailOtp);
  EXPECT_EQ(result.error, 0);
  EXPECT_TRUE(result.refused());
  EXPECT_EQ(result.response->responseCode, 17);
  EXPECT_EQ(m_refusals, std::vector<std::wstring>{L"Mã OTP không đúng"});
  // A refusal is not logged as a communication failure.
  EXPECT_EQ(Log().find("Error communication with WS"), std::string::npos);
}

TEST_F(CallOutcomeTest, ARefusalsLongMessageIsShownCut) {
  std::wstring message;
  while (message.size() < 5000) message += L"Hồ sơ chưa đầy đủ. ";
  m_service.Enqueue(ws::Operation::SendMailOtp, testsvc::Answer::Refused(17, message));
  EXPECT_TRUE(CallOnce(ws::Operation::SendMailOtp).refused());
  ASSERT_EQ(m_refusals.size(), 1u);
  // The handler gets ShownMessage's cut form of the message, not the whole text.
  EXPECT_TRUE(m_refusals.front() == ws::ShownMessage(message));
}

TEST_F(CallOutcomeTest, RefusalWithoutMessageShowsEmptyText) {
  testsvc::Answer refusal = testsvc::Answer::Refused(3, L"");
  // The message element is left out of the answer altogether; the handler is still called, with
  // the empty text.
  refusal.response->responseMessage.reset();
  m_service.Enqueue(ws::Operation::SetStatusInfo, refusal);
  EXPECT_TRUE(CallOnce(ws::Operation::SetStatusInfo).refused());
  EXPECT_EQ(m_refusals, std::vector<std::wstring>{L""});
}

TEST_F(CallOutcomeTest, CallerCanTakeOverTheReporting) {
  m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Refused(3, L"no"));
  m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::HttpError(502));
  const auto context = NewContext();
  // With both options off, a refusal reaches no handler and an HTTP error writes no failure line,
  // though each still comes back in the result.
  EXPECT_TRUE(context->Call(ws::Operation::GetTokenInfo, {}, {.logFailure = false, .showRefusal = false}).refused());
  EXPECT_EQ(context->Call(ws::Operation::GetTokenInfo, {}, {.logFailure = false, .showRefusal = false}).error, 502);
  EXPECT_TRUE(m_refusals.empty());
  EXPECT_EQ(Log().find("Error communication with WS"), std::string::npos);
}

TEST_F(CallOutcomeTest, RefusalWithoutHandlerIsLogged) {
  ws::SetRefusalHandler({});
  m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Refused(3, L"locked"));
  EXPECT_TRUE(CallOnce(ws::Operation::GetTokenInfo).refused());
  EXPECT_NE(Log().find("Service refused the request: locked"), std::string::npos);
}

TEST_F(CallOutcomeTest, OneContextServesAnActionOverNewConnectionsWithOneCode) {
  // Counts connections from here, since earlier tests used the same service.
  const int connectionsBefore = m_service.stats().accepted;
  const auto context = NewContext();
  ws::TokenWsRequest getRequest;
  getRequest.otp = L"123456";
  EXPECT_TRUE(context->Call(ws::Operation::GetRequest, getRequest).accepted());
  for (int requestId : {11, 12, 13}) {
    ws::TokenWsRequest report;
    report.certificateRequests.emplace_back().requestId = requestId;
    EXPECT_TRUE(context->Call(ws::Operation::SetStatusInfo, report).accepted());
  }
  const auto received = m_service.requests();
  ASSERT_EQ(received.size(), 4u);
  // Four calls make four connections, each request asking "Connection: close", yet all carry the
  // same authentication code.
  EXPECT_EQ(m_service.stats().accepted - connectionsBefore, 4);
  for (const auto& request : received) {
    ASSERT_TRUE(request.fields);
    EXPECT_EQ(request.fields->authenticationCode, Utf8ToWide(ExpectedAuthenticationCode()));
    EXPECT_EQ(request.Header("Connection"), "close");
  }
  EXPECT_EQ(received[0].fields->otp, L"123456");
  // The otp of the first request does not carry over to the next one on the same context.
  EXPECT_FALSE(received[1].fields->otp.has_value());
  EXPECT_EQ(received[3].fields->certificateRequests.at(0).requestId, 13);
}

TEST_F(CallOutcomeTest, AfterAnAnswerWithHeaderTheNextRequestCarriesAnEmptyOne) {
  // The first answer has an empty SOAP Header.
  m_service.Enqueue(ws::Operation::GetTokenInfo,
                    testsvc::Answer::Body(Envelope("<ns1:getTokenInfoResponse><return/></ns1:getTokenInfoResponse>",
                                                   "<SOAP-ENV:Header/>")));
  const auto context = NewContext();
  EXPECT_TRUE(context->Call(ws::Operation::GetTokenInfo, {}).accepted());
  EXPECT_TRUE(context->Call(ws::Operation::SetStatusInfo, {}).accepted());
  const auto received = m_service.requests();
  ASSERT_EQ(received.size(), 2u);
  // The first request had no Header element; after an answer that had one, the next request
  // carries an empty one just before its Body.
  EXPECT_EQ(received[0].body.find("SOAP-ENV:Header"), std::string::npos);
  EXPECT_NE(received[1].body.find("<SOAP-ENV:Header></SOAP-ENV:Header><SOAP-ENV:Body>"), std::string::npos);
}

TEST_F(CallOutcomeTest, LeavesNoMessageLogs) {
  // Runs the call in an empty temporary working folder, so any file it wrote would show there.
  const std::filesystem::path previous = std::filesystem::current_path();
  const testing_support::TempDir folder;
  std::filesystem::current_path(folder.path());
  ws::TokenWsRequest request;
  request.otp = L"secret-otp";
  EXPECT_TRUE(CallOnce(ws::Operation::GetRequest, request).accepted());
  // The working folder is set back before the checks.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  // The otp sent must not appear in the log either.
  EXPECT_EQ(Log().find("secret-otp"), std::string::npos);
}

// The exit's cut-off reaches a call wherever it waits: in the TLS handshake with a server that took the
// connection and never answers, and in the connect to one that does not take it. Each stage in a process
// of its own, since a cut-off is for the whole process; the time-outs (the longest the settings take)
// are beyond any test run, so only the cut-off can end the call.
TEST_F(CallOutcomeTest, TheCutOffEndsACallStalledInItsConnectOrHandshake) {
  // The threadsafe style starts a fresh process for the child, which here starts a thread of its
  // own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // All three time-outs are an hour, so none of them can end the call within the test.
  for (const char* timeout : {"ConnectTimeoutSeconds", "SendTimeoutSeconds", "ReceiveTimeoutSeconds"}) {
    m_environment.Set(timeout, "3600");
  }
  using Stage = testing_support::SilentListener::Stage;
  // Each stage runs in its own child, since a cut-off is for the whole process.
  for (const Stage stage : {Stage::Handshake, Stage::Connect}) {
    SCOPED_TRACE(stage == Stage::Handshake ? "handshake" : "connect");
    // The child exits 0 when the checks hold, 1 when they do not, 2 when the listener cannot hold
    // a connect for 200 and 3 when the call never reached the stage.
    EXPECT_EXIT(
        {
          const testing_support::SilentListener listener(stage);
          if (stage == Stage::Connect && !listener.StallsAConnect(200)) std::_Exit(2);
          const int connectsBefore = listener.ConnectsUnderWay();
          const auto context = NewContext(listener.endpoint());
          std::atomic<int> error{0};
          std::atomic<bool> ended{false};
          std::thread call([&] {
            // The thread records the call's error and that it has ended, both atomics read by the
            // waiting child.
            error = context->Call(ws::Operation::GetTokenInfo, {}).error;
            ended = true;
          });
          // In the handshake once the listener holds the connection; in the connect once the system
          // has sent it and had no answer.
          const bool reached = testing_support::WaitUntil([&] {
            // The handshake stage waits for a held connection; the connect stage waits until the
            // connects under way have risen above the count noted before the call.
            return stage == Stage::Handshake ? listener.HasWaitingConnection()
                                             : listener.ConnectsUnderWay() > connectsBefore;
          });
          if (!reached) {
            std::fputs("the call did not reach the stage\n", stderr);
            std::_Exit(3);
          }
          const bool waiting = !ended;
          ws::CutOffCalls();
          call.join();
          // The cut-off met the call's socket: the call was in its connect or handshake then.
          const bool met = testing_support::CountInLog("Service calls cut off: 1") == 1;
          std::_Exit(waiting && met && error == 28 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(CallOutcomeTest, BrokenPipeDoesNotEndTheProcess) {
  // A fresh process, so that the frame's once-per-process set-up runs in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_DFL);
        ws::ServiceContext context(m_service.endpoint(), kTokenSerial);
        std::raise(SIGPIPE);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wstest
