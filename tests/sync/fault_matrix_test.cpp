// One fault at a time, on every flow that creates, replaces or removes keys or certificates (the flows of
// fault_matrix_flows.h, on the tokens of fault_matrix_fillings.h): each token call failing once at each
// point the flow makes it (with the device's error, "no such attribute", the device removed or the
// session gone, and for calls that write or sign, also after taking effect), the token pulled out before
// each token call and at each moment the holder is shown something, another token put in between two
// attempts of a request, and each service call refused, dropped after it was sent or answered without
// its "return". After each run the holder's rules (holder_rules.h) hold against the tokens' objects
// before and after. Each flow on each filling is split into tests by class of faults, so that each is
// short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lang_text.h"
#include "tests/support/service_keys.h"
#include "tests/support/test_log.h"
#include "tests/support/test_settings.h"
#include "tests/sync/fault_matrix_flows.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"

namespace faultmatrix {
namespace {

using holder_rules::RunClaims;
using holder_rules::ServiceOutcome;

// What a failing token call answers: the device's error, "no such attribute" (which a reading may take
// for an answer), the device gone, the session gone.
constexpr CK_RV kFaultCodes[] = {CKR_DEVICE_ERROR, CKR_ATTRIBUTE_TYPE_INVALID, CKR_DEVICE_REMOVED,
                                 CKR_SESSION_HANDLE_INVALID};
constexpr const char* kCallsToFail[] = {"C_FindObjectsInit", "C_FindObjects",     "C_GetAttributeValue",
                                        "C_CreateObject",    "C_DestroyObject",   "C_GenerateKeyPair",
                                        "C_SignInit",        "C_Sign"};
// Calls that may take effect and still answer with a failure: those that write, and the signing calls,
// which may leave their operation going on the session (a C_SignInit, a C_Sign for the length) or sign.
constexpr std::string_view kCallsThatTakeEffect[] = {"C_CreateObject", "C_DestroyObject", "C_SignInit", "C_Sign"};
constexpr unsigned kCountingAfter = 1000000;  // a failure never reached, whose countdown counts the calls
constexpr char kClientPassword[] = "client-password";
constexpr ServiceOutcome kOtherOutcomes[] = {ServiceOutcome::Refused, ServiceOutcome::Dropped,
                                             ServiceOutcome::WithoutReturn};

constexpr ws::Operation kOperations[] = {
#define KW_WS_OPERATION(Enum, wireName) ws::Operation::Enum,
    KW_WS_OPERATIONS(KW_WS_OPERATION)
#undef KW_WS_OPERATION
};

std::string CodeName(CK_RV code) {
  switch (code) {
    case CKR_DEVICE_ERROR:
      return "CKR_DEVICE_ERROR";
    case CKR_ATTRIBUTE_TYPE_INVALID:
      return "CKR_ATTRIBUTE_TYPE_INVALID";
    case CKR_DEVICE_REMOVED:
      return "CKR_DEVICE_REMOVED";
    case CKR_SESSION_HANDLE_INVALID:
      return "CKR_SESSION_HANDLE_INVALID";
  }
  return std::to_string(code);
}

// A filling as a row's text and a test's name show it.
struct FillingNames {
  const char* row;
  const char* test;
};

FillingNames NamesOf(Filling filling) {
  switch (filling) {
    case Filling::ByTheProgram:
      return {"token filled by the program", "ByTheProgram"};
    case Filling::ByAnotherTool:
      return {"token filled by another tool", "ByAnotherTool"};
    case Filling::Empty:
      return {"empty token", "Empty"};
  }
  return {"", ""};
}

// One fault of the matrix.
struct Fault {
  enum class Kind { None, TokenCall, PullBeforeCall, Removal, Swap, Service };
  Kind kind = Kind::None;
  std::string call{};  // TokenCall: fails once, after `after` calls passed
  unsigned after = 0;  // TokenCall: as above; PullBeforeCall: the token calls that pass before it goes
  CK_RV code = CKR_DEVICE_ERROR;
  bool perform = false;  // TokenCall: the call takes effect, then answers the code
  int moment = 0;  // Removal: the token pulled out at the holder's moment of that number (1-based)
  ws::Operation operation{};  // Service: the call of that operation and index answered so
  std::size_t index = 0;
  ServiceOutcome outcome = ServiceOutcome::Accepted;
  tokenbed::ListOrder listOrder = tokenbed::ListOrder::kSoftHsm;  // None: how the token lists its objects

