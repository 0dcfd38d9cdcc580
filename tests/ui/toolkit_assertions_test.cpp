// A toolkit assertion in the program is written to the log and the program goes on, with no window.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/toplevel.h>

#include <string>

#include "tests/support/test_log.h"
#include "ui/toolkit_assertions.h"

namespace {

// The program's handler while it stands; the test run's own (which fails the test) again after.
class ProgramsAssertionHandler {
 public:
  ProgramsAssertionHandler() : m_testsHandler(wxSetAssertHandler(nullptr)) { ui::LogToolkitAssertions(); }
  ~ProgramsAssertionHandler() { wxSetAssertHandler(m_testsHandler); }

 private:
  wxAssertHandler_t m_testsHandler;
};

TEST(ToolkitAssertionsTest, AnAssertionIsLoggedAndTheProgramGoesOn) {
  const std::size_t windows = wxTopLevelWindows.size();
  {
    ProgramsAssertionHandler handler;
    wxASSERT_MSG(windows > windows, "a check made to fail");
  }
  EXPECT_EQ(wxTopLevelWindows.size(), windows);
  const std::string log = testing_support::TodayLogText();
  EXPECT_NE(log.find("Toolkit assertion \"windows > windows\" failed in "), std::string::npos);
  EXPECT_NE(log.find("toolkit_assertions_test.cpp:"), std::string::npos);
  EXPECT_NE(log.find("): a check made to fail\r\n"), std::string::npos);
}

}  // namespace
