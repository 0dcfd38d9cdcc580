#pragma once

#include <wx/frame.h>
#include <wx/treectrl.h>

// The floor of the start-and-insert benchmark: a bare wxWidgets frame with a tree (hidden root,
// buttons), 640x480 client size, shown. The in-process floor and the floor program both make it here,
// so that the two are one window.
struct BareTreeWindow {
  wxFrame* frame;
  wxTreeCtrl* tree;
};

inline BareTreeWindow ShowBareTreeWindow() {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
  auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
  tree->AddRoot("root");
  frame->SetClientSize(640, 480);
  frame->Show();
  return {frame, tree};
}
