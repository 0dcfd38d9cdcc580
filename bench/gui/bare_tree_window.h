#pragma once

#include <wx/frame.h>
#include <wx/treectrl.h>

// The floor of the start-and-insert benchmark: a bare wxWidgets frame with a tree (hidden root,
// buttons), 640x480 client size, shown. The tree holds four items at its top as the main window's does,
// two of them closed branches, so that its first frame draws the theme's expand buttons as the main
// window's does. The in-process floor and the floor program both make it here, so that the two are one
// window.
struct BareTreeWindow {
  wxFrame* frame;
  wxTreeCtrl* tree;
};

inline BareTreeWindow ShowBareTreeWindow() {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
  auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
  const wxTreeItemId root = tree->AddRoot("root");
  const wxTreeItemId token = tree->AppendItem(root, "Token");
  for (const char* item : {"Information", "Name", "PIN", "PIN reset", "Unlock", "Forgotten PIN"}) {
    tree->AppendItem(token, item);
  }
  tree->AppendItem(tree->AppendItem(root, "Certificates"), "Registration");
  tree->AppendItem(root, "Update");
  tree->SelectItem(tree->AppendItem(root, "Web panel"));
  frame->SetClientSize(640, 480);
  frame->Show();
  return {frame, tree};
}
