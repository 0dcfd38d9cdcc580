#include "pages/renewal/page_run.h"

#include <utility>

bool PageRun::Begin() {
  std::optional<CDialog::RunHold> run = m_page.BeginRun();
  if (!run) return false;
  m_run = std::move(run);
  m_page.EnableItem(m_buttonId, false);
  return true;
}

void PageRun::End() {
  m_run.reset();
  m_page.EnableItem(m_buttonId, true);
}
