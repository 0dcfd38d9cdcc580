#include "ui/progress_ctrl.h"

#include <algorithm>

CProgressCtrl::CProgressCtrl(wxWindow* parent, int id, const wxRect& place)
    : wxGauge(parent, id, 100, place.GetPosition(), place.GetSize(), wxGA_HORIZONTAL | wxGA_SMOOTH) {}

void CProgressCtrl::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = std::max(lower + 1, upper);
  wxGauge::SetRange(m_upper - m_lower);
  m_position = std::clamp(m_position, m_lower, m_upper);
  Show();
}

int CProgressCtrl::SetPos(int position) {
  const int previous = m_position;
  m_position = std::clamp(position, m_lower, m_upper);
  Show();
  return previous;
}

int CProgressCtrl::SetStep(int step) {
  const int previous = m_step;
  m_step = step;
  return previous;
}

int CProgressCtrl::StepIt() {
  const int previous = m_position;
  m_position += m_step;
  if (m_position > m_upper) m_position = m_lower + (m_position - m_lower) % (m_upper - m_lower);
  if (m_position < m_lower) m_position = m_upper - (m_lower - m_position) % (m_upper - m_lower);
  Show();
  return previous;
}

void CProgressCtrl::Show() { SetValue(m_position - m_lower); }
