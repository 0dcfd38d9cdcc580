#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/sync/sync_inputs.h"
#include "app/sync/token_sync.h"
#include "flows/request_key.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "testbed/service/loopback_service.h"
#include "tests/sync/fault_matrix_fillings.h"
#include "tests/sync/flow_pages_host.h"
#include "tests/sync/holder_rules.h"
#include "tests/sync/recording_ui.h"
#include "tests/sync/sync_fixture.h"

// The flows of the fault matrix: every flow that creates, replaces or removes keys or certificates, each
// with what the service answers it, what it claims to do and the work it does when nothing fails.
namespace faultmatrix {

inline constexpr char kNewUserPin[] = "97531975";  // set by the service's PIN resets

using MatrixHost = synctest::FlowPagesHost;

// What a flow has to work with in one run.
struct FlowContext {
  testsvc::LoopbackService& service;
  const tokenbed::Token& token;
  const Filled& filled;
  MatrixHost& host;
  synctest::RecordingUi& ui;
  KeptRequestKey& kept;
  std::function<void()> betweenAttempts{};

  std::wstring Serial() const { return Utf8ToWide(token.serial); }
  // Between two attempts of one request: the page stays open while the holder may change tokens.
  void BetweenAttempts() const {
    if (betweenAttempts) betweenAttempts();
  }
  std::wstring Thumbprint(const X509* certificate) const { return synctest::ThumbprintOf(certificate); }
  std::string ADer() const { return testpki::ToDer(filled.a.certificate.get()); }
  // The synchronisation of the token as the main window starts it: only on a complete read of its
  // certificates.
  void Synchronise() {
    std::optional<std::vector<TokenCertificate>> certificates = ReadCompleteTokenCertificateList();
    if (!certificates) return;
    RunTokenSync(TokenSyncInputs{Serial(), service.endpoint(), std::move(*certificates)}, ui, ui);
  }
};

// Something a run of the flow without a fault has done.
struct WorkCheck {
  const char* what;
  std::function<bool(const holder_rules::RunFacts&)> done;
};

struct Flow {
  const char* name{};
  // How the service accepts each call of the flow (an accepted empty answer for calls not named).
  std::function<std::map<ws::Operation, testsvc::Answer>(FlowContext&)> accepted{};
  // Answers the flow itself fixes by operation and index, before any fault.
  std::map<ws::Operation, std::vector<holder_rules::ServiceOutcome>> fixed{};
  std::function<holder_rules::RunClaims(FlowContext&)> run{};
  // Its work, done when nothing fails.
  std::vector<WorkCheck> work{};
  // Run from a page: a run that a failed token call keeps from its work tells the holder why.
  bool fromAPage = true;
  // Keeps a key the token holds by its container name: on a token another tool filled it stops at once
  // with "184=", sending nothing.
  bool needsContainerNames = false;
  // The one filling it runs on (the certificate it names is on that one only, or it wants nothing of the
  // holder's beside what it adds: Filling::Empty); both filled tokens when none is named.
  std::optional<Filling> only{};
  // Makes two attempts of one request (context.BetweenAttempts() between them): another token may be put
  // in meanwhile.
  bool twoAttempts = false;
  // What the token holds besides its filling, put there by another tool (holdersCa is the service's
  // CA): the certificates' DER.
  std::function<std::vector<std::string>(tokenbed::TokenBed&, const tokenbed::Token&, const testpki::TestCa& holdersCa)>
      alsoOnToken{};
  // Its run without a fault is made with the token listing its objects by CKA_ID, both ways: what a
  // serial alone names must not depend on where the token lists it.
  bool listedBothWays = false;
  // It names no certificate of the token, so it makes no token call that writes or signs: only those
  // with which the flows beside it start (the reading of the token's certificates; a compensation's
  // log-in), where they meet every token fault. Its runs are the one without a fault and those with the
  // service's faults (NoFault and ServiceCalls), not the token's.
  bool namesNothing = false;
};

// The table of the flows, each run on both fillings unless it names one.
std::span<const Flow> MatrixFlows();

}  // namespace faultmatrix
