/*
 * Times a token insertion in the bare frame. The UI thread opens a session and starts a worker,
 * the worker reads common names through Cryptoki, and the UI thread fills the tree through
 * CallAfter. A shared Fill links the frame and pending fills, so a fill that runs after the frame
 * is gone finds a null tree.
 */
#include "bench/gui/bare_frame_read.h"

#include <wx/app.h>

#include <chrono>

#include "bench/support/bare_certificate_read.h"
#include "token/p11_globals.h"
#include "token/p11_session.h"

namespace uibench {

void AwaitSlotEvent() {
  CK_SLOT_ID slot = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Non-blocking poll with a 1 ms sleep between tries, stopping at the first event or after five
  // seconds; the slot id is not used.
  while (m_pFuncList->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr) == CKR_NO_EVENT &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

BareFrame::BareFrame() : m_window(ShowBareTreeWindow()), m_fill(std::make_shared<Fill>()) { m_fill->tree = m_window.tree; }

BareFrame::~BareFrame() {
  // Assigning an empty jthread to a running one requests stop and joins it, so no read is left
  // using the module.
  m_worker = {};
  // A fill already queued on the UI thread then returns without touching the destroyed tree.
  m_fill->tree = nullptr;
  m_window.frame->Destroy();
}

void BareFrame::OpenSessionAndRead() {
  if (P11OpenSession() != 0) P11OpenSession();
  m_worker = {};
  // filled() reads 0 until the new fill has run.
  m_fill->filled = 0;
  // The lambda holds its own copy of the shared Fill, so the Fill outlives the frame for late
  // fills.
  m_worker = std::jthread([fill = m_fill] { ReadCertificateNames(fill); });
}

void BareFrame::ReadCertificateNames(const std::shared_ptr<Fill>& fill) {
  std::vector<std::string> names;
  for (const bench::BareCertificate& read : bench::BareReadCertificates(*m_pFuncList, g_hSession)) {
    names.push_back(bench::CommonName(read.certificate.get()));
  }
  // The names are moved into the queued call; only the UI thread touches the tree.
  wxTheApp->CallAfter([fill, names = std::move(names)] { FillTree(*fill, names); });
}

void BareFrame::FillTree(Fill& fill, const std::vector<std::string>& names) {
  if (!fill.tree) return;
  // Clears the root's items, including the four placed by ShowBareTreeWindow, before appending the
  // names.
  fill.tree->DeleteChildren(fill.tree->GetRootItem());
  for (const std::string& name : names) fill.tree->AppendItem(fill.tree->GetRootItem(), name);
  fill.filled = names.size();
}

}  // namespace uibench