  std::string Describe() const {
    switch (kind) {
      case Kind::None:
        switch (listOrder) {
          case tokenbed::ListOrder::kSoftHsm:
            return "no fault";
          case tokenbed::ListOrder::kByIdAscending:
            return "no fault, the token listing its objects by CKA_ID";
          case tokenbed::ListOrder::kByIdDescending:
            return "no fault, the token listing its objects by CKA_ID descending";
        }
        return {};
      case Kind::TokenCall:
        return call + (perform ? " taking effect and answering " : " answering ") + CodeName(code) + " at its call " +
               std::to_string(after + 1);
      case Kind::PullBeforeCall:
        return "the token pulled out before its call " + std::to_string(after + 1);
      case Kind::Removal:
        return "the token pulled out at the holder's moment " + std::to_string(moment);
      case Kind::Swap:
        return "another token put in between the attempts";
      case Kind::Service:
        return std::string(ws::OperationName(operation)) + " call " + std::to_string(index + 1) + " " +
               holder_rules::ToText(outcome);
    }
    return {};
  }
};

// The failures of one call at one of its points. Each code meets each call of every flow: a call made
// fewer times than there are codes answers every code at each point, one made more often one code a
// point in turn. C_GetAttributeValue, whose "no such attribute" a reading may take for an answer, answers
// it at every other point: every reading is a call for the lengths and one for the values, so each
// reading's first call meets it (which fails the reading as the second would), and its second call one
// of the other codes in turn. A call that writes or signs also takes effect before answering, at every
// point.
std::vector<Fault> FaultsOfCall(const std::string& call, unsigned after, unsigned made) {
  const auto failing = [&](CK_RV code, bool perform) {
    return Fault{.kind = Fault::Kind::TokenCall, .call = call, .after = after, .code = code, .perform = perform};
  };
  constexpr std::size_t kCodes = std::size(kFaultCodes);
  std::vector<Fault> faults;
  if (made < kCodes) {
    for (const CK_RV code : kFaultCodes) faults.push_back(failing(code, false));
  } else if (call == "C_GetAttributeValue") {
    constexpr CK_RV kOtherCodes[] = {CKR_DEVICE_ERROR, CKR_DEVICE_REMOVED, CKR_SESSION_HANDLE_INVALID};
    faults.push_back(failing(after % 2 == 0 ? CKR_ATTRIBUTE_TYPE_INVALID : kOtherCodes[after / 2 % 3], false));
  } else {
    faults.push_back(failing(kFaultCodes[after % kCodes], false));
  }
  if (std::find(std::begin(kCallsThatTakeEffect), std::end(kCallsThatTakeEffect), call) !=
      std::end(kCallsThatTakeEffect)) {
    faults.push_back(failing(kFaultCodes[after % kCodes], true));
  }
  return faults;
}

// --- The runner ----------------------------------------------------------------------------------

// How often one run met each kind of fault point.
struct Points {
  std::map<std::string, unsigned> calls;
  unsigned tokenCalls = 0;  // of every kind
  int moments = 0;
  std::map<ws::Operation, std::size_t> requests;
};

// The faults of one run, in classes; a class with many is shared out among several tests, each fault to
// one by a number of its own (its call's point, say), which the other classes' counts do not shift.
enum class FaultClass { None, TokenCalls, Pulls, HolderMoments, Service };

struct Piece {
  FaultClass faults;
  const char* name;
  unsigned parts = 1;  // the tests the class is shared among
};

constexpr Piece kPieces[] = {{FaultClass::None, "NoFault"},
                             {FaultClass::TokenCalls, "FailingTokenCalls", 8},
                             {FaultClass::Pulls, "TokenPulledBeforeACall", 8},
                             {FaultClass::HolderMoments, "TokenPulledOrSwappedAtTheHolder"},
                             {FaultClass::Service, "ServiceCalls", 2}};

struct Case {
  const Flow* flow;
  Filling filling;
  const Piece* piece;
  unsigned part = 0;  // of piece->parts
};

// One flow on one filling, the faults of one class or of its part: a test of its own, named after all.
class FaultMatrixTest : public testing::Test {
 public:
  explicit FaultMatrixTest(Case matrixCase) : m_case(matrixCase) {
    tokenbed::TokenBed::UseModule(environment);
    environment.Set("ServiceNamespace", synctest::kServiceNamespace);
    const auto caBundle = environment.dir() / "service-ca.pem";
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
    testing_support::UseServiceKeys(environment, SharedKeys().client.get(), SharedKeys().serviceCertificate.get(),
                                    kClientPassword);
  }

