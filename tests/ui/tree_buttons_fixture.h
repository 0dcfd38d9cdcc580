#pragma once

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/treectrl.h>

#include <vector>

#include "res/dialog_styles.h"
#include "tests/gui_support/scratch_window.h"
#include "ui/dir_tree_ctrl.h"

// Two trees with an open and a closed branch, side by side: the program's, whose buttons are pictures,
// and a generic tree of the same style that draws its buttons itself.
class TreeButtonsTest : public testing::Test {
 protected:
  static std::vector<wxTreeItemId> Fill(wxTreeCtrl& tree);

  // Left of each branch's text: its button, on the tree's background.
  std::vector<wxRect> ButtonAreas() const;

  // The generic tree's buttons, once it has drawn them: each must show, and open and closed differ.
  wxImage ExpectedButtons(const std::vector<wxRect>& areas);

  gui_test::ScratchWindow window;
  wxPanel* parent = window.panel();
  CDirTreeCtrl* tree = new CDirTreeCtrl(parent, 103, wxRect(0, 0, 200, 120), TVS_HASBUTTONS);
  wxTreeCtrl* plain = new wxTreeCtrl(parent, wxID_ANY, wxPoint(250, 0), wxSize(200, 120),
                                     wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SIMPLE | wxTR_HAS_BUTTONS | wxTR_NO_LINES);
  std::vector<wxTreeItemId> branches = Fill(*tree);
};

// Whether the two areas of the same size show the same pixels.
bool SamePixels(const wxImage& a, const wxRect& inA, const wxImage& b, const wxRect& inB);
