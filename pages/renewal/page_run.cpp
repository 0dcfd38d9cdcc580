#include "pages/renewal/page_run.h"

bool PageRun::Begin() {
  if (m_goingOn) return false;
  m_goingOn = true;
  m_page.EnableItem(m_buttonId, false);
  return true;
}

void PageRun::End() {
  m_goingOn = false;
  m_page.EnableItem(m_buttonId, true);
}