  static testsvc::LoopbackService& SharedService() {
    static testsvc::LoopbackService shared(testsvc::LoopbackService::Options{synctest::kServiceNamespace});
    return shared;
  }

  // One run of the flow with the fault; what it left and, when counting, how often it met each point.
  holder_rules::RunFacts RunOnce(const Fault& fault, Points* counting = nullptr) {
    const Flow& flow = *m_case.flow;
    service.Reset();
    if (!m_filledBed) {
      m_filledBed = std::make_unique<tokenbed::TokenBed>();
      m_token = m_filledBed->CreateToken();
      m_filled = Fill(*m_filledBed, m_token, m_case.filling, service.ca());
      if (flow.alsoOnToken) m_filled.besides = flow.alsoOnToken(*m_filledBed, m_token, service.ca());
      // The holder's other token, out of its slot until a swap puts it in.
      if (flow.twoAttempts) m_otherToken = m_filledBed->CreateToken({.label = "KW Other Token", .inserted = false});
    }
    tokenbed::TokenBed bed;
    bed.CopyTokensOf(*m_filledBed);
    const tokenbed::Token& token = m_token;
    const Filled& filled = m_filled;

    int moments = 0;
    MatrixHost host(MatrixHost::Moments::Everywhere, [&] {
      if (++moments == fault.moment && fault.kind == Fault::Kind::Removal) bed.Remove(token.serial);
    });
    synctest::RecordingUi ui;
    ui.onEvent = [&] {
      if (++moments == fault.moment && fault.kind == Fault::Kind::Removal) bed.Remove(token.serial);
    };
    KeptRequestKey kept;
    FlowContext context{service, token, filled, host, ui, kept};
    if (fault.kind == Fault::Kind::Swap) {
      // As the main window meets another token: a fresh session on it, logged in at the next prompt. The
      // first open fails on the slot of the token taken out and forgets the slots, the next looks again.
      context.betweenAttempts = [&] {
        bed.Remove(token.serial);
        bed.Insert(m_otherToken.serial);
        if (P11OpenSession() != 0) {
          EXPECT_EQ(P11OpenSession(), 0);
        }
      };
    }
    const std::map<ws::Operation, std::vector<ServiceOutcome>> plan = Plan(flow, fault);
    const std::map<ws::Operation, testsvc::Answer> accepted = flow.accepted ? flow.accepted(context) : decltype(accepted){};
    ServeThePlan(plan, accepted);

    holder_rules::RunFacts facts;
    // Every run starts from the same tokens.
    if (!m_before) m_before = holder_rules::ReadTokenObjects(bed, token, {token.userPin});
    facts.before = *m_before;
    const std::size_t logStart = testing_support::TodayLogSize();
    if (fault.listOrder != tokenbed::ListOrder::kSoftHsm) bed.ListInOrder(fault.listOrder);
    EXPECT_EQ(P11LoadModule(), 1);
    EXPECT_EQ(P11OpenSession(), 0);
    SetUserPinPrompt([pin = token.userPin] { return std::optional<std::wstring>(Utf8ToWide(pin)); });
    // The faults count the flow's own token calls only.
    if (counting != nullptr) {
      for (const char* call : kCallsToFail) {
        bed.InjectFailure({.call = call, .code = CKR_DEVICE_ERROR, .after = kCountingAfter});
      }
      bed.PullOutAfterCalls(token.serial, kCountingAfter);
    } else if (fault.kind == Fault::Kind::TokenCall) {
      bed.InjectFailure({.call = fault.call, .code = fault.code, .after = fault.after, .perform = fault.perform});
    } else if (fault.kind == Fault::Kind::PullBeforeCall) {
      bed.PullOutAfterCalls(token.serial, fault.after);
    }
    facts.claims = flow.run(context);
    const std::vector<tokenbed::InjectedFailure> pending = bed.PendingFailures();
    const std::vector<tokenbed::PendingPull> pulls = bed.PendingPulls();
    SetUserPinPrompt({});
    // Read while the module still holds SoftHSM2: reading then needs no start of its own.
    facts.after = holder_rules::ReadTokenObjects(bed, token, {token.userPin, kNewUserPin});
    if (fault.kind == Fault::Kind::Swap) {
      facts.swappedIn = holder_rules::ReadTokenObjects(bed, m_otherToken, {m_otherToken.userPin});
      facts.after.Add(facts.swappedIn);
    }
    P11Finalize();
    P11UnloadModule();

    facts.claims.shown = host.shown;
    for (const synctest::UiEvent& event : ui.events) {
      if (!event.text.empty()) facts.claims.shown.push_back(event.text);
    }
    for (const testsvc::IssuedCertificate& issued : service.certificates().issued()) {
      facts.claims.issued.push_back({issued.requestId, issued.der});
    }
    facts.log = testing_support::TodayLogTextFrom(logStart);
    if (fault.kind == Fault::Kind::TokenCall && pending.empty()) {
      facts.failedCall = fault.call;
      facts.failedCallTookEffect = fault.perform;
    }
    facts.exchanges = Exchanges(plan);

    if (counting != nullptr) {
      for (const tokenbed::InjectedFailure& failure : pending) counting->calls[failure.call] = kCountingAfter - failure.after;
      if (!pulls.empty()) counting->tokenCalls = kCountingAfter - pulls.front().after;
      counting->moments = moments;
      for (const holder_rules::ServiceExchange& exchange : facts.exchanges) ++counting->requests[exchange.operation];
    }
    return facts;
  }

