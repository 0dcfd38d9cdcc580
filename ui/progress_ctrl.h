#pragma once

#include <wx/gauge.h>

// A progress bar with a range (0 to 100 at first) and a step (10 at first); stepping past the end
// starts over from the beginning.
class CProgressCtrl : public wxGauge {
 public:
  CProgressCtrl(wxWindow* parent, int id, const wxRect& place);

  void SetRange(int lower, int upper);
  int SetPos(int position);  // the previous position; clamped to the range
  int GetPos() const { return m_position; }
  int SetStep(int step);     // the previous step
  int StepIt();              // the previous position

 private:
  void Show();

  int m_lower = 0;
  int m_upper = 100;
  int m_step = 10;
  int m_position = 0;
};