  holder_rules::RunFacts ExpectRulesHold(const Fault& fault, Points* counting = nullptr) {
    const holder_rules::RunFacts facts = RunOnce(fault, counting);
    std::vector<std::string> broken = holder_rules::BrokenRules(facts);
    // A page whose work a failed token call or a token pulled out stopped says so to the holder.
    const std::vector<std::string> undone = Undone(facts);
    const bool tokenFault = !facts.failedCall.empty() || fault.kind == Fault::Kind::PullBeforeCall;
    if (tokenFault && m_case.flow->fromAPage && !undone.empty() && facts.claims.shown.empty()) {
      broken.push_back("rule 4: the page stopped before it could " + undone.front() + " and told the holder nothing");
    }
    for (const std::string& text : broken) ADD_FAILURE() << Row(fault) << ": " << text;
    return facts;
  }

  // With nothing failing (noFault: the run's fault of kind None) the flow does its work (or, where it
  // keeps a key by its container name, stops at once on a token another tool filled).
  void ExpectTheWorkDone(const holder_rules::RunFacts& facts, const Fault& noFault = {}) {
    if (m_case.flow->needsContainerNames && m_case.filling == Filling::ByAnotherTool) {
      EXPECT_NE(std::find(facts.claims.shown.begin(), facts.claims.shown.end(), LangText(L"184=")),
                facts.claims.shown.end())
          << Row(noFault) << ": no \"184=\"";
      EXPECT_TRUE(std::none_of(facts.exchanges.begin(), facts.exchanges.end(),
                               [](const auto& e) { return e.operation == ws::Operation::SendCsr; }))
          << Row(noFault) << ": a request was sent";
      return;
    }
    for (const std::string& what : Undone(facts)) ADD_FAILURE() << Row(noFault) << ": the flow did not " << what;
  }

  // After a swap the next attempt asks for a key on the token put in: a key kept for the first attempt's
  // request stays where it is, on the token taken out.
  void ExpectTheNextAttemptOnTheTokenPutIn(const holder_rules::RunFacts& facts) {
    const Fault swap{.kind = Fault::Kind::Swap};
    const auto sent = std::find_if(facts.exchanges.rbegin(), facts.exchanges.rend(),
                                   [](const auto& e) { return e.operation == ws::Operation::SendCsr; });
    ASSERT_NE(sent, facts.exchanges.rend()) << Row(swap) << ": no request was sent";
    EXPECT_TRUE(facts.swappedIn.HoldsKey(CKO_PRIVATE_KEY, holder_rules::RequestedKeyValue(sent->request)))
        << Row(swap) << ": the attempt after the swap asked for a key that is not on the token put in";
  }

  std::vector<std::string> Undone(const holder_rules::RunFacts& facts) const {
    std::vector<std::string> undone;
    for (const WorkCheck& check : m_case.flow->work) {
      if (!check.done(facts)) undone.push_back(check.what);
    }
    return undone;
  }

  std::string Row(const Fault& fault) const {
    return std::string(m_case.flow->name) + ", " + NamesOf(m_case.filling).row + ", " + fault.Describe();
  }

  // Every test starts with the run without a fault, which counts the fault points; the rules and the
  // work are checked on it once.
  void TestBody() override {
    Points points;
    if (m_case.piece->faults == FaultClass::None) {
      std::vector<Fault> noFaults{Fault{}};
      if (m_case.flow->listedBothWays) {
        noFaults = {{.listOrder = tokenbed::ListOrder::kByIdAscending}, {.listOrder = tokenbed::ListOrder::kByIdDescending}};
      }
      for (const Fault& noFault : noFaults) ExpectTheWorkDone(ExpectRulesHold(noFault, &points), noFault);
      return;
    }
    RunOnce(Fault{}, &points);
    const auto ours = [&](std::size_t number) { return number % m_case.piece->parts == m_case.part; };
    switch (m_case.piece->faults) {
      case FaultClass::None:
        break;
      case FaultClass::TokenCalls:
        for (std::size_t callIndex = 0; callIndex < std::size(kCallsToFail); ++callIndex) {
          const char* call = kCallsToFail[callIndex];
          const unsigned made = points.calls[call];
          for (unsigned after = 0; after < made; ++after) {
            if (!ours(callIndex + after)) continue;
            for (const Fault& fault : FaultsOfCall(call, after, made)) ExpectRulesHold(fault);
          }
        }
        break;
      case FaultClass::Pulls:
        for (unsigned after = 0; after < points.tokenCalls; ++after) {
          if (ours(after)) ExpectRulesHold({.kind = Fault::Kind::PullBeforeCall, .after = after});
        }
        break;
      case FaultClass::HolderMoments:
        for (int moment = 1; moment <= points.moments; ++moment) {
          ExpectRulesHold({.kind = Fault::Kind::Removal, .moment = moment});
        }
        if (m_case.flow->twoAttempts) ExpectTheNextAttemptOnTheTokenPutIn(ExpectRulesHold({.kind = Fault::Kind::Swap}));
        break;
      case FaultClass::Service:
        for (const auto& [operation, count] : points.requests) {
          for (std::size_t index = 0; index < count; ++index) {
            if (!ours(static_cast<std::size_t>(operation) + index)) continue;
            for (const ServiceOutcome outcome : kOtherOutcomes) {
              ExpectRulesHold({.kind = Fault::Kind::Service, .operation = operation, .index = index, .outcome = outcome});
            }
          }
        }
        break;
    }
  }

  testing_support::TestEnvironment environment;
  // The runs make their key pairs from a few made once: each run works on a fresh copy of one token.
  testing_support::ScopedEnv keyPool{"KW_TOKEN_KEY_POOL", (environment.dir() / "key-pool").string()};
  testsvc::LoopbackService& service = SharedService();

 private:
  const Case m_case;
  // The token as filled for the test, copied for each run.
  std::unique_ptr<tokenbed::TokenBed> m_filledBed;
  tokenbed::Token m_token;
  tokenbed::Token m_otherToken;
  Filled m_filled;
  std::optional<holder_rules::TokenObjects> m_before;

  // The outcome of every call the flow or the fault fixes, by operation and index.
  static std::map<ws::Operation, std::vector<ServiceOutcome>> Plan(const Flow& flow, const Fault& fault) {
    std::map<ws::Operation, std::vector<ServiceOutcome>> plan = flow.fixed;
    if (fault.kind == Fault::Kind::Service) {
      std::vector<ServiceOutcome>& outcomes = plan[fault.operation];
      if (outcomes.size() <= fault.index) outcomes.resize(fault.index + 1, ServiceOutcome::Accepted);
      outcomes[fault.index] = fault.outcome;
    }
    return plan;
  }

  void ServeThePlan(const std::map<ws::Operation, std::vector<ServiceOutcome>>& plan,
                    const std::map<ws::Operation, testsvc::Answer>& accepted) {
    for (const auto& [operation, answer] : accepted) service.SetDefault(operation, answer);
    for (const auto& [operation, outcomes] : plan) {
      for (const ServiceOutcome outcome : outcomes) {
        switch (outcome) {
          case ServiceOutcome::Accepted: {
            const auto answer = accepted.find(operation);
            service.Enqueue(operation, answer != accepted.end() ? answer->second : testsvc::Answer::Accepted());
            break;
          }
          case ServiceOutcome::Refused:
            service.Enqueue(operation, testsvc::Answer::Refused(1, L"Refused by the matrix"));
            break;
          case ServiceOutcome::Dropped:
            service.Enqueue(operation, testsvc::Answer::Drop());
            break;
          case ServiceOutcome::WithoutReturn:
            service.Enqueue(operation, testsvc::Answer::WithoutReturn());
            break;
        }
      }
    }
  }

  // Every request the service received, with the outcome the plan gave it.
  std::vector<holder_rules::ServiceExchange> Exchanges(const std::map<ws::Operation, std::vector<ServiceOutcome>>& plan) const {
    std::vector<holder_rules::ServiceExchange> exchanges;
    for (const ws::Operation operation : kOperations) {
      const auto planned = plan.find(operation);
      std::size_t index = 0;
      for (const testsvc::RecordedRequest& request : service.requests(operation)) {
        if (!request.fields) continue;
        ServiceOutcome outcome = ServiceOutcome::Accepted;
        if (planned != plan.end() && index < planned->second.size()) outcome = planned->second[index];
        exchanges.push_back({operation, *request.fields, outcome});
        ++index;
      }
    }
    return exchanges;
  }
};

// "FaultMatrix.<Flow>_<Filling>_<Faults>[_<part>of<parts>]": the flow's name in camel case, the filling,
// then the class of faults and the part of it.
std::string TestName(const Case& matrixCase) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(matrixCase.flow->name)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  name += std::string("_") + NamesOf(matrixCase.filling).test + "_" + matrixCase.piece->name;
  if (matrixCase.piece->parts > 1) {
    name += "_" + std::to_string(matrixCase.part + 1) + "of" + std::to_string(matrixCase.piece->parts);
  }
  return name;
}

const bool kRegistered = [] {
  for (const Flow& flow : MatrixFlows()) {
    for (const Filling filling : {Filling::ByTheProgram, Filling::ByAnotherTool, Filling::Empty}) {
      // A flow runs on both filled tokens, or on the one filling it names: on the empty token only then.
      if (flow.only ? *flow.only != filling : filling == Filling::Empty) continue;
      for (const Piece& piece : kPieces) {
        if (flow.namesNothing && piece.faults != FaultClass::None && piece.faults != FaultClass::Service) continue;
        for (unsigned part = 0; part < piece.parts; ++part) {
          const Case matrixCase{&flow, filling, &piece, part};
          testing::RegisterTest("FaultMatrix", TestName(matrixCase).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [matrixCase]() -> testing::Test* { return new FaultMatrixTest(matrixCase); });
        }
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace faultmatrix

